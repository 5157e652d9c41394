/*
 * Formats the watchdog's short status strings. Each function depends only on its arguments and the
 * current translation or locale.
 */
#include "statustexts.h"

#include "foundation/translate.h"
#include "foundation/versiontexts.h"

#include <QLocale>

QString StatusTexts::Countdown(int t, bool periodic)
{
    if (!periodic)
        return _("on demand");
    // Examples: 3725 gives "1 h2 m"; 900 gives "15 m", since seconds are dropped from ten minutes
    // on; 125 gives "2 m 5 s"; 45 gives "45 s".
    if (t >= 3600)
        return QStringLiteral("%1 h%2 m").arg(t / 3600).arg((t / 60) % 60);
    if (t >= 600)
        return QStringLiteral("%1 m").arg(t / 60);
    if (t >= 60)
        return QStringLiteral("%1 m %2 s").arg(t / 60).arg(t % 60);
    return QStringLiteral("%1 s").arg(t);
}

QString StatusTexts::FileCount(int n)
{
    if (n <= 0)
        return _("No files");
    if (n == 1)
        return _("1 file");
    // Only counts above 9999 get locale digit grouping, so 12345 is grouped while 9999 stays
    // plain.
    const QString number = n > 9999 ? QLocale().toString(n) : QString::number(n);
    return QString(_("%1 files")).arg(number);
}

QString StatusTexts::DateTime(const QDateTime &when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString StatusTexts::Tip(const QString &progVersName, const QString &countdown, const QString &fileCount)
{
    // Three lines joined by CRLF: name and version, the countdown, then the file count.
    return progVersName + QStringLiteral("\r\n") + _("Next backup: ") + countdown + QStringLiteral("\r\n")
           + fileCount + QLatin1Char(' ') + _("recognized as changed");
}

QString StatusTexts::EntryNumber(int number)
{
    // Zero-padded to at least two digits: 7 gives "07", while 123 stays "123".
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

QString StatusTexts::Ordinal(int n)
{
    return qv::OrdinalText(n);
}
