#pragma once

#include <QDateTime>
#include <QString>

// The watchdog's short status texts: countdown, file count, tip and log time stamps.
class StatusTexts {
public:
    // Time left until the next periodic backup; `periodic` false gives "on demand".
    static QString Countdown(int seconds, bool periodic);
    // "No files", "1 file", "%u files" (thousands separators above 9999).
    static QString FileCount(int count);
    // Date and time at the start of log lines.
    static QString DateTime(const QDateTime &when);
    // Tip of the notification-area icon.
    static QString Tip(const QString &progVersName, const QString &countdown, const QString &fileCount);
    // Entry number as two digits.
    static QString EntryNumber(int number);
    // "1st ", "2nd ", ... as used in the status window.
    static QString Ordinal(int n);
};
