/*
 * Keeps one process-wide set of date and time formats. It starts with the suite's year-first
 * defaults, and SetLocaleFormats replaces them from the locale's short date and time formats.
 * FormatDateTimeText renders any such format once from left to right, run of equal letters by run,
 * using the locale stored with the formats. DateText, TimeText and DateTimeText combine the two.
 */
#include "localeformats.h"

namespace qv {
namespace {

struct Formats {
    QString shortDate = QStringLiteral("yyyy-mm-dd");
    QString datePicture = QStringLiteral("yyyy-MM-dd");
    QString longTime = QStringLiteral("hh:nn:ss");
    QString shortTime = QStringLiteral("hh:nn");
    QString timePicture = QStringLiteral("HH:mm");
    QLocale locale;
};

Formats &formats()
{
    // A function-local static built on first use, so the defaults hold even before
    // SetLocaleFormats runs.
    static Formats f;
    return f;
}

// 0: month, day, year; 1: day, month, year; 2: year, month, day.
int dateOrder(const QLocale &locale)
{
    // The C locale is no user choice at all: the suite's own default applies.
    if (locale.language() == QLocale::C)
        return 2;
    // Judged by where 'd', 'M' and 'y' first appear: "M/d/yy" gives 0, "dd.MM.yy" gives 1, and
    // "yyyy-MM-dd" or a format lacking one of the letters gives 2.
    const QString f = locale.dateFormat(QLocale::ShortFormat);
    const qsizetype d = f.indexOf(QLatin1Char('d'));
    const qsizetype m = f.indexOf(QLatin1Char('M'));
    const qsizetype y = f.indexOf(QLatin1Char('y'));
    if (d < 0 || m < 0 || y < 0)
        return 2;
    if (m < d && d < y)
        return 0;
    if (d < m && m < y)
        return 1;
    return 2;
}

bool twentyFourHours(const QLocale &locale)
{
    const QString f = locale.timeFormat(QLocale::ShortFormat);
    // Any 'a' or 'A', Qt's day-half marker as in "h:mm AP", means a 12-hour clock.
    return !f.contains(QLatin1Char('a'), Qt::CaseInsensitive);
}

qsizetype runLength(const QString &text, qsizetype pos)
{
    qsizetype n = 1;
    // Equal letters are counted ignoring case, so "Mm" is one run of 2 and "yyyy" at position 0
    // gives 4.
    while (pos + n < text.size() && text.at(pos + n).toLower() == text.at(pos).toLower())
        ++n;
    return n;
}

QString padded(int value, int width)
{
    // Zero-pads to `width`: padded(7, 2) is "07"; longer numbers are not cut.
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

} // namespace

void SetLocaleFormats(const QLocale &locale)
{
    Formats &f = formats();
    f.locale = locale;
    if (twentyFourHours(locale)) {
        f.timePicture = QStringLiteral("HH:mm");
        f.shortTime = QStringLiteral("hh:nn");
        f.longTime = QStringLiteral("hh:nn:ss");
    } else {
        f.timePicture = QStringLiteral("hh:mm tt");
        f.shortTime = QStringLiteral("hh:nn am/pm");
        f.longTime = QStringLiteral("hh:nn:ss am/pm");
    }
    switch (dateOrder(locale)) {
    case 0:
        f.datePicture = QStringLiteral("MM/dd/yyyy");
        break;
    case 1:
        f.datePicture = QStringLiteral("dd.MM.yyyy");
        break;
    default:
        f.datePicture = QStringLiteral("yyyy-MM-dd");
    }
    // The programs' date format reuses the picture because FormatDateTimeText reads letters in
    // either case; "MM/dd/yyyy" there still gives month, day, year.
    f.shortDate = f.datePicture;
}

QString ShortDateFormat()
{
    return formats().shortDate;
}

QString DatePicture()
{
    return formats().datePicture;
}

QString LongTimeFormat()
{
    return formats().longTime;
}

QString ShortTimeFormat()
{
    return formats().shortTime;
}

QString TimePicture()
{
    return formats().timePicture;
}

QString QtDisplayFormat(const QString &picture)
{
    QString result = picture;
    return result.replace(QLatin1String("tt"), QLatin1String("AP"));
}

QString FormatDateTimeText(const QString &format, const QDateTime &dateTime)
{
    const QLocale &locale = formats().locale;
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    // The clock is chosen for the whole format: an am/pm or a/p anywhere makes every hour in it
    // 12-hour.
    const bool twelveHours = format.contains(QLatin1String("am/pm"), Qt::CaseInsensitive) ||
                             format.contains(QLatin1String("a/p"), Qt::CaseInsensitive);
    QString out;
    bool afterHour = false;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        const QChar lc = c.toLower();
        // Quoted text is copied without its quotes; an unclosed quote takes the rest of the
        // format.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype end = format.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? format.size() : end;
            out += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (format.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            // Before noon the format's own two letters are copied with their case; after noon the
            // first letter's case picks "PM" or "pm". At 14:05, "hh:nn am/pm" gives "02:05 pm".
            out += time.hour() < 12 ? format.mid(i, 2)
                                    : (format.at(i).isUpper() ? QStringLiteral("PM") : QStringLiteral("pm"));
            i += 5;
            continue;
        }
        if (format.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
            out += time.hour() < 12 ? format.mid(i, 1)
                                    : (format.at(i).isUpper() ? QStringLiteral("P") : QStringLiteral("p"));
            i += 3;
            continue;
        }
        const qsizetype n = runLength(format, i);
        bool hour = false;
        if (lc == QLatin1Char('y')) {
            // One or two letters give the year modulo 100 (2024 gives "24"); three or more give
            // the full year padded to four digits.
            out += n <= 2 ? padded(date.year() % 100, 2) : padded(date.year(), 4);
        } else if (lc == QLatin1Char('m') && afterHour && n <= 2) {
            out += n == 1 ? QString::number(time.minute()) : padded(time.minute(), 2);
        } else if (lc == QLatin1Char('m')) {
            if (n >= 4)
                out += locale.monthName(date.month(), QLocale::LongFormat);
            else if (n == 3)
                out += locale.monthName(date.month(), QLocale::ShortFormat);
            else
                out += n == 1 ? QString::number(date.month()) : padded(date.month(), 2);
        } else if (lc == QLatin1Char('d')) {
            if (n >= 4)
                out += locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
            else if (n == 3)
                out += locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else
                out += n == 1 ? QString::number(date.day()) : padded(date.day(), 2);
        } else if (lc == QLatin1Char('h')) {
            int h = time.hour();
            if (twelveHours) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += n == 1 ? QString::number(h) : padded(h, 2);
            hour = true;
        } else if (lc == QLatin1Char('n')) {
            out += n == 1 ? QString::number(time.minute()) : padded(time.minute(), 2);
        } else if (lc == QLatin1Char('s')) {
            out += n == 1 ? QString::number(time.second()) : padded(time.second(), 2);
        } else if (lc == QLatin1Char('z')) {
            out += n >= 3 ? padded(time.msec(), 3) : QString::number(time.msec());
        } else {
            // Other characters are copied and skip the flag update below, so the ':' in "hh:mm"
            // keeps the hour flag set for the minutes.
            out += format.mid(i, n);
            // Separators between an hour and "mm" keep the minutes reading.
            i += n;
            continue;
        }
        // Every other letter token clears the flag: in "hh nn mm" the "nn" resets it, so "mm"
        // gives the month.
        afterHour = hour;
        i += n;
    }
    return out;
}

QString DateText(const QDate &date)
{
    return FormatDateTimeText(ShortDateFormat(), QDateTime(date, QTime(0, 0)));
}

QString TimeText(const QTime &time)
{
    // The date only completes the QDateTime; the long time format has no date letters.
    return FormatDateTimeText(LongTimeFormat(), QDateTime(QDate(2000, 1, 1), time));
}

QString DateTimeText(const QDateTime &dateTime)
{
    return DateText(dateTime.date()) + QLatin1Char(' ') + TimeText(dateTime.time());
}

} // namespace qv
