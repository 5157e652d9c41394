#pragma once

#include <QString>

#include <exception>

// Raised when a filter text does not compile; the filter has already fallen
// back to match-all when this is thrown.
class EFilterError : public std::exception {
public:
    explicit EFilterError(const QString &ErrString);

    QString Message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
