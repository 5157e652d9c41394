#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// Base of the errors a file stream raises. Message() is the text users see and names the
// file; Reason() is the system's explanation, for logs and command-line tools.
class EFileStreamError : public std::exception {
public:
    EFileStreamError(const QString &message, const QString &fileName, const QString &reason = QString());

    QString Message() const { return m_message; }
    QString FileName() const { return m_fileName; }
    QString Reason() const { return m_reason; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QString m_fileName;
    QString m_reason;
    QByteArray m_utf8;
};
