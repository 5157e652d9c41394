// qvtool filter: tests names against a text filter, as the backup tools select files.
#include "command.h"
#include "copyengine/textfilter.h"

namespace {

const QString kUsage =
    QStringLiteral("filter [--regex] [--dir] [--match-case] [--mode include|exclude|off] FILTER NAME...\n"
                   "                             print 1 (selected) or 0 for each NAME");

int runFilter(const QStringList &args)
{
    bool regular = false;
    bool fileFilter = true;
    bool ignoreCase = true;
    TFilterMode mode = fmInclude;
    // Stays at the first non-option argument, the FILTER, after the loop.
    qsizetype i = 0;
    for (; i < args.size(); ++i) {
        const QString &a = args.at(i);
        // "--" ends the options, so a FILTER beginning with "--" can be given.
        if (a == QLatin1String("--")) {
            ++i;
            break;
        }
        // The first argument not starting with "--" also ends the options.
        if (!a.startsWith(QLatin1String("--")))
            break;
        if (a == QLatin1String("--regex")) {
            regular = true;
        } else if (a == QLatin1String("--dir")) {
            fileFilter = false;
        } else if (a == QLatin1String("--match-case")) {
            ignoreCase = false;
        } else if (a == QLatin1String("--mode") && i + 1 < args.size()) {
            const QString m = args.at(++i);
            if (m == QLatin1String("include"))
                mode = fmInclude;
            else if (m == QLatin1String("exclude"))
                mode = fmExclude;
            else if (m == QLatin1String("off"))
                mode = fmOff;
            else
                return ToolUsageError(kUsage);
        } else {
            // Also reached by --mode with no value after it.
            return ToolUsageError(kUsage);
        }
    }
    // FILTER and at least one NAME must remain.
    if (args.size() - i < 2)
        return ToolUsageError(kUsage);

    // Defaults: a file filter, ignoring case, in include mode.
    TTextFilter filter(fileFilter, ignoreCase);
    filter.SetRegular(regular);
    try {
        // A filter text the filter rejects throws EFilterError; its message goes to stderr with
        // exit 2.
        filter.SetFilter(args.at(i));
    } catch (const EFilterError &e) {
        ToolErr(e.Message());
        return 2;
    }
    filter.SetMode(mode);
    // One line per NAME, in the order given.
    for (++i; i < args.size(); ++i)
        ToolOut(filter.MatchesFilter(args.at(i)) ? QStringLiteral("1") : QStringLiteral("0"));
    return 0;
}

} // namespace

static ToolCommandRegistrar registrar({
    {QStringLiteral("filter"), kUsage, runFilter},
});
