#include "writefilestreamerror.h"

#include "fileerrors.h"

EWriteFileStreamError::EWriteFileStreamError(int code)
    : FCode(code), Message(SysErrorText(code)), m_utf8(Message.toUtf8())
{
}
