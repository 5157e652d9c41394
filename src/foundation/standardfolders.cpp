/*
 * Works out the suite's folders from the application-data folder, the documents location and the
 * program folder, and copies settings files into place from older locations. suiteFolder() serves
 * both GetDefaultFolders() and CopyFromSuiteFolder(). SuiteSettingsFolder() instead falls back to
 * ~/.config when there is no application-data folder, and it prefers the folder that
 * GetSuiteSettingsFolder() gives.
 */
#include "standardfolders.h"

#include "environment.h"
#include "pathutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace qv {
namespace {

const QString kSuiteFolder = QStringLiteral("Quorvane6/");

QString suiteFolder()
{
    const QString appData = ApplicationDataFolder();
    // Empty when the application-data folder is unknown; CopyFromSuiteFolder() then returns false.
    return appData.isEmpty() ? QString() : AddSeparator(appData) + kSuiteFolder;
}

} // namespace

DefaultFolders GetDefaultFolders()
{
    DefaultFolders folders;
    folders.AppPath = suiteFolder();
    // QStandardPaths reads user-dirs.dirs, so a localized documents folder is found.
    folders.UserPath = AddSeparator(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // With a program folder of "/usr/bin/", this cleans "/usr/bin/.." to "/usr" and adds the
    // separator, giving "/usr/".
    folders.ProgPath = AddSeparator(QDir::cleanPath(ProgramFolder() + QStringLiteral("..")));
    return folders;
}

QString SuiteSettingsFolder()
{
    QString appData = ApplicationDataFolder();
    if (appData.isEmpty())
        appData = QDir::homePath() + QStringLiteral("/.config");
    const QString appPath = AddSeparator(appData) + kSuiteFolder;
    QString folder = GetSuiteSettingsFolder(appPath);
    if (folder.isEmpty())
        return appPath;
    if (!IsAbsolutePath(folder))
        folder = AddSeparator(appData) + folder;
    return AddSeparator(folder);
}

QString GetAppDataSubfolder(const QString &Subfolder, bool Create)
{
    const QString appData = ApplicationDataFolder();
    if (appData.isEmpty())
        return ProgramFolder();
    const QString folder = AddSeparator(appData) + Subfolder;
    // mkpath() also succeeds when the folder already exists; on failure the program folder is
    // returned.
    if (Create && !QDir().mkpath(folder))
        return ProgramFolder();
    return folder;
}

bool CopyFromSuiteFolder(const QString &FileName)
{
    const QString folder = suiteFolder();
    if (folder.isEmpty())
        return false;
    const QString other = folder + QFileInfo(FileName).fileName();
    // Comparing cleaned absolute paths means the suite file, however it is spelled, is recognized
    // and never copied onto itself.
    if (QDir::cleanPath(QFileInfo(other).absoluteFilePath()) ==
        QDir::cleanPath(QFileInfo(FileName).absoluteFilePath()))
        return true;
    // An existing target is never overwritten, and a missing source gives false.
    if (QFileInfo::exists(FileName) || !QFileInfo::exists(other))
        return false;
    QFile::copy(other, FileName);
    // True even when the copy failed, because the copy's result is ignored.
    return true;
}

void CopyFromPreviousVersion(const QString &Folder, const QString &FileName)
{
    const QString previous =
        AddSeparator(Folder) + QStringLiteral("Quorvane5/") + QFileInfo(FileName).fileName();
    // Copies only when the target is missing and the old file exists.
    if (!QFileInfo::exists(FileName) && QFileInfo::exists(previous))
        QFile::copy(previous, FileName);
}

} // namespace qv
