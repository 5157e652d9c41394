#include "shellfileops.h"

#include "fileoperations.h"

namespace qv {

// `quiet` asks the Windows shell not to show progress; ours never does.
int ShellMove(const QString &source, const QString &destination, bool, QString *message)
{
    return FileOps()->move(source, destination, message);
}

int ShellCopy(const QString &source, const QString &destination, bool, QString *message)
{
    return FileOps()->copy(source, destination, message);
}

int ShellDelete(const QString &path, bool allowUndo, bool, QString *message)
{
    return FileOps()->remove(path, allowUndo, message);
}

} // namespace qv
