/*
 * Maps the window's per-profile backup options to and from the engine's task files. LoadTask reads
 * a ".buj" into a TQuillboxTask and clamps out-of-range values. SaveTask runs TaskProblem first
 * and only then builds a BackupTask with two sources, handing it to WriteBackupTask along with a
 * callback that writes the mail section. SaveRestoreTask builds a RestoreTask the same way.
 * WriteProfileRecord leaves bu-profiles.ini in the backup folder, where the restore flow later
 * compares the recorded profile path. Every writer reports failure through an optional error
 * string, and savingFailed supplies the shared first line.
 */
#include "quillboxtask.h"

#include "foundation/pathutils.h"
#include "foundation/translate.h"
#include "foundation/unicodeinifile.h"
#include "foundation/writefilestreamerror.h"
#include "mail/storedpassword.h"
#include "tasks/backuptask.h"
#include "tasks/restoretask.h"
#include "tasks/taskkeys.h"

#include <QFileInfo>

namespace K = BujKeys;

namespace {

// One section name serves both ReadMailData and the WriteMailData callback, so LoadTask finds what
// SaveTask wrote.
const QString MailSection = QStringLiteral("Mail");

// An empty reason leaves only the first line, so callers may pass whatever the writer reported.
QString savingFailed(const QString &fileName, const QString &reason)
{
    QString text = QString(_("Error saving task \"%1\"!")).arg(fileName);
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    return text;
}

// Both helpers take section and key name from one TaskKey, so a key cannot be read from a
// different section than it names.
QString readString(const TMemIniFile &ini, const TaskKey &key, const QString &def)
{
    return ini.ReadString(key.Section(), key.Name(), def);
}

int readInt(const TMemIniFile &ini, const TaskKey &key, int def)
{
    return ini.ReadInteger(key.Section(), key.Name(), def);
}

} // namespace

QString DefaultExcludedDirs()
{
    return QStringLiteral("*cache*,log*,crash*,calendar-data,backup,datareporting");
}

// Example: with excludedDirs "tmp,old" the result is the six defaults followed by ",tmp,old".
// SaveTask splits it at commas, so a single mask cannot hold a comma.
QString TaskMaskList(const QString &excludedDirs)
{
    QString list = DefaultExcludedDirs();
    if (!excludedDirs.isEmpty())
        list += QLatin1Char(',') + excludedDirs;
    return list;
}

QString DefaultDriveId(const QString &languageCode)
{
    return languageCode == QLatin1String("de") ? QStringLiteral("Lw?") : QStringLiteral("Drv?");
}

QString TaskFileName(const QString &jobDir, const QString &profileKey)
{
    // jobDir is prepended as it is, so it must already end with a separator.
    QString name = profileKey;
    // Each forbidden character is replaced one for one, so the name keeps its length; "a:b"
    // becomes "tb-a_b.buj".
    for (QChar &c : name) {
        if (c.unicode() < 32 || QStringLiteral("\"*/:<>?\\|").contains(c))
            c = QLatin1Char('_');
    }
    return jobDir + QStringLiteral("tb-") + name + QStringLiteral(".buj");
}

QString RestoreTaskName(const QString &backupTask)
{
    return qv::ChangeExt(backupTask, QStringLiteral("rsj"));
}

bool LoadTask(const QString &fileName, TQuillboxTask &task)
{
    // A missing file returns false before anything is assigned, so the caller's defaults stay in
    // task.
    if (!QFileInfo(fileName).isFile())
        return false;
    const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(fileName);
    // Each '#' is read back as a double quote; the default note SaveTask writes is wrapped in '#',
    // so it comes back in quotes.
    task.TaskNote = readString(ini, K::Note, QString()).replace(QLatin1Char('#'), QLatin1Char('"'));
    // The fallback is the value already in task, so a caller's language-dependent drive id
    // survives a task without the key.
    task.DriveId = readString(ini, K::DriveId, task.DriveId);
    task.BackupCount = readInt(ini, K::BackupCount, 1);
    // Compression is on unless the key holds 0; an absent key reads as 1.
    task.NoCompression = readInt(ini, K::Compress, 1) == 0;

    task.MailData.Clear();
    ReadMailData(ini, MailSection, task.MailData);
    // Only mmAlways and mmError are kept. Any other stored number, and any mode without an SMTP
    // server or recipients, becomes mmNone.
    const int sendMail = readInt(ini, K::SendMail, mmNone);
    task.MailMode = (sendMail == mmAlways || sendMail == mmError) ? TMailMode(sendMail) : mmNone;
    if (task.MailData.SMTP.isEmpty() || task.MailData.Recipients.isEmpty())
        task.MailMode = mmNone;

    task.CryptMode = readInt(ini, K::Encrypt, 0);
    task.EncryptFiles = task.CryptMode > 0;
    // A fixed password only counts while encryption is on; the password itself is decoded whatever
    // the mode.
    task.FixedPassword = task.EncryptFiles && readInt(ini, K::FixPassword, 0) != 0;
    task.CryptPwd = DecodeStoredPassword(readString(ini, K::Password, QString()));

    // The file stores the log option one-based: 1 becomes index 0, and any value outside
    // 1..kLogOptionCount falls back to 0.
    task.LogIndex = readInt(ini, K::LogFile, 1) - 1;
    if (task.LogIndex < 0 || task.LogIndex >= kLogOptionCount)
        task.LogIndex = 0;
    // Any non-zero sync value becomes 1, and the recycler setting only holds while syncing.
    task.SyncMode = readInt(ini, K::SyncMode, 0) != 0 ? 1 : 0;
    task.UseRecycler = task.SyncMode != 0 && readInt(ini, K::UseRecycler, 0) != 0;
    return true;
}

