/*
 * Lists one directory with readdir, skipping "." and "..", and appends each name with a directory
 * flag to entries without clearing it first. When the file system gives no type, fstatat without
 * following links decides.
 */
#include "dirlister.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

bool ListDirectory(const QByteArray &path, QList<DirListEntry> *entries)
{
    DIR *dir = ::opendir(path.constData());
    if (!dir)
        return false;
    while (const dirent *e = ::readdir(dir)) {
        const char *n = e->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        bool isDir = e->d_type == DT_DIR;
        if (e->d_type == DT_UNKNOWN) {
            struct stat st;
            isDir = ::fstatat(::dirfd(dir), n, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        entries->append(DirListEntry{QByteArray(n), isDir});
    }
    ::closedir(dir);
    return true;
}
