#include "startonlogon.h"

#include "foundation/system/shortcuts.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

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
