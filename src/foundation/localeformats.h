#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// Date and time formats of the user's locale. "Formats" serve the programs' own texts and use
// "nn" for minutes ("hh:nn:ss", "dd.mm.yyyy"); "pictures" serve date and time controls and use
// "MM" for months and "tt" for the day half ("dd.MM.yyyy", "hh:mm tt").
namespace qv {

// Reads the 12/24-hour clock and the order of day, month and year from `locale`.
// Before the first call: "yyyy-mm-dd", "yyyy-MM-dd", "hh:nn:ss", "hh:nn", "HH:mm".
void SetLocaleFormats(const QLocale &locale = QLocale());

QString ShortDateFormat(); // the date format of the programs' texts
QString DatePicture();
QString LongTimeFormat();  // with seconds
QString ShortTimeFormat(); // hours and minutes
QString TimePicture();
// A picture as a display format of Qt's date and time edits ("tt" -> "AP").
QString QtDisplayFormat(const QString &picture);

// Formats with the letters above, in either case: yyyy yy, mmmm mmm mm m (minutes right after an
// hour), dddd ddd dd d, hh h, nn n, ss s, zzz, am/pm, a/p; text in quotes stays as it is.
QString FormatDateTimeText(const QString &format, const QDateTime &dateTime);
QString DateText(const QDate &date);             // short date format
QString TimeText(const QTime &time);             // long time format
QString DateTimeText(const QDateTime &dateTime); // short date, blank, long time

} // namespace qv
