/*
 * Stores the message together with the UTF-8 copy that what() returns.
 */
#include "efiltererror.h"

EFilterError::EFilterError(const QString &ErrString) : m_message(ErrString), m_utf8(ErrString.toUtf8()) {}
