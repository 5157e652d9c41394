/*
 * Reads and writes the properties a copy carries besides its data, on Linux: status through statx
 * and stat, the read-only bit through chmod, times through utimensat, user extended attributes
 * through the xattr calls and POSIX access lists through libacl. Times travel as 100-ns counts
 * from the file-time epoch and are converted to and from Unix timespecs, DOS date-time words and
 * Unix seconds. Each call returns 0 or an errno value and never throws.
 */
#include "fileprops.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cmath>
#include <ctime>
#include <fcntl.h>
#include <acl/libacl.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// 86400 seconds times 10^7 units per second; it bounds how far ahead of now a plausible time may
// lie.
constexpr qint64 kOneDay = 864000000000LL; // in file-time units

timespec toTimespec(qint64 fileTime)
{
    const qint64 t = fileTime - kFileTimeUnixEpoch;
    timespec ts;
    // Rounds toward minus infinity so tv_nsec stays within 0..999999999: t = -1 gives tv_sec -1
    // and tv_nsec 999999900.
    ts.tv_sec = t >= 0 ? t / 10000000 : -((-t + 9999999) / 10000000);
    ts.tv_nsec = (t - qint64(ts.tv_sec) * 10000000) * 100;
    return ts;
}

bool plausible(qint64 fileTime, qint64 now)
{
    // Outside the range a date can express, or implausibly far ahead.
    return fileTime > 0 && fileTime < 2650467743990000000LL && fileTime <= now + kOneDay;
}

} // namespace

qint64 UnixToFileTime(qint64 seconds, qint64 nanoseconds)
{
    // Example: 1 second and 500 ns give 10000005 units plus the epoch offset; nanoseconds below
    // 100 are dropped.
    return seconds * 10000000 + nanoseconds / 100 + kFileTimeUnixEpoch;
}

qint64 CurrentFileTime()
{
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return UnixToFileTime(ts.tv_sec, ts.tv_nsec);
}

