#pragma once

#include <QString>

// Special folders by the numeric identifiers the programs use, mapped to the
// XDG folders of the user; empty when the folder does not exist.
namespace qv {

enum TSpecialFolder {
    sfDesktop = 0,
    sfPrograms = 2,
    sfPersonal = 5, // documents
    sfFavorites = 6,
    sfStartup = 7,
    sfStartMenu = 11,
    sfMyMusic = 13,
    sfMyVideo = 14,
    sfDesktopDirectory = 16,
    sfFonts = 20,
    sfTemplates = 21,
    sfAppData = 26,
    sfLocalAppData = 28,
    sfCommonAppData = 35,
    sfWindows = 36,
    sfSystem = 37,
    sfProgramFiles = 38,
    sfMyPictures = 39,
    sfProfile = 40,
    sfProgramFilesCommon = 43,
};

QString GetSpecialFolder(int id);
// Kinds 2-5 read the environment variables of Windows' 32-/64-bit folders (set
// only by whoever wants to point them somewhere); else kind 1 gives the common
// files folder and every other kind the program files folder.
QString GetProgramFilesFolder(int kind);
// The folder of the system's own programs and data: /usr.
QString GetWindowsFolder();

} // namespace qv
