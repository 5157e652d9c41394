// qvtool expand-date, expand-path, path-before: what a path with placeholders becomes.
#include "command.h"
#include "foundation/clock.h"
#include "foundation/placeholderexpansion.h"
#include "foundation/translate.h"

#include <QDateTime>

namespace {

const QString kExpandDateUsage = QStringLiteral("expand-date TEXT [COUNT] [--at YYYY-MM-DDTHH:MM:SS]");

int expandDate(const QStringList &args)
{
    QStringList rest;
    QDateTime at;
    // --at may stand anywhere; the other arguments collect in order as TEXT and optional COUNT.
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--at")) {
            if (i + 1 >= args.size())
                return ToolUsageError(kExpandDateUsage);
            // The time must be in ISO form; an invalid one exits 2.
            at = QDateTime::fromString(args.at(++i), Qt::ISODate);
            if (!at.isValid()) {
                ToolErr(_("qvtool expand-date: not a date and time: \"%1\"").arg(args.at(i)));
                return 2;
            }
        } else {
            rest << args.at(i);
        }
    }
    if (rest.isEmpty() || rest.size() > 2)
        return ToolUsageError(kExpandDateUsage);
    // Without COUNT the backup number is 0; a COUNT that is not an integer exits 2.
    int count = 0;
    if (rest.size() == 2) {
        bool ok = false;
        count = rest.at(1).toInt(&ok);
        if (!ok) {
            ToolErr(_("qvtool expand-date: not a number: \"%1\"").arg(rest.at(1)));
            return 2;
        }
    }
    // The clock is replaced only with --at, so the placeholders expand for that moment instead of
    // the current time.
    if (at.isValid())
        qv::SetClockForTesting(at);
    ToolOut(qv::ExpandDatePlaceholders(rest.at(0), count));
    return 0;
}

int expandPath(const QStringList &args)
{
    if (args.size() != 1)
        return ToolUsageError(QStringLiteral("expand-path TEXT"));
    ToolOut(qv::ExpandPathPlaceholders(args.at(0)));
    return 0;
}

int pathBefore(const QStringList &args)
{
    if (args.size() != 1)
        return ToolUsageError(QStringLiteral("path-before TEXT"));
    ToolOut(qv::PathBeforePlaceholders(args.at(0)));
    return 0;
}

} // namespace

// Registers three commands at static initialisation; the spaces inside the usage strings align
// their descriptions in the help listing.
static ToolCommandRegistrar registrar({
    {QStringLiteral("expand-date"),
     kExpandDateUsage +
         QStringLiteral("\n                             expand date, time and alternating placeholders"
                        " (COUNT: backup number)"),
     expandDate},
    {QStringLiteral("expand-path"),
     QStringLiteral("expand-path TEXT             expand folder and name placeholders"), expandPath},
    {QStringLiteral("path-before"),
     QStringLiteral("path-before TEXT             the leading folders before the first placeholder"),
     pathBefore},
});
