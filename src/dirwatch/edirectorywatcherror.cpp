/*
 * Stores the message twice: as text, and as UTF-8 bytes that what() hands out.
 */
#include "edirectorywatcherror.h"

EDirectoryWatchError::EDirectoryWatchError(const QString &message, int errorCode)
    : m_message(message), m_utf8(message.toUtf8()), m_errorCode(errorCode)
{
}
