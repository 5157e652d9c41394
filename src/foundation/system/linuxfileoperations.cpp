/*
 * Implements the file operations with POSIX calls. move() tries rename(2); across filesystems it
 * checks the destination, copies with copyOrUndo() and then removes the source tree, while copy()
 * goes straight to copyOrUndo(). copyTree() walks the source without following symbolic links and
 * recreates links, folders and regular files. It records each path it created, so that
 * copyOrUndo() can delete exactly those, deepest first, when the copy fails. Every result is an
 * errno value, which fail() turns into a message.
 */
#include "linuxfileoperations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {
namespace {

QByteArray native(const QString &path)
{
    // QFile::encodeName gives the local 8-bit bytes that the system calls expect.
    return QFile::encodeName(path);
}

int fail(int code, const QString &path, QString *message)
{
    // The message has the form "path": reason, with the reason taken from qt_error_string for the
    // errno value.
    if (message)
        *message = QLatin1Char('"') + path + QStringLiteral("\": ") + qt_error_string(code);
    return code;
}

bool exists(const QString &path, struct stat *st)
{
    // lstat reports a symbolic link as itself rather than its target. When this returns false,
    // errno holds the reason.
    return ::lstat(native(path).constData(), st) == 0;
}

bool isEmptyFolder(const QString &path)
{
    // Hidden and system entries count, so a folder that holds only dot files is not empty.
    return QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Owners are kept when we may set them (as root); others get their own files.
void keepOwner(const QByteArray &path, const struct stat &st)
{
    if (::geteuid() == 0)
        (void)!::lchown(path.constData(), st.st_uid, st.st_gid); // not fatal: the data is there
}

int setTimes(const QByteArray &path, const struct stat &st)
{
    const timespec times[2] = {st.st_atim, st.st_mtim};
    // AT_SYMLINK_NOFOLLOW makes this set a link's own times. The result is 0 or the errno value.
    return ::utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

} // namespace

int LinuxFileOperations::copyFile(const QString &source, const QString &destination, QString *message)
{
    const int in = ::open(native(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return fail(errno, source, message);
    struct stat st;
    if (::fstat(in, &st) != 0) {
        const int error = errno;
        ::close(in);
        return fail(error, source, message);
    }
    // The file is created owner-only (0600) and truncated; the source's mode is applied only after
    // all data is written.
    const int out = ::open(native(destination).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return fail(error, destination, message);
    }
    int error = 0;
    // Write errors blame the destination; a read error below switches the blame to the source.
    QString failed = destination;
    // A 1 MiB buffer is used; it is left uninitialized because read() fills it before each use.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), size_t(buffer.size()));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            failed = source;
            break;
        }
        if (got == 0)
            break;
        // write() may take fewer bytes than asked, so this loops until the whole chunk is out,
        // retrying interrupted writes.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer.constData() + done, size_t(got - done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                error = errno;
                break;
            }
            done += put;
        }
        if (error)
            break;
    }
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits.
    if (!error && ::fchmod(out, st.st_mode & 07777) != 0)
        error = errno;
    if (!error) {
        const timespec times[2] = {st.st_atim, st.st_mtim};
        if (::futimens(out, times) != 0)
            error = errno;
    }
    ::close(in);
    if (::close(out) != 0 && !error)
        error = errno; // a full disk may show only here (NFS)
    if (error)
        return fail(error, failed, message);
    // Ownership is set last. It is reached only without an error; otherwise the partial
    // destination is left for copyOrUndo to remove.
    keepOwner(native(destination), st);
    return 0;
}

int LinuxFileOperations::copyTree(const QString &source, const QString &destination, QStringList *created,
                                  QString *message)
{
    struct stat st;
    if (!exists(source, &st))
        return fail(errno, source, message);
    const QByteArray target = native(destination);
    if (S_ISLNK(st.st_mode)) {
        // readlink writes no terminating zero, so the buffer is cut to the returned length.
        QByteArray text(PATH_MAX, Qt::Uninitialized);
        const ssize_t length = ::readlink(native(source).constData(), text.data(), size_t(text.size()));
        if (length < 0)
            return fail(errno, source, message);
        text.truncate(length);
        ::unlink(target.constData()); // replaced like any file
        if (::symlink(text.constData(), target.constData()) != 0)
            return fail(errno, destination, message);
        created->append(destination);
        keepOwner(target, st);
        setTimes(target, st);
        return 0;
    }
    if (S_ISDIR(st.st_mode)) {
        struct stat existing;
        // An existing folder is merged into and left out of `created`, so an undo never deletes
        // it. An existing non-folder stops the copy.
        if (exists(destination, &existing)) {
            if (!S_ISDIR(existing.st_mode))
                return fail(ENOTDIR, destination, message);
        } else {
            // The folder is made 0700 so the copy can write into it; the source's mode is applied
            // after its entries are copied.
            if (::mkdir(target.constData(), 0700) != 0)
                return fail(errno, destination, message);
            created->append(destination);
        }
        for (const QString &name : entries(source)) {
            const int error = copyTree(source + QLatin1Char('/') + name,
                                       destination + QLatin1Char('/') + name, created, message);
            if (error)
                return error;
        }
        // Mode and times last: writing the entries changed them.
        if (::chmod(target.constData(), st.st_mode & 07777) != 0)
            return fail(errno, destination, message);
        keepOwner(target, st);
        if (const int error = setTimes(target, st))
            return fail(error, destination, message);
        return 0;
    }
    if (!S_ISREG(st.st_mode))
        return fail(EOPNOTSUPP, source, message); // devices, pipes, sockets
    struct stat existing;
    const bool replaced = exists(destination, &existing);
    if (replaced && S_ISDIR(existing.st_mode))
        return fail(EISDIR, destination, message);
    const int error = copyFile(source, destination, message);
    // Only a file that did not exist before is recorded, including a partial one left by a failed
    // copy. This way an undo never deletes a file that was there before.
    if (!replaced && (error == 0 || QFileInfo::exists(destination)))
        created->append(destination);
    return error;
}

