/*
 * Reads and writes Quillbox's [Config] section through TUnicodeIniFile. Read starts from a
 * default-constructed struct, so each missing key keeps its default. Write puts every field back
 * in a fixed order.
 */
#include "quillboxsettings.h"

#include "foundation/translate.h"
#include "foundation/unicodeinifile.h"
#include "foundation/writefilestreamerror.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString kConfig = QStringLiteral("Config");
}

QString QuillboxSettings::DefaultExcludedFiles()
{
    // Comma-separated file names; the member initializer and Read for an absent key use the same
    // default.
    return QStringLiteral("parent.lock,global-messages-db.sqlite");
}

QString QuillboxSettings::DefaultExcludedTypes()
{
    // Comma-separated extensions in capitals, without dots.
    return QStringLiteral("SQLITE-SHM,SQLITE-WAL,LZ4,BAK,LOCK");
}

QuillboxSettings QuillboxSettings::Read(const QString &iniName)
{
    QuillboxSettings s;
    const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(iniName);
    // Top and Left fall back to the struct's own values, 100 each.
    s.Top = ini.ReadInteger(kConfig, QStringLiteral("Top"), s.Top);
    s.Left = ini.ReadInteger(kConfig, QStringLiteral("Left"), s.Left);
    s.BackupDirectory = ini.ReadString(kConfig, QStringLiteral("BackupDirectory"), QString());
    s.MailProfile = ini.ReadString(kConfig, QStringLiteral("MailProfile"), QString());
    // Calendar backup stays on unless the file turns it off.
    s.BackupCalendar = ini.ReadBool(kConfig, QStringLiteral("BackupCalendar"), true);
    s.WaitTime = ini.ReadInteger(kConfig, QStringLiteral("WaitTime"), 5);
    // 1 is the /prompt: number for closing the status window automatically.
    s.StatusWindow = ini.ReadInteger(kConfig, QStringLiteral("StatusWindow"), 1);
    s.ExcludedFiles = ini.ReadString(kConfig, QStringLiteral("ExcludedFiles"), DefaultExcludedFiles());
    s.ExcludedTypes = ini.ReadString(kConfig, QStringLiteral("ExcludedTypes"), DefaultExcludedTypes());
    return s;
}

bool QuillboxSettings::Write(const QString &iniName, QString *error) const
{
    try {
        // A settings file named with /ini: may lie in a folder that does not exist yet.
        QDir().mkpath(QFileInfo(iniName).absolutePath());
        TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(iniName, false);
        ini.WriteProgramInfo();
        ini.WriteInteger(kConfig, QStringLiteral("Top"), Top);
        ini.WriteInteger(kConfig, QStringLiteral("Left"), Left);
        ini.WriteString(kConfig, QStringLiteral("BackupDirectory"), BackupDirectory);
        ini.WriteString(kConfig, QStringLiteral("MailProfile"), MailProfile);
        ini.WriteBool(kConfig, QStringLiteral("BackupCalendar"), BackupCalendar);
        ini.WriteInteger(kConfig, QStringLiteral("WaitTime"), WaitTime);
        ini.WriteInteger(kConfig, QStringLiteral("StatusWindow"), StatusWindow);
        ini.WriteString(kConfig, QStringLiteral("ExcludedFiles"), ExcludedFiles);
        ini.WriteString(kConfig, QStringLiteral("ExcludedTypes"), ExcludedTypes);
        ini.Save();
        return true;
    } catch (const EFileStreamError &e) {
        if (error)
            *error = e.Message();
        return false;
    }
}
