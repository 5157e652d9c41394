#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace CopyEngine {

// Raised by the copy engine's destination streams; carries the errno and the system error text.
class EWriteFileStreamError : public std::exception {
public:
    explicit EWriteFileStreamError(int code);
    const char *what() const noexcept override { return m_utf8.constData(); }
    int FCode;
    QString Message;

private:
    QByteArray m_utf8;
};

} // namespace CopyEngine
