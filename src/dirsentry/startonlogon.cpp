#include "startonlogon.h"

#if __has_include("foundation/system/shortcuts.h")
#include "foundation/system/shortcuts.h"
#define QV_HAVE_SHORTCUTS 1
#endif

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#ifdef QV_HAVE_SHORTCUTS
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
    const QString program = QCoreApplication::applicationFilePath();
    return qv::CreateShortcut(qv::AutostartFolder() + QStringLiteral("/Dirsentry.lnk"), program,
                              QStringLiteral("/hide /force"), QFileInfo(program).absolutePath(), description);
}

bool StartOnLogon::Remove()
{
    return !Exists() || QFile::remove(EntryFile());
}
#else
QString StartOnLogon::EntryFile() { return QString(); }
bool StartOnLogon::Exists() { return false; }
int StartOnLogon::Write(const QString &) { return ENOSYS; }
bool StartOnLogon::Remove() { return true; }
#endif