quint32 FileTimeToDosTime(qint64 fileTime)
{
    const time_t t = toTimespec(fileTime).tv_sec;
    tm local;
    if (!localtime_r(&t, &local))
        return 0xFFFFFFFFu;
    const int year = local.tm_year + 1900;
    // The 7-bit year field holds only 1980 plus 0..127, so any year outside gives the failure
    // value.
    if (year < 1980 || year > 2107)
        return 0xFFFFFFFFu;
    const quint32 date = quint32((year - 1980) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
    // Seconds are stored halved, so 45 becomes 22.
    const quint32 time = quint32(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
    return date << 16 | time;
}

qint64 FileTimeToUnixTime(qint64 fileTime)
{
    // Rounds to the nearest second: 15000000 units past the epoch give 2.
    return qint64(std::llround(double(fileTime - kFileTimeUnixEpoch) / 1e7));
}

quint32 FileAttrFromMode(mode_t mode)
{
    // Non-directories always get Archive; a mode without the owner write bit, such as 0444, also
    // gets ReadOnly, giving 0x21.
    quint32 attr = S_ISDIR(mode) ? FileAttr::Directory : FileAttr::Archive;
    if (!(mode & S_IWUSR))
        attr |= FileAttr::ReadOnly;
    return attr;
}

int ReadFileData(const QString &path, TFileData &data)
{
    struct statx st;
    // Birth time is requested too; a file system that cannot supply it leaves STATX_BTIME out of
    // stx_mask.
    if (statx(AT_FDCWD, native(path).constData(), AT_STATX_SYNC_AS_STAT,
              STATX_BASIC_STATS | STATX_BTIME, &st) != 0)
        return errno;
    data.FullPath = path;
    // The last segment after '/'; a path ending in '/' gives an empty name.
    data.FileName = path.section(QLatin1Char('/'), -1);
    data.FileSize = qint64(st.stx_size);
    data.FileAttr = FileAttrFromMode(st.stx_mode);
    data.TimeStamps.Valid = true;
    data.TimeStamps.LastWriteTime = UnixToFileTime(st.stx_mtime.tv_sec, st.stx_mtime.tv_nsec);
    data.TimeStamps.LastAccessTime = UnixToFileTime(st.stx_atime.tv_sec, st.stx_atime.tv_nsec);
    data.TimeStamps.CreationTime = (st.stx_mask & STATX_BTIME)
        ? UnixToFileTime(st.stx_btime.tv_sec, st.stx_btime.tv_nsec)
        : data.TimeStamps.LastWriteTime;
    return 0;
}

int GetFileAttr(const QString &path, quint32 *attr)
{
    struct stat st;
    if (stat(native(path).constData(), &st) != 0)
        return errno;
    *attr = FileAttrFromMode(st.st_mode);
    return 0;
}

int SetFileAttr(const QString &path, quint32 attr)
{
    const QByteArray p = native(path);
    struct stat st;
    if (stat(p.constData(), &st) != 0)
        return errno;
    // Keeps the permission and special bits: 0644 becomes 0444 when ReadOnly is set, and 0444
    // becomes 0644 when it is cleared.
    mode_t mode = st.st_mode & 07777;
    if (attr & FileAttr::ReadOnly)
        mode &= ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IWUSR;
    // An unchanged mode skips chmod, so a file whose bit already matches succeeds even where chmod
    // would be refused.
    if (mode == (st.st_mode & 07777))
        return 0;
    return chmod(p.constData(), mode) == 0 ? 0 : errno;
}

int SetFileTimestamps(const QString &path, const TFileTimestamps &ts, bool check, bool setAll,
                      bool followLink)
{
    const qint64 now = CurrentFileTime();
    qint64 access = ts.LastAccessTime;
    qint64 write = ts.LastWriteTime;
    // Without valid stored times both become now; with check, each implausible one is replaced on
    // its own.
    if (!ts.Valid) {
        access = write = now;
    } else if (check) {
        if (!plausible(access, now))
            access = now;
        if (!plausible(write, now))
            write = now;
    }
    timespec times[2];
    times[0] = toTimespec(access);
    // UTIME_OMIT leaves the destination's access time as it is.
    if (!setAll)
        times[0].tv_nsec = UTIME_OMIT;
    times[1] = toTimespec(write);
    if (utimensat(AT_FDCWD, native(path).constData(), times, followLink ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    return 0;
}

int CopyFileStreams(const QString &source, const QString &dest)
{
    const QByteArray src = native(source);
    const QByteArray dst = native(dest);
    // The first call only sizes the name list; if names are added before the second call, that
    // call fails and its errno is returned.
    ssize_t len = listxattr(src.constData(), nullptr, 0);
    if (len < 0)
        return (errno == ENOTSUP) ? 0 : errno; // a file system without attributes has none to copy
    QByteArray names(len, '\0');
    len = listxattr(src.constData(), names.data(), names.size());
    if (len < 0)
        return errno;
    names.truncate(len);
    QByteArray value;
    // The list holds NUL-terminated names; the empty piece after the last NUL fails the prefix
    // test, and names outside the user namespace are skipped as well.
    for (const QByteArray &name : names.split('\0')) {
        if (!name.startsWith("user."))
            continue;
        ssize_t vlen = getxattr(src.constData(), name.constData(), nullptr, 0);
        if (vlen < 0)
            return errno;
        value.resize(vlen);
        vlen = getxattr(src.constData(), name.constData(), value.data(), value.size());
        if (vlen < 0)
            return errno;
        if (setxattr(dst.constData(), name.constData(), value.constData(), size_t(vlen), 0) != 0)
            return errno;
    }
    return 0;
}

int CopyFileAcl(const QString &source, const QString &dest)
{
    const QByteArray src = native(source);
    const QByteArray dst = native(dest);
    acl_t acl = acl_get_file(src.constData(), ACL_TYPE_ACCESS);
    if (!acl)
        return errno == ENOTSUP ? 0 : errno;
    int rc = acl_set_file(dst.constData(), ACL_TYPE_ACCESS, acl) == 0 ? 0 : errno;
    acl_free(acl);
    struct stat st;
    // The default list is tried only for folders and only after the access list was set, and an
    // empty default list is not written.
    if (rc == 0 && stat(src.constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
        acl = acl_get_file(src.constData(), ACL_TYPE_DEFAULT);
        if (acl) {
            if (acl_entries(acl) > 0 && acl_set_file(dst.constData(), ACL_TYPE_DEFAULT, acl) != 0)
                rc = errno;
            acl_free(acl);
        }
    }
    return rc;
}

int ReadFileSummary(const QString &, TFileSummary &summary)
{
    summary.clear();
    return 0;
}

int WriteFileSummary(const QString &, const TFileSummary &)
{
    return 0;
}
