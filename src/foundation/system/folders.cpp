/*
 * Maps the numeric special-folder identifiers to Linux paths. folderFor() picks a candidate from
 * Qt's standard locations, the session environment or the install prefix, and GetSpecialFolder()
 * keeps it, cleaned, only when it names an existing folder. GetProgramFilesFolder() prefers the
 * Windows environment variables for kinds 2 to 5 and otherwise falls back to those special
 * folders.
 */
#include "folders.h"

#include "foundation/environment.h"
#include "systemenvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace qv {
namespace {

QString standard(QStandardPaths::StandardLocation location)
{
    return QStandardPaths::writableLocation(location);
}

// The install prefix the program runs from (bin/..).
QString installPrefix()
{
    // cleanPath folds the appended "..": with the program folder given as /opt/qv/bin/, the result
    // is /opt/qv.
    return QDir::cleanPath(ProgramFolder() + QStringLiteral(".."));
}

QString folderFor(int id)
{
    const QString dataHome = standard(QStandardPaths::GenericDataLocation);
    switch (id) {
    case sfDesktop:
    case sfDesktopDirectory:
        return SystemEnv()->desktopFolder();
    case sfPrograms:
    case sfStartMenu:
        return dataHome + QStringLiteral("/applications");
    case sfPersonal:
        return standard(QStandardPaths::DocumentsLocation);
    case sfStartup:
        return SystemEnv()->autostartFolder();
    case sfMyMusic:
        return standard(QStandardPaths::MusicLocation);
    case sfMyVideo:
        return standard(QStandardPaths::MoviesLocation);
    case sfFonts:
        return dataHome + QStringLiteral("/fonts");
    case sfTemplates:
        return QDir::homePath() + QStringLiteral("/Templates");
    case sfAppData:
        return ApplicationDataFolder();
    case sfLocalAppData:
        return dataHome;
    case sfCommonAppData: {
        const QStringList dirs = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
        // The first GenericConfigLocation entry is the user's writable one, so the second is taken
        // as the system-wide folder. With fewer entries, the XDG default /etc/xdg is used.
        return dirs.size() > 1 ? dirs.at(1) : QStringLiteral("/etc/xdg");
    }
    case sfWindows:
        return GetWindowsFolder();
    case sfSystem:
        return QStringLiteral("/usr/bin");
    case sfProgramFiles:
        return installPrefix();
    case sfMyPictures:
        return standard(QStandardPaths::PicturesLocation);
    case sfProfile:
        return QDir::homePath();
    case sfProgramFilesCommon:
        return installPrefix() + QStringLiteral("/share");
    default:
        return QString(); // favorites and the rest have no folder here
    }
}

} // namespace

QString GetSpecialFolder(int id)
{
    const QString folder = folderFor(id);
    // Unmapped identifiers and folders that are missing or not directories both give an empty
    // text, so callers cannot tell the two apart.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? QDir::cleanPath(folder) : QString();
}

QString GetProgramFilesFolder(int kind)
{
    const char *variable = nullptr;
    switch (kind) {
    case 2:
        variable = "ProgramFiles(x86)";
        break;
    case 3:
        variable = "CommonProgramFiles(x86)";
        break;
    case 4:
        variable = "ProgramW6432";
        break;
    case 5:
        variable = "CommonProgramW6432";
        break;
    default:
        break;
    }
    if (variable) {
        // An empty variable counts as unset and falls through to the special folders.
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return value;
    }
    // Kinds 1, 3 and 5 mean common files. So kind 3 with its variable unset gives <prefix>/share,
    // while kind 2 unset gives the prefix itself.
    const bool common = kind == 1 || kind == 3 || kind == 5;
    return GetSpecialFolder(common ? sfProgramFilesCommon : sfProgramFiles);
}

QString GetWindowsFolder()
{
    return QStringLiteral("/usr");
}

} // namespace qv
