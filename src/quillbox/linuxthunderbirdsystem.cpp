/*
 * Implements ThunderbirdSystem by reading the proc filesystem below a configurable root, plus
 * lstat, readlink and fcntl lock queries on given files. The constructor reads the boot time once
 * from <root>/stat. process combines that boot time with each process's start ticks to give a
 * start time in seconds since the epoch, and fills uid, exe and argv0 from the status, exe and
 * cmdline entries. processes enumerates the numeric directories and keeps only those that process
 * accepts.
 */
#include "linuxthunderbirdsystem.h"

#include "foundation/system/linuxprocesscontrol.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray readSmall(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    // Reads at most 64 KiB; a missing or unreadable file gives an empty array, which the parsers
    // below treat as absent.
    return f.read(64 * 1024);
}

QString readLinkRaw(const QString &file)
{
    const QByteArray name = QFile::encodeName(file);
    char buffer[4096];
    const ssize_t n = ::readlink(name.constData(), buffer, sizeof buffer);
    // readlink does not terminate the buffer, and a result filling all 4096 bytes may have been
    // cut, so that case is rejected rather than returned truncated.
    if (n <= 0 || size_t(n) >= sizeof buffer)
        return QString();
    return QFile::decodeName(QByteArray(buffer, int(n)));
}

// The real user id from the "Uid:" line of /proc/<pid>/status.
qint64 realUid(const QByteArray &status)
{
    for (const QByteArray &line : status.split('\n')) {
        if (!line.startsWith("Uid:"))
            continue;
        // The Uid line lists the real, effective, saved and filesystem ids separated by tabs;
        // simplified turns these into single blanks so the first field is the real id.
        const QList<QByteArray> fields = line.mid(4).simplified().split(' ');
        bool ok = false;
        const qint64 uid = fields.isEmpty() ? -1 : fields.first().toLongLong(&ok);
        return ok ? uid : -1;
    }
    return -1;
}

// Field 22 of /proc/<pid>/stat: the start in clock ticks after boot; -1 when absent.
qint64 startTicks(const QByteArray &stat)
{
    // The command name in parentheses may itself contain blanks or ')', so fields are counted
    // after the last ')'. There the state (field 3) is index 0, which puts field 22 at index 19.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    bool ok = false;
    const qint64 ticks = fields.size() > 19 ? fields.at(19).toLongLong(&ok) : -1;
    return ok ? ticks : -1;
}

} // namespace

LinuxThunderbirdSystem::LinuxThunderbirdSystem(const QString &procRoot, qint64 uid)
    : m_procRoot(procRoot), m_uid(uid >= 0 ? uid : qint64(::getuid()))
{
    for (const QByteArray &line : readSmall(m_procRoot + QStringLiteral("/stat")).split('\n'))
        if (line.startsWith("btime ")) {
            bool ok = false;
            const qint64 boot = line.mid(6).trimmed().toLongLong(&ok);
            m_bootTime = ok ? boot : -1;
        }
}

bool LinuxThunderbirdSystem::process(qint64 pid, TbProcessInfo *info) const
{
    if (pid <= 0)
        return false;
    const QString folder = m_procRoot + QLatin1Char('/') + QString::number(pid);
    // A process may end while it is read: then it is simply not there.
    QString comm;
    char state = 0;
    const QByteArray stat = readSmall(folder + QStringLiteral("/stat"));
    // Zombie ('Z') and dead ('X') processes count as gone, just like unreadable ones.
    if (!qv::LinuxProcessControl::parseStat(stat, &comm, &state) || state == 'Z' || state == 'X')
        return false;
    TbProcessInfo result;
    result.pid = pid;
    result.comm = comm;
    const qint64 ticks = startTicks(stat);
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    if (ticks >= 0 && m_bootTime >= 0 && perSecond > 0)
        result.started = m_bootTime + ticks / perSecond;
    result.uid = realUid(readSmall(folder + QStringLiteral("/status")));
    result.exe = readLinkRaw(folder + QStringLiteral("/exe"));
    // The kernel appends " (deleted)" to the link when the binary was removed or replaced; 10 is
    // the length of that suffix.
    if (result.exe.endsWith(QLatin1String(" (deleted)")))
        result.exe.chop(10);
    const QByteArray cmdline = readSmall(folder + QStringLiteral("/cmdline"));
    // cmdline separates arguments with NUL bytes, so argv0 is the text before the first NUL.
    result.argv0 = QFile::decodeName(cmdline.left(cmdline.indexOf('\0')));
    if (info)
        *info = result;
    return true;
}

QList<TbProcessInfo> LinuxThunderbirdSystem::processes() const
{
    QList<TbProcessInfo> result;
    // Non-numeric entries such as "self" fail toLongLong and are skipped; processes that end
    // between the listing and the read drop out through process.
    const QStringList entries = QDir(m_procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        TbProcessInfo info;
        if (ok && process(pid, &info))
            result.append(info);
    }
    return result;
}

QString LinuxThunderbirdSystem::linkTarget(const QString &file) const
{
    return readLinkRaw(file);
}

qint64 LinuxThunderbirdSystem::linkTime(const QString &file) const
{
    struct stat info = {};
    // lstat gives the modification time of the link itself rather than its target; -1 when the
    // path does not exist.
    if (::lstat(QFile::encodeName(file).constData(), &info) != 0)
        return -1;
    return qint64(info.st_mtime);
}

qint64 LinuxThunderbirdSystem::lockHolder(const QString &file) const
{
    // O_NONBLOCK keeps the open from waiting on a FIFO or device; O_CLOEXEC keeps the descriptor
    // out of child processes.
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    // F_GETLK asks whether a write lock over the whole file (l_len 0 reaches to the end) could be
    // placed; it fills in a conflicting lock, or sets F_UNLCK if there is none.
    const int rc = ::fcntl(fd, F_GETLK, &lock);
    ::close(fd);
    if (rc != 0 || lock.l_type == F_UNLCK)
        return -1;
    // A lock is reported but its holder's pid is not positive, so 0 marks "locked, holder
    // unknown", distinct from -1 for "not locked".
    return lock.l_pid > 0 ? qint64(lock.l_pid) : 0;
}