QString TaskProblem(const TQuillboxTask &task)
{
    // The checks run in this order, and only the first problem found is returned.
    if (task.EncryptFiles && task.FixedPassword && task.CryptPwd.isEmpty())
        return _("The fixed encryption password must not be empty.");
    QString problem = StoredPasswordProblem(task.CryptPwd);
    if (!problem.isEmpty())
        return QString(_("The encryption password cannot be stored: %1")).arg(problem);
    problem = MailDataProblem(task.MailData);
    if (!problem.isEmpty())
        return QString(_("A mail password cannot be stored: %1")).arg(problem);
    return QString();
}

bool SaveTask(const QString &fileName, TQuillboxTask &task, const TTaskRunOptions &run, QString *error)
{
    // Validation comes before anything is touched, so a rejected task neither gets its default
    // note nor a file.
    const QString problem = TaskProblem(task);
    if (!problem.isEmpty()) {
        if (error)
            *error = savingFailed(fileName, problem);
        return false;
    }
    // The default note is stored back into task, so the caller sees what was written.
    if (task.TaskNote.isEmpty())
        task.TaskNote = QLatin1Char('#') + _("Thunderbird mail backup") + QLatin1Char('#');

    BackupTask t;
    // An automatic run with its own directory overrides the entered one for this file only;
    // task.DestDir is not changed.
    t.destination = run.Automatic && !run.BuDir.isEmpty() ? run.BuDir : task.DestDir;
    t.note = task.TaskNote;
    t.driveId = task.DriveId;
    t.sendMail = task.MailMode;
    t.compress = !task.NoCompression;
    t.compressAsZip = true;
    t.noCompTypes = BackupTask::DefaultNoCompTypes();
    t.encrypt = task.EncryptFiles ? task.CryptMode : 0;
    t.fixPassword = task.FixedPassword;
    t.password = EncodeStoredPassword(task.CryptPwd);
    // Likewise the automatic log mode replaces the task's option. Otherwise LogIndex goes back to
    // one-based, so index 1 is written as 2.
    t.logFile = run.Automatic && run.LogMode >= 0 ? run.LogMode : task.LogIndex + 1;
    t.logName = task.LogDir + QStringLiteral("%taskname%.log");
    t.syncMode = task.SyncMode;
    t.useRecycler = task.UseRecycler;
    // The same mask string goes to the task as a list and to the profile source as one
    // comma-separated value.
    const QString masks = TaskMaskList(task.ExcludedDirs);
    t.dirFilterMasks = masks.split(QLatin1Char(','));

    BackupTaskSource profile;
    profile.source = qv::RemoveSeparator(task.MailDir);
    profile.filterMode = 2;
    // Excluded file names are entered comma-separated but written with '|' between them.
    profile.filter = QString(task.ExcludedFiles).replace(QLatin1Char(','), QLatin1Char('|'));
    profile.exclude = task.ExcludedTypes;
    profile.dirFilter = masks;
    // The calendar source is always written as the second source; BackupCalendar only sets its
    // enabled flag.
    BackupTaskSource calendar;
    calendar.enabled = task.BackupCalendar;
    calendar.source = qv::AddSeparator(task.MailDir) + QStringLiteral("calendar-data");
    calendar.dirFilter = QStringLiteral("backup");
    t.sources = {profile, calendar};

    QString reason;
    // The passwords were checked above, so the mail section is always written.
    const bool ok = WriteBackupTask(
        fileName, t, &reason, [&task](TMemIniFile &ini) { WriteMailData(ini, MailSection, task.MailData); });
    if (!ok && error)
        *error = savingFailed(fileName, reason);
    return ok;
}

int BackupKind(const QString &folder)
{
    // Checked most specific first: a zip copy wins even when a plain prefs.js also exists.
    const QString prefs = qv::AddSeparator(folder) + QStringLiteral("prefs.js");
    if (QFileInfo::exists(prefs + QStringLiteral(".zip")))
        return 3;
    if (QFileInfo::exists(prefs + QStringLiteral(".gz")) || QFileInfo::exists(prefs + QStringLiteral(".gze")))
        return 1;
    if (QFileInfo::exists(prefs))
        return 0;
    return -1;
}

bool SaveRestoreTask(const QString &fileName, const TQuillboxTask &task, const QString &source,
                     const QString &target, int unCompress, bool clearDest, QString *error)
{
    RestoreTask r;
    r.source = source;
    r.destDir = target;
    r.clearDest = clearDest;
    // The restore uses the task's own one-based log option; the run options of an automatic backup
    // play no part here.
    r.logFile = task.LogIndex + 1;
    r.logName = task.LogDir + QStringLiteral("%taskname%.log");
    r.unCompress = unCompress;
    r.driveId = task.DriveId;
    QString reason;
    const bool ok = WriteRestoreTask(fileName, r, &reason);
    if (!ok && error)
        *error = savingFailed(fileName, reason);
    return ok;
}

QString ProfileRecordName(const QString &backupFolder)
{
    return qv::AddSeparator(backupFolder) + QStringLiteral("bu-profiles.ini");
}

bool WriteProfileRecord(const QString &backupFolder, const QString &profileKey, const QString &mailDir,
                        QString *error)
{
    try {
        // Only an EWriteFileStreamError becomes a false result, and its text is passed on
        // unchanged.
        TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(ProfileRecordName(backupFolder), false);
        ini.WriteString(profileKey, QStringLiteral("Path"), mailDir);
        ini.Save();
    } catch (const EWriteFileStreamError &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}
