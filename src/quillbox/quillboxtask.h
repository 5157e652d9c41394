#pragma once

#include "mail/maildata.h"

#include <QString>

// What Quillbox's window holds for the backup of one profile: the options written into the
// profile's backup task (".buj") and read back from it.
struct TQuillboxTask {
    // From the window and Quillbox.ini, not stored in the task but written into it.
    QString MailDir;       // the profile's folder
    QString DestDir;       // backup directory as entered (placeholders, volume-name form)
    QString LogDir;        // folder of the engine's log (from /logdir:), with trailing "/", or empty
    QString ExcludedFiles; // comma-separated file names
    QString ExcludedTypes; // comma-separated extensions
    QString ExcludedDirs;  // further folder masks (from /exclude:), comma-separated, or empty
    bool BackupCalendar = true;

    // Stored in the task.
    QString TaskNote;
    QString DriveId = QStringLiteral("Drv?");
    int BackupCount = 1; // read only: counter of the destination placeholders
    bool NoCompression = false;
    TMailData MailData;
    TMailMode MailMode = mmNone;
    bool EncryptFiles = false;
    int CryptMode = 0;
    bool FixedPassword = false;
    QString CryptPwd;
    int LogIndex = 0; // 0 "Short", 1 "Long"
    int SyncMode = 0; // 1: synchronise the backup directory
    bool UseRecycler = false;
};

// The settings of one save that do not belong to the task: the automatic run may bring its
// own backup directory and log mode.
struct TTaskRunOptions {
    bool Automatic = false;
    QString BuDir;    // /backupdir: (automatic run only), or empty
    int LogMode = -1; // /logmode: (automatic run only), or -1
};

// Number of entries of the log option list ("Short", "Long").
inline constexpr int kLogOptionCount = 2;

// The folder masks every profile backup leaves out.
QString DefaultExcludedDirs();
// The complete mask list: the defaults, then `excludedDirs` when not empty.
QString TaskMaskList(const QString &excludedDirs);
// "Drv?", or "Lw?" for German.
QString DefaultDriveId(const QString &languageCode);

// The profile's backup task: `jobDir` + "tb-" + the key name + ".buj", with control characters
// and "\"*/:<>?\\|" in the name replaced by "_". The whole key name is kept, so "john.doe" and
// "john.work" get two tasks.
QString TaskFileName(const QString &jobDir, const QString &profileKey);
// The restore task beside it: the same name with the extension "rsj".
QString RestoreTaskName(const QString &backupTask);

// Reads the task into `task`; false (and `task` unchanged) when the file does not exist.
bool LoadTask(const QString &fileName, TQuillboxTask &task);

// Why the task cannot be written (a password that cannot be stored unchanged, a fixed
// password that is empty), or an empty string.
QString TaskProblem(const TQuillboxTask &task);

// Writes the task file in place, keeping keys and sections it does not write. An empty
// TaskNote becomes the default note, in `task` too. False with "Error saving task "%s"!"
// (and the reason on a second line) in `error` when the task cannot be written; nothing is
// written then.
bool SaveTask(const QString &fileName, TQuillboxTask &task, const TTaskRunOptions &run, QString *error);

// The file kind of a backed-up profile folder, from its "prefs.js": 3 zip, 1 gz or encrypted
// gz, 0 plain, -1 none found.
int BackupKind(const QString &folder);

// Writes the restore task `fileName` for bringing `source` back into `target`. False with
// "Error saving task "%s"!" in `error` when it cannot be written.
bool SaveRestoreTask(const QString &fileName, const TQuillboxTask &task, const QString &source,
                     const QString &target, int unCompress, bool clearDest, QString *error);

// The profile record "bu-profiles.ini" in `backupFolder`: [profileKey] Path = mailDir. False
// with "Error writing to "%s"" in `error` when it cannot be written.
QString ProfileRecordName(const QString &backupFolder);
bool WriteProfileRecord(const QString &backupFolder, const QString &profileKey, const QString &mailDir,
                        QString *error);
