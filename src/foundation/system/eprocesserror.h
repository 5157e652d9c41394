#pragma once

#include <QString>

#include <stdexcept>

namespace qv {

// A program could not be started; the message is the system's text for the error.
class EProcessError : public std::runtime_error {
public:
    EProcessError(const QString &message, int code);

    QString message() const { return m_message; }
    int code() const { return m_code; }

private:
    QString m_message;
    int m_code;
};

} // namespace qv
