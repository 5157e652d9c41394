/*
 * Keeps message and code; runtime_error receives the message as std::string.
 */
#include "eprocesserror.h"

namespace qv {

EProcessError::EProcessError(const QString &message, int code)
    : std::runtime_error(message.toStdString()), m_message(message), m_code(code)
{
}

} // namespace qv
