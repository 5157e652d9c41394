/*
 * Wraps a POSIX file descriptor. The constructor opens or creates the file and throws on failure.
 * Read and Write loop over partial transfers and return errno instead of throwing. Close, which
 * the destructor also runs, releases the descriptor exactly once.
 */
#include "extfilestream.h"
#include "pathutils.h"
#include "syserrortext.h"
#include "translate.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

TExtFileStream::TExtFileStream(const QString &fileName, unsigned mode, unsigned rights) : FFileName(fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    // fmCreate is the highest mode value, so any mode at or above it creates or truncates
    // read-write, whatever other bits it has.
    const bool create = mode >= fmCreate;
    int flags = O_CLOEXEC;
    if (create) {
        flags |= O_RDWR | O_CREAT | O_TRUNC;
    } else {
        switch (mode & 0x3) {
        case fmOpenWrite:
            flags |= O_WRONLY;
            break;
        case fmOpenReadWrite:
            flags |= O_RDWR;
            break;
        default:
            flags |= O_RDONLY;
        }
    }
    do {
        // `rights` only matters when O_CREAT makes a new file, and the process umask still clears
        // bits from it.
        m_fd = ::open(path.constData(), flags, static_cast<mode_t>(rights));
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0) {
        const int error = errno;
        const QString text = create ? _("Cannot create file \"%1\". %2") : _("Cannot open file \"%1\". %2");
        throw EExtFileStreamError(text.arg(ExpandPath(fileName), SysErrorMessage(error)), fileName, error);
    }
}

TExtFileStream::~TExtFileStream()
{
    Close();
}

int TExtFileStream::Read(void *buffer, qint64 count, qint64 &readCount)
{
    readCount = 0;
    char *p = static_cast<char *>(buffer);
    // One read may return fewer bytes than asked, so this loops; a short readCount with result 0
    // means end of file was reached.
    while (readCount < count) {
        const ssize_t n = ::read(m_fd, p + readCount, static_cast<size_t>(count - readCount));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            break; // end of file
        readCount += n;
    }
    return 0;
}

int TExtFileStream::Write(const void *buffer, qint64 count, qint64 &writeCount)
{
    writeCount = 0;
    const char *p = static_cast<const char *>(buffer);
    while (writeCount < count) {
        const ssize_t n = ::write(m_fd, p + writeCount, static_cast<size_t>(count - writeCount));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            break; // nothing more fits: the caller sees the short count
        writeCount += n;
    }
    return 0;
}

qint64 TExtFileStream::Seek(qint64 offset)
{
    return ::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET);
}

qint64 TExtFileStream::Size() const
{
    struct stat st;
    if (::fstat(m_fd, &st) != 0)
        return -1;
    return st.st_size;
}

int TExtFileStream::Close()
{
    if (m_fd < 0)
        return 0;
    const int rc = ::close(m_fd);
    // Reset before the result is reported, so a second Close or the destructor never closes the
    // descriptor again, even after a failed close.
    m_fd = -1;
    return rc == 0 ? 0 : errno;
}

} // namespace qv
