/*
 * Adapts a device stream to TStream for reading only, filling each request as far as the device
 * allows.
 */
#include "devicesourcestream.h"

#include "writefilestreamerror.h"

#include <cerrno>

using CopyEngine::EWriteFileStreamError;

qint64 TDeviceSourceStream::Read(char *buffer, qint64 count)
{
    qint64 done = 0;
    while (done < count) {
        const qint64 n = m_source->Read(buffer + done, count - done);
        // A negative result is a negated error number; it is kept, and bytes already read are
        // neither returned nor counted.
        if (n < 0) {
            m_lastError = int(-n);
            return -1;
        }
        if (n == 0)
            break;
        done += n;
    }
    m_pos += done;
    return done;
}

qint64 TDeviceSourceStream::Write(const char *, qint64)
{
    throw EWriteFileStreamError(EBADF);
}
