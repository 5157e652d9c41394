#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace qv {

// Raised by TExtFileStream: the message names the file, `FError` is the errno value.
class EExtFileStreamError : public std::exception {
public:
    EExtFileStreamError(const QString &message, int error);

    QString message() const { return m_message; }
    int errorCode() const { return FError; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
    int FError;
};

// Raised by CopyFileWithTime.
class ECopyError : public EExtFileStreamError {
public:
    using EExtFileStreamError::EExtFileStreamError;
};

} // namespace qv
