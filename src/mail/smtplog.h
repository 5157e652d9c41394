#pragma once

#include <QFile>
#include <QString>

// The SMTP conversation log: lines appended with date and time to a file only its owner can
// read. Secrets never reach it; callers pass masked texts.
class SmtpLog {
public:
    // Opens `fileName` for appending (creating its folder); a log that cannot be opened is
    // skipped and says so in Problem().
    bool Open(const QString &fileName);
    bool IsOpen() const { return m_file.isOpen(); }
    QString Problem() const { return m_problem; }

    // "2026-05-17 10:04:11 <kind> <text>"; kind "C:" client, "S:" server, "I:" information.
    void Line(const char *kind, const QString &text);
    // A line in the form "Error <date time> <text>".
    void Error(const QString &text);

private:
    QFile m_file;
    QString m_problem;
};
