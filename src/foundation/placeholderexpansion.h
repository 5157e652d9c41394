#pragma once

#include <QString>

namespace qv {

// What placeholders stand for besides the date and time: names and folders.
// Folder values carry no trailing separator.
struct PlaceholderValues {
    QString userName;
    QString computerName;
    QString documents;          // %perspath%
    QString appData;            // %apppath%, %appdata%: $XDG_CONFIG_HOME
    QString localAppData;       // %localappdata%: $XDG_DATA_HOME
    QString profile;            // %profile%, %userprofile%: $HOME
    QString desktop;            // %desktop%
    QString favorites;          // %favorites%: no such folder here, empty
    QString programFiles;       // %progfiles%: the install prefix's lib folder
    QString commonProgramFiles; // the install prefix's share folder
    QString programFolder;      // %progpath%: folder of the running program
    QString allUsersProfile;    // %allusersprofile%, %programdata%
    QString publicFolder;       // %public%
    // Environment overrides as on other systems; empty = use the folders above.
    QString programFilesX64, commonProgramFilesX64, programFilesX86, commonProgramFilesX86;
};

// The values of the running system (XDG folders, login name, host name).
PlaceholderValues SystemPlaceholderValues();

// Expands the date and time placeholders from qv::Now(); the alternating ones
// ("%d#7%", "%w#4%", "%m#3%", "%v#12%") only when `count` > 0, `count` being the
// running backup number for the alternating versions. Case is ignored.
QString ExpandDatePlaceholders(const QString &text, int count);
QString ExpandDatePlaceholders(const QString &text, int count, const PlaceholderValues &values);

// Expands the folder and name placeholders; "%user%" and "%computer%" are removed.
QString ExpandPathPlaceholders(const QString &text);
QString ExpandPathPlaceholders(const QString &text, const PlaceholderValues &values);

// The leading folders of `path` before the first one that contains "%", each
// followed by "/" ("/backup/%date%/mail" -> "/backup/"); without "%" unchanged.
QString PathBeforePlaceholders(const QString &path);

} // namespace qv
