/*
 * Writes a restore task file. The file is first made private, then loaded without clearing;
 * [Global] is erased, the program name and version are stamped, and the [Restore] keys are written
 * in RsjKeys order. Each key takes the task's value where RestoreTask holds one and its default
 * otherwise. One Save at the end commits everything, and a write-stream error becomes the message
 * in `error` and a false result.
 */
#include "restoretask.h"

#include "foundation/unicodeinifile.h"
#include "foundation/versioninfo.h"
#include "foundation/writefilestreamerror.h"
#include "taskfileaccess.h"
#include "taskkeys.h"

namespace K = RsjKeys;

namespace {

void put(TUnicodeIniFile &ini, const TaskKey &key, int value)
{
    ini.WriteInteger(key.Section(), key.Name(), value);
}

void put(TUnicodeIniFile &ini, const TaskKey &key, const QString &value)
{
    ini.WriteString(key.Section(), key.Name(), value);
}

void putDefault(TUnicodeIniFile &ini, const TaskKey &key)
{
    // Chooses the writer by the default's type: Timespan's 2 goes out as an integer, BakPrefix's
    // "~" as a string.
    if (key.defaultValue.typeId() == QMetaType::QString)
        put(ini, key, key.defaultValue.toString());
    else
        put(ini, key, key.defaultValue.toInt());
}

} // namespace

bool WriteRestoreTask(const QString &fileName, const RestoreTask &task, QString *error)
{
    if (!PrepareTaskFile(fileName, error))
        return false;
    try {
        // false keeps the loaded content, so the keys written here are replaced while other
        // sections stay.
        TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(fileName, false);
        ini.EraseSection(BujKeys::Global);
        ini.WriteProgramInfo(QStringLiteral("Program"), QStringLiteral("Quorvane"));
        ini.WriteProgramInfo(QStringLiteral("Version"), QString::fromUtf8(qvVersionRecord.version));
        put(ini, K::Source, task.source);
        put(ini, K::DestDir, task.destDir);
        putDefault(ini, K::Origin);
        putDefault(ini, K::Overwrite);
        putDefault(ini, K::RestoreMode);
        // The flag is stored as 1 or 0.
        put(ini, K::ClearDest, task.clearDest ? 1 : 0);
        put(ini, K::LogFile, task.logFile);
        put(ini, K::LogName, task.logName);
        for (const TaskKey *key :
             {&K::CreationTime, &K::CopyPermissions, &K::AllowJunctions, &K::CopySummary, &K::EmptyDirs})
            putDefault(ini, *key);
        put(ini, K::UnCompress, task.unCompress);
        for (const TaskKey *key : {&K::NoDecrypt, &K::Password, &K::SecurityCopies, &K::BakSecMode,
                                   &K::BakDirs, &K::BakFiles, &K::BakPrefix, &K::BakSuffix, &K::SyncSecMode,
                                   &K::SyncDirs, &K::SyncFiles, &K::SyncPrefix, &K::SyncSuffix})
            putDefault(ini, *key);
        ini.DeleteKey(K::DirPrefix.Section(), K::DirPrefix.Name());
        put(ini, K::DriveId, task.driveId);
        for (const TaskKey *key : {&K::Timespan, &K::IgnoreDst, &K::FtpBackup})
            putDefault(ini, *key);
        // Save runs only when no earlier write threw.
        ini.Save();
    } catch (const EWriteFileStreamError &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}
