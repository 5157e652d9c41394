// qvtool errtext: prints the text of a composed copy error code.
#include "command.h"
#include "copyengine/fileerrors.h"

namespace {

const QString kUsage = QStringLiteral("errtext CODE [FILE [INFO]]    print the text of a copy error code (0x210c or 8460)");

int runErrtext(const QStringList &args)
{
    // Takes CODE plus up to two texts for FILE and INFO.
    if (args.isEmpty() || args.size() > 3)
        return ToolUsageError(kUsage);
    bool ok = false;
    const QString c = args.at(0);
    // A "0x" or "0X" prefix reads hex, anything else decimal: "0x210c" and "8460" give the same
    // code.
    const int code = c.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? c.mid(2).toInt(&ok, 16) : c.toInt(&ok);
    if (!ok)
        return ToolUsageError(kUsage);
    // Missing FILE or INFO pass as empty strings.
    ToolOut(CopyErrorText(code, args.value(1), args.value(2)));
    return 0;
}

} // namespace

static ToolCommandRegistrar registrar({
    {QStringLiteral("errtext"), kUsage, runErrtext},
});
