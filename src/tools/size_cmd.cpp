// qvtool format-size, parse-size: size texts as the programs show and read them.
// Both use "." as the decimal separator, whatever the locale, so scripts get stable output.
#include "command.h"
#include "foundation/sizetexts.h"
#include "foundation/translate.h"

namespace {

const QString kFormatUsage = QStringLiteral("format-size N [--decimal] [--trim]");

// The flags may stand anywhere, and exactly one other argument must remain. It is parsed as a
// signed 64-bit integer, and a non-number exits 2 rather than with the usage error.
int formatSize(const QStringList &args)
{
    bool decimal = false;
    bool trim = false;
    QStringList rest;
    for (const QString &a : args) {
        if (a == QLatin1String("--decimal"))
            decimal = true;
        else if (a == QLatin1String("--trim"))
            trim = true;
        else
            rest << a;
    }
    if (rest.size() != 1)
        return ToolUsageError(kFormatUsage);
    bool ok = false;
    const qint64 value = rest.at(0).toLongLong(&ok);
    if (!ok) {
        ToolErr(_("qvtool format-size: not a number: \"%1\"").arg(rest.at(0)));
        return 2;
    }
    ToolOut(qv::FormatSize(value, decimal, trim, QLatin1Char('.')));
    return 0;
}

// Needs exactly one TEXT. TryParseSize fills value, and on failure the tool exits 2. On success
// the plain byte count is printed, for example 102400 for a text the parser reads as 100 KiB.
int parseSize(const QStringList &args)
{
    if (args.size() != 1)
        return ToolUsageError(QStringLiteral("parse-size TEXT"));
    qint64 value = 0;
    if (!qv::TryParseSize(args.at(0), value, QLatin1Char('.'))) {
        ToolErr(_("qvtool parse-size: not a size: \"%1\"").arg(args.at(0)));
        return 2;
    }
    ToolOut(QString::number(value));
    return 0;
}

} // namespace

// Registers both commands. The format-size help gets a second, indented line listing the units.
static ToolCommandRegistrar registrar({
    {QStringLiteral("format-size"),
     kFormatUsage + QStringLiteral("\n                             size text of N bytes (KiB, MiB, GiB; kB, "
                                   "MB, GB with --decimal)"),
     formatSize},
    {QStringLiteral("parse-size"),
     QStringLiteral("parse-size TEXT              bytes of a size text (1.5 GiB, 100 kB)"), parseSize},
});
