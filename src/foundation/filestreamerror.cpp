#include "filestreamerror.h"

// Keeps a UTF-8 copy so what()'s pointer lives as long as the object.
EFileStreamError::EFileStreamError(const QString &message, const QString &fileName, const QString &reason)
    : m_message(message), m_fileName(fileName), m_reason(reason), m_utf8(message.toUtf8())
{
}
