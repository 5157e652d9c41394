#pragma once

#include <QString>
#include <QStringList>

// Desktop shortcuts as freedesktop .desktop files. Results are 0 or an errno value
// (2 when a shortcut to read does not exist).
namespace qv {

// The .desktop file that stands for a shortcut file name ("Backup.lnk" ->
// "Backup.desktop"; a name without that suffix gets it appended).
QString DesktopFileName(const QString &linkFile);

// Writes the shortcut: Exec = target + arguments (split at blanks, double quotes
// group), Path = workDir, Comment = description, Icon from iconFile (an image
// path, or else its base name as icon name; the index is meaningless here).
// The file is made executable and, where the desktop allows, marked trusted.
int CreateShortcut(const QString &linkFile, const QString &target, const QString &iconFile,
                   const QString &arguments, const QString &workDir, const QString &description,
                   int iconIndex, bool runAsAdmin);
// The target itself serves as icon.
int CreateShortcut(const QString &linkFile, const QString &target, const QString &arguments,
                   const QString &workDir, const QString &description, bool runAsAdmin = false);

int ReadShortcut(const QString &linkFile, QString &target, QString &arguments, QString &workDir,
                 QString &description, bool &runAsAdmin);

void NotifyDesktopChanged();
QString DesktopFolder();
QString AutostartFolder();

// Command-line words joined so that QProcess::splitCommand gives them back.
QString JoinArguments(const QStringList &words);

} // namespace qv
