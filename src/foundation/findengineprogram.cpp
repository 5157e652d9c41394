/*
 * Locates the engine executable by trying the program folder, then the installation's registry
 * entry, then the search path, in that order. It returns the first regular executable file found.
 * The first two results are cleaned of "." and ".." parts.
 */
#include "findengineprogram.h"

#include "foundation/registrysettings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

bool isProgram(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

QString EngineProgramName()
{
    return QStringLiteral("quorvane");
}

QString FindEngineProgram(const QString &programFolder, const QStringList &searchPath)
{
    if (!programFolder.isEmpty()) {
        const QString beside = QDir(programFolder).absoluteFilePath(EngineProgramName());
        if (isProgram(beside))
            return QDir::cleanPath(beside);
    }
    const QString installed = qv::ReadMachineRegistryString(QStringLiteral("Software\\Quorvane6"),
                                                            QStringLiteral("Program"), QString());
    // A stored path counts only when it is absolute, so a relative entry cannot resolve against
    // the current directory.
    if (!installed.isEmpty() && QFileInfo(installed).isAbsolute() && isProgram(installed))
        return QDir::cleanPath(installed);
    // Empty or relative entries of the search path ("PATH=/usr/bin:" or ".") would name the
    // current directory again; only absolute folders count.
    QStringList folders = searchPath;
    if (folders.isEmpty())
        folders = qEnvironmentVariable("PATH").split(QLatin1Char(':'));
    QStringList absolute;
    for (const QString &folder : std::as_const(folders))
        if (QDir::isAbsolutePath(folder))
            absolute.append(folder);
    if (absolute.isEmpty())
        return {};
    // Given an explicit folder list, findExecutable searches only those folders, never the system
    // path; the result is empty when none holds the program.
    return QStandardPaths::findExecutable(EngineProgramName(), absolute);
}
