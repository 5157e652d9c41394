#pragma once

#include <QString>

// The user's standard folders and taking over settings files from older places.
namespace qv {

struct DefaultFolders {
    QString AppPath;  // the suite's settings folder, ~/.config/Quorvane6/ (not created here)
    QString UserPath; // the documents folder with trailing "/" (empty when unknown)
    QString ProgPath; // the install prefix the program runs from, with trailing "/"
};
DefaultFolders GetDefaultFolders();

// The suite's settings folder, with a trailing "/": the IniPath of the user's registry file
// (a relative path lies below the application-data folder), else ~/.config/Quorvane6/. Not created.
QString SuiteSettingsFolder();

// Application-data folder + "/" + Subfolder, created with its parents when `Create`; the program
// folder when there is no application-data folder or creating fails.
QString GetAppDataSubfolder(const QString &Subfolder, bool Create);

// Takes a settings file over from the suite folder (~/.config/Quorvane6/ + its name) when it does
// not exist yet. True when `FileName` is that very file, or the other file existed and was copied
// (a failed copy is ignored: the program then starts with defaults).
bool CopyFromSuiteFolder(const QString &FileName);
// Takes `FileName` over from `Folder` + "Quorvane5/" when it does not exist yet.
void CopyFromPreviousVersion(const QString &Folder, const QString &FileName);

} // namespace qv
