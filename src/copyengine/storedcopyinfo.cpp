#include "storedcopyinfo.h"

#include <QFile>

#include <sys/stat.h>

bool ReadStoredCopyInfo(const QString &path, int compress, TStoredCopyInfo *info)
{
    if (compress != 0)
        return false; // header reading follows
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    info->size = st.st_size;
    info->modTime = st.st_mtim.tv_sec;
    return true;
}
