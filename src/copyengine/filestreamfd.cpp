/*
 * Wraps a raw descriptor as a TStream: OpenRead or OpenReadWrite set it up, Read and Write loop
 * until the full count moves, and m_pos tracks the offset so Position needs no system call. Read
 * failures return -1 with the errno kept in m_lastError, while write failures throw
 * EWriteFileStreamError. Close also runs from the destructor and from each Open, so one object can
 * be reopened.
 */
#include "filestreamfd.h"

#include "writefilestreamerror.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using CopyEngine::EWriteFileStreamError;

TFdStream::~TFdStream()
{
    Close();
}

int TFdStream::OpenRead(const QString &path, struct stat *info)
{
    Close();
    // Non-blocking, so a pipe cannot hang the worker; only regular files are accepted, and
    // they ignore the flag, so it can stay.
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (m_fd < 0)
        return errno;
    struct stat st;
    if (fstat(m_fd, &st) != 0) {
        const int err = errno;
        Close();
        return err;
    }
    if (!S_ISREG(st.st_mode)) {
        Close();
        return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    }
    // Sequential read-ahead is requested only for files of 1 MiB (1 << 20 bytes) or more.
    if (st.st_size >= (1 << 20))
        posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    if (info)
        *info = st;
    m_pos = 0;
    return 0;
}

int TFdStream::OpenReadWrite(const QString &path)
{
    Close();
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    m_pos = 0;
    return m_fd < 0 ? errno : 0;
}

qint64 TFdStream::Read(char *buffer, qint64 count)
{
    qint64 done = 0;
    // Short reads are repeated until count bytes arrive or the file ends; an interrupted call is
    // simply retried.
    while (done < count) {
        const ssize_t n = ::read(m_fd, buffer + done, size_t(count - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_lastError = errno;
            return -1;
        }
        if (n == 0)
            break;
        done += n;
    }
    m_pos += done;
    return done;
}

qint64 TFdStream::Write(const char *buffer, qint64 count)
{
    qint64 done = 0;
    while (done < count) {
        const ssize_t n = ::write(m_fd, buffer + done, size_t(count - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_lastError = errno;
            throw EWriteFileStreamError(errno);
        }
        // A write that moves nothing is treated as a full disk, which also ends the loop.
        if (n == 0) {
            m_lastError = ENOSPC;
            throw EWriteFileStreamError(ENOSPC);
        }
        done += n;
    }
    m_pos += done;
    return done;
}

bool TFdStream::Seek(qint64 pos)
{
    if (::lseek(m_fd, pos, SEEK_SET) < 0) {
        m_lastError = errno;
        return false;
    }
    // m_pos changes only when the seek succeeded.
    m_pos = pos;
    return true;
}

qint64 TFdStream::Size() const
{
    struct stat st;
    return fstat(m_fd, &st) == 0 ? qint64(st.st_size) : -1;
}

int TFdStream::Flush()
{
    return ::fdatasync(m_fd) == 0 ? 0 : errno;
}

void TFdStream::DropCache()
{
    posix_fadvise(m_fd, 0, 0, POSIX_FADV_DONTNEED);
}

int TFdStream::Close()
{
    if (m_fd < 0)
        return 0;
    const int rc = ::close(m_fd);
    // The descriptor is forgotten even when close fails, so a second Close returns 0.
    m_fd = -1;
    return rc == 0 ? 0 : errno;
}