int LinuxFileOperations::copyOrUndo(const QString &source, const QString &destination, QString *message)
{
    QStringList created;
    const int error = copyTree(source, destination, &created, message);
    if (error) {
        // Leave no half copy behind: deepest first.
        for (auto it = created.crbegin(); it != created.crend(); ++it) {
            const QByteArray path = native(*it);
            // Files and links are removed with unlink. When that fails, the entry is taken to be a
            // folder and rmdir is tried; this works once its contents are gone, because they were
            // recorded after it and so come earlier in reverse order.
            if (::unlink(path.constData()) != 0)
                ::rmdir(path.constData());
        }
    }
    return error;
}

// Removes depth-first using lstat, so a symbolic link to a folder is unlinked, not followed. It
// stops at the first entry that cannot be removed, leaving the rest in place.
int LinuxFileOperations::removeTree(const QString &path, QString *message)
{
    struct stat st;
    if (!exists(path, &st))
        return fail(errno, path, message);
    if (S_ISDIR(st.st_mode)) {
        for (const QString &name : entries(path)) {
            if (const int error = removeTree(path + QLatin1Char('/') + name, message))
                return error;
        }
        if (::rmdir(native(path).constData()) != 0)
            return fail(errno, path, message);
        return 0;
    }
    if (::unlink(native(path).constData()) != 0)
        return fail(errno, path, message);
    return 0;
}

int LinuxFileOperations::move(const QString &source, const QString &destination, QString *message)
{
    struct stat st;
    if (!exists(source, &st))
        return fail(errno, source, message);
    const QString from = QDir::cleanPath(QFileInfo(source).absoluteFilePath());
    const QString to = QDir::cleanPath(QFileInfo(destination).absoluteFilePath());
    // A folder cannot move into itself: from /a/b, the destination /a/b/c is refused, while /a/bc
    // passes thanks to the appended slash.
    if (to.startsWith(from + QLatin1Char('/')))
        return fail(EINVAL, destination, message);
    // Missing parents of the destination are created; if that fails, rename reports the error
    // instead.
    QDir().mkpath(QFileInfo(to).path());
    if (::rename(native(from).constData(), native(to).constData()) == 0)
        return 0;
    // Only EXDEV, meaning different filesystems, falls back to copying; any other rename error is
    // final.
    if (errno != EXDEV)
        return fail(errno, to, message);
    // Across filesystems: the same checks rename(2) makes, before copying anything.
    struct stat existing;
    if (exists(to, &existing)) {
        if (S_ISDIR(st.st_mode) && !S_ISDIR(existing.st_mode))
            return fail(ENOTDIR, to, message);
        if (!S_ISDIR(st.st_mode) && S_ISDIR(existing.st_mode))
            return fail(EISDIR, to, message);
        if (S_ISDIR(existing.st_mode) && !isEmptyFolder(to))
            return fail(ENOTEMPTY, to, message);
    }
    if (const int error = copyOrUndo(from, to, message))
        return error;
    // The source is removed only after the whole copy has succeeded. If that removal fails
    // partway, both the copy and part of the source remain.
    return removeTree(from, message);
}

int LinuxFileOperations::copy(const QString &source, const QString &destination, QString *message)
{
    struct stat st;
    if (!exists(source, &st))
        return fail(errno, source, message);
    const QString from = QDir::cleanPath(QFileInfo(source).absoluteFilePath());
    const QString to = QDir::cleanPath(QFileInfo(destination).absoluteFilePath());
    // Unlike move, copying onto itself is also refused, because copyFile would truncate the source
    // it is reading.
    if (to == from || to.startsWith(from + QLatin1Char('/')))
        return fail(EINVAL, destination, message);
    QDir().mkpath(QFileInfo(to).path());
    return copyOrUndo(from, to, message);
}

int LinuxFileOperations::remove(const QString &path, bool toTrash, QString *message)
{
    struct stat st;
    if (!exists(path, &st))
        return fail(errno, path, message);
    if (!toTrash)
        return removeTree(path, message);
    // Qt's trash needs an existing data folder; without one it settles for a
    // "files" folder below the current directory.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    QFile file(path);
    if (file.moveToTrash())
        return 0;
    // The trash refused (a read-only medium, no trash folder possible): the file
    // stays, the caller learns why.
    if (message)
        *message = QLatin1Char('"') + path + QStringLiteral("\": ") + file.errorString();
    // Every trash refusal is reported as EPERM; the actual reason is only in message.
    return EPERM;
}

} // namespace qv
