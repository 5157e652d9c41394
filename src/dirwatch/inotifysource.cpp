/*
 * Implements the change source over a nonblocking inotify instance and an eventfd. Wait polls both
 * descriptors, Read drains the inotify one, and Interrupt writes to the eventfd from another
 * thread to end a Wait. The static asserts tie the portable constants of inotifyrecord.h to the
 * system header.
 */
#include "inotifysource.h"
#include "inotifyrecord.h"

#include <QElapsedTimer>

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

static_assert(ino::Modify == IN_MODIFY && ino::Attrib == IN_ATTRIB && ino::CloseWrite == IN_CLOSE_WRITE);
static_assert(ino::MovedFrom == IN_MOVED_FROM && ino::MovedTo == IN_MOVED_TO && ino::Create == IN_CREATE);
static_assert(ino::Delete == IN_DELETE && ino::DeleteSelf == IN_DELETE_SELF && ino::MoveSelf == IN_MOVE_SELF);
static_assert(ino::Unmount == IN_UNMOUNT && ino::QOverflow == IN_Q_OVERFLOW && ino::Ignored == IN_IGNORED);
static_assert(ino::OnlyDir == IN_ONLYDIR && ino::DontFollow == IN_DONT_FOLLOW &&
              ino::ExclUnlink == IN_EXCL_UNLINK);
static_assert(ino::IsDir == IN_ISDIR && ino::HeaderSize == sizeof(inotify_event));

InotifySource::~InotifySource()
{
    // Closing the instance drops every watch with it.
    if (m_fd >= 0)
        ::close(m_fd);
    // Either descriptor may still be -1 when Open failed partway or never ran.
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

bool InotifySource::Open(int *errorCode)
{
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0) {
        *errorCode = errno;
        return false;
    }
    m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_wakeFd < 0) {
        *errorCode = errno;
        return false;
    }
    return true;
}

int InotifySource::AddWatch(const QByteArray &path, uint32_t mask, int *errorCode)
{
    const int wd = inotify_add_watch(m_fd, path.constData(), mask);
    if (wd < 0)
        *errorCode = errno;
    return wd;
}

void InotifySource::RemoveWatch(int wd)
{
    inotify_rm_watch(m_fd, wd);
}

WatchSource::WaitResult InotifySource::Wait(int timeoutMs, int *errorCode)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        // Recomputes the time left on each pass, so a retry after EINTR does not restart the full
        // timeout: a 100 ms wait interrupted at 30 ms polls again for 70.
        int left = timeoutMs < 0 ? -1 : int(qMax<qint64>(0, timeoutMs - clock.elapsed()));
        const int n = ::poll(fds, 2, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *errorCode = errno;
            return Failed;
        }
        // The wake-up is checked first and drained, because reading an eventfd resets its counter.
        // Several Interrupt calls therefore end one Wait, and an Interrupt made before Wait makes
        // the next Wait return at once.
        if (fds[1].revents) {
            uint64_t v;
            [[maybe_unused]] auto r = ::read(m_wakeFd, &v, sizeof v);
            return Interrupted;
        }
        if (fds[0].revents & (POLLERR | POLLNVAL)) {
            *errorCode = EIO;
            return Failed;
        }
        return n == 0 ? TimedOut : Readable;
    }
}

qint64 InotifySource::Read(char *buffer, qint64 size, int *errorCode)
{
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, size_t(size));
        if (n >= 0)
            return n;
        if (errno == EINTR)
            continue;
        // The descriptor is nonblocking, so having nothing to read shows up as EAGAIN and is
        // reported as 0 bytes.
        if (errno == EAGAIN)
            return 0;
        *errorCode = errno;
        return -1;
    }
}

void InotifySource::Interrupt()
{
    const uint64_t one = 1;
    [[maybe_unused]] auto r = ::write(m_wakeFd, &one, sizeof one);
}
