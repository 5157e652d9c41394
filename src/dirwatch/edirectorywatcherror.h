/*
 * An exception carrying a message and an optional error code; the UTF-8 copy lives as long as the
 * exception, so the pointer from what() stays valid.
 */
#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// Raised by TDirectoryWatch::Start when watching cannot begin.
class EDirectoryWatchError : public std::exception {
public:
    explicit EDirectoryWatchError(const QString &message, int errorCode = 0);

    QString Message() const { return m_message; }
    int ErrorCode() const { return m_errorCode; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
    int m_errorCode;
};
