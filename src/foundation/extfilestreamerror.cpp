#include "extfilestreamerror.h"

namespace qv {

EExtFileStreamError::EExtFileStreamError(const QString &message, int error)
    : m_message(message), m_utf8(message.toUtf8()), FError(error)
{
}

} // namespace qv
