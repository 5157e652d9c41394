/*
 * Serializes a BackupTask into the suite's task file format. WriteBackupTask prepares the file and
 * writes the [Global] keys in a fixed order. It then lets an optional callback add sections,
 * writes [DirFilter] and one [DirNNN] section per source, and saves. The put helpers only route a
 * TaskKey's name to the ini writer, and putDefault fills keys that have no BackupTask field with
 * the key's declared default. An EWriteFileStreamError during writing becomes a false result and
 * an error text.
 */
#include "backuptask.h"

#include "foundation/unicodeinifile.h"
#include "foundation/versioninfo.h"
#include "foundation/writefilestreamerror.h"
#include "taskfileaccess.h"
#include "taskkeys.h"

namespace K = BujKeys;

namespace {

void put(TUnicodeIniFile &ini, const QString &section, const TaskKey &key, int value)
{
    ini.WriteInteger(section, key.Name(), value);
}

void put(TUnicodeIniFile &ini, const QString &section, const TaskKey &key, const QString &value)
{
    ini.WriteString(section, key.Name(), value);
}

// The key's value for a new task, for the keys this writer always sets to their default.
void putDefault(TUnicodeIniFile &ini, const TaskKey &key)
{
    // Uses the key's own section rather than one given by the caller, and stores the default as an
    // integer.
    ini.WriteInteger(key.Section(), key.Name(), key.defaultValue.toInt());
}

} // namespace

// The extensions are lower-case, have no dots, are separated by commas and are in alphabetical
// order.
QString BackupTask::DefaultNoCompTypes()
{
    return QStringLiteral("7z,ace,arc,arj,bz2,cab,docx,epub,gif,gz,gze,jpeg,jpg,lha,lzh,mp3,mp4,mpg,odg,odp,"
                          "ods,odt,otp,ots,ott,pdf,png,pptx,rar,webm,webp,xlsm,xlsx,xpi,zip,zipx");
}

bool WriteBackupTask(const QString &fileName, const BackupTask &task, QString *error,
                     const std::function<void(TMemIniFile &)> &beforeDirFilter)
{
    // On failure the function returns before any ini content is created.
    if (!PrepareTaskFile(fileName, error))
        return false;
    try {
        TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(fileName, false);
        ini.WriteProgramInfo(QStringLiteral("Program"), QStringLiteral("Quorvane"));
        ini.WriteProgramInfo(QStringLiteral("Version"), QString::fromUtf8(qvVersionRecord.version));
        const QString g = K::Global;
        // This writer never enables FTP backup; the key is always 0.
        put(ini, g, K::FtpBackup, 0);
        put(ini, g, K::Destination, task.destination);
        put(ini, g, K::Note, task.note);
        put(ini, g, K::DriveId, task.driveId);
        put(ini, g, K::SendMail, task.sendMail);
        putDefault(ini, K::DeleteFile);
        putDefault(ini, K::DeleteDirs);
        put(ini, g, K::Verify, task.verify ? 1 : 0);
        putDefault(ini, K::UseVss);
        put(ini, g, K::Compress, task.compress ? 1 : 0);
        put(ini, g, K::CompressAsZip, task.compressAsZip ? 1 : 0);
        put(ini, g, K::NoCompTypes, task.noCompTypes);
        put(ini, g, K::Encrypt, task.encrypt);
        put(ini, g, K::FixPassword, task.fixPassword ? 1 : 0);
        put(ini, g, K::Password, task.password);
        put(ini, g, K::LogFile, task.logFile);
        put(ini, g, K::LogName, task.logName);
        // Keys without a BackupTask field are written with their defaults, keeping the suite's key
        // order.
        for (const TaskKey *key : {&K::Timespan, &K::IgnoreDst, &K::AllowJunctions, &K::FollowJunctions,
                                   &K::ScanDirectories, &K::NoWriteCache, &K::TimestampFile, &K::SkipUnavailDir})
            putDefault(ini, *key);
        put(ini, g, K::DestMode, task.destMode);
        put(ini, g, K::SyncMode, task.syncMode);
        put(ini, g, K::UseRecycler, task.useRecycler ? 1 : 0);
        for (const TaskKey *key : {&K::CopySummary, &K::CopyPermissions, &K::CreationTime, &K::EmptyDirs,
                                   &K::ClearDest, &K::ArchBit, &K::UseArch, &K::OnlyArch})
            putDefault(ini, *key);
        // The hook runs after every [Global] key except DirCount, which follows [DirFilter].
        if (beforeDirFilter)
            beforeDirFilter(ini);

        // Masks are written by index, then MaskCount with their number, so an empty list still
        // writes MaskCount 0.
        for (int i = 0; i < task.dirFilterMasks.size(); ++i)
            ini.WriteString(K::DirFilter, K::MaskKey(i), task.dirFilterMasks.at(i));
        put(ini, K::DirFilter, K::MaskCount, int(task.dirFilterMasks.size()));
        // Written after [DirFilter] so that a new file has its sections in the usual order.
        put(ini, g, K::DirCount, int(task.sources.size()));

        for (int i = 0; i < task.sources.size(); ++i) {
            const BackupTaskSource &s = task.sources.at(i);
            const QString d = K::DirSection(i);
            put(ini, d, K::Enabled, s.enabled ? 1 : 0);
            put(ini, d, K::Source, s.source);
            put(ini, d, K::Volume, s.volume);
            put(ini, d, K::Regular, s.regular ? 1 : 0);
            put(ini, d, K::FilterMode, s.filterMode);
            // A filtering mode always has its (possibly empty) filter beside it.
            if (!s.filter.isEmpty() || s.filterMode != 0)
                put(ini, d, K::Filter, s.filter);
            // The extended filter, attribute and sync settings have no task field and are set to
            // fixed values on every write.
            put(ini, d, K::ExtRegular, 0);
            put(ini, d, K::ExtFilterMode, 0);
            put(ini, d, K::ExtFilter, K::ExtFilter.defaultValue.toString());
            put(ini, d, K::Attributes, 0);
            put(ini, d, K::SyncCount, 0);
            put(ini, d, K::BackupMode, s.backupMode);
            // Only the list that matches backupMode is written: mode 0 stores Include from
            // s.include, and any other mode stores Exclude from s.exclude.
            put(ini, d, s.backupMode == 0 ? K::Include : K::Exclude, s.backupMode == 0 ? s.include : s.exclude);
            put(ini, d, K::DirFilterMasks, s.dirFilter);
            put(ini, d, K::IncludeDirs, s.includeDirs ? 1 : 0);
            // SubCount is written before the individual SubDirKey entries.
            put(ini, d, K::SubCount, int(s.subDirs.size()));
            for (int j = 0; j < s.subDirs.size(); ++j)
                ini.WriteString(d, K::SubDirKey(j), s.subDirs.at(j));
        }
        // This call is inside the try block, so a write error thrown here is reported through
        // error like the earlier ones.
        ini.Save();
    } catch (const EWriteFileStreamError &e) {
        // error is optional; when it is null, the failure shows only in the false result.
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}
