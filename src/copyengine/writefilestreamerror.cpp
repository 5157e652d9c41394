/*
 * Keeps the system message and the UTF-8 copy that what() points into.
 */
#include "writefilestreamerror.h"

#include "fileerrors.h"

namespace CopyEngine {

EWriteFileStreamError::EWriteFileStreamError(int code)
    : FCode(code), Message(SysErrorText(code)), m_utf8(Message.toUtf8())
{
}

} // namespace CopyEngine
