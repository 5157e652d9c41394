/*
 * Gets a task file ready for a private save. An existing file loses its group and other permission
 * bits. Otherwise the missing folders are made with mode 0700 and the file is created empty with
 * 0600. Any failure becomes one message holding the file name and the system's reason.
 */
#include "taskfileaccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString failure(const QString &name, int err)
{
    return QStringLiteral("%1: %2").arg(name, QString::fromLocal8Bit(strerror(err)));
}

// Creates `folder` with its missing parents; every folder created here is private.
bool makeFolder(const QString &folder, int *error)
{
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    QStringList missing;
    QString cur = clean;
    // Walks up to an existing folder or the root, prepending, so folders are made top-down: with
    // only "/a" present, "/a/b/c" yields "/a/b", "/a/b/c".
    while (!cur.isEmpty() && !QFileInfo(cur).exists()) {
        missing.prepend(cur);
        const QString parent = QFileInfo(cur).path();
        if (parent == cur)
            break;
        cur = parent;
    }
    for (const QString &dir : missing) {
        if (::mkdir(QFile::encodeName(dir).constData(), 0700) != 0 && errno != EEXIST) {
            *error = errno;
            return false;
        }
    }
    if (!QFileInfo(clean).isDir()) {
        *error = ENOTDIR;
        return false;
    }
    return true;
}

} // namespace

bool PrepareTaskFile(const QString &fileName, QString *error)
{
    QString message;
    const QByteArray name = QFile::encodeName(fileName);
    struct stat st {};
    if (::stat(name.constData(), &st) == 0) {
        // Keeps only the owner bits, e.g. 0644 becomes 0600.
        if ((st.st_mode & 077) != 0 && ::chmod(name.constData(), st.st_mode & 0700) != 0)
            message = failure(fileName, errno);
    } else if (int err = 0; !makeFolder(QFileInfo(fileName).absolutePath(), &err)) {
        message = failure(fileName, err);
    } else {
        // O_EXCL with EEXIST tolerated accepts a file that appeared in between.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
        else if (errno != EEXIST)
            message = failure(fileName, errno);
    }
    if (message.isEmpty())
        return true;
    if (error)
        *error = message;
    return false;
}
