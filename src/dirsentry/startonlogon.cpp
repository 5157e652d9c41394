/*
 * Manages the autostart entry. EntryFile gives its path and Exists checks for it. Write creates a
 * shortcut that starts this executable with "/hide /force" in its own folder, and Remove deletes
 * the entry.
 */
#include "startonlogon.h"

#include "dirsentryicons.h"
#include "foundation/system/shortcuts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

QString StartOnLogon::EntryFile()
{
    return qv::AutostartFolder() + QLatin1Char('/') + qv::DesktopFileName(QStringLiteral("Dirsentry.lnk"));
}

bool StartOnLogon::Exists()
{
    return QFileInfo::exists(EntryFile());
}

int StartOnLogon::Write(const QString &description)
{
    // A fresh account has no autostart folder yet.
    errno = 0;
    // errno is cleared first so a stale value is not returned. If mkpath fails without setting
    // errno, EACCES is returned instead of 0, which would mean success.
    if (!QDir().mkpath(qv::AutostartFolder()))
        return errno != 0 ? errno : EACCES;
    const QString program = QCoreApplication::applicationFilePath();
    return qv::CreateShortcut(qv::AutostartFolder() + QStringLiteral("/Dirsentry.lnk"), program,
                              DirsentryIcons::DesktopIcon(), QStringLiteral("/hide /force"),
                              QFileInfo(program).absolutePath(), description, 0, false);
}

bool StartOnLogon::Remove()
{
    // A missing entry counts as removed, so this returns true when there is nothing to delete.
    return !Exists() || QFile::remove(EntryFile());
}
