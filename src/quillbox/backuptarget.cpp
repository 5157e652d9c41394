/*
 * Finds the backup target folder and prepares a run in a fixed order: resolve and expand the
 * target, create it, save the task, then record the profile. The first failing step sets the exit
 * code and returns at once. A failed profile record only adds a note and does not stop the run.
 */
#include "backuptarget.h"

#include "foundation/placeholderexpansion.h"
#include "foundation/system/drives.h"
#include "foundation/translate.h"

#include <QDir>

QString BackupTargetFolder(const QString &realDir, const TTaskRunOptions &run, int backupCount, bool prompt)
{
    QString folder = realDir;
    // Only an automatic run that names a backup folder replaces realDir; the volume label that
    // ResolveVolumePath fills in is not used here.
    if (run.Automatic && !run.BuDir.isEmpty()) {
        folder = run.BuDir;
        QString label;
        qv::ResolveVolumePath(folder, label, prompt);
    }
    folder = qv::ExpandPathPlaceholders(folder);
    return qv::ExpandDatePlaceholders(folder, backupCount);
}

TBackupPreparation PrepareBackup(const QString &taskFile, TQuillboxTask &task, const QString &realDir,
                                 const QString &profileKey, const TTaskRunOptions &run, bool prompt)
{
    TBackupPreparation result;
    result.Folder = BackupTargetFolder(realDir, run, task.BackupCount, prompt);
    if (result.Folder.isEmpty()) {
        result.ExitCode = 2;
        result.Error = _("Destination") + QStringLiteral(": ") + _("No directory specified!");
        return result;
    }
    // A relative folder (or a volume that is not there) would land wherever the program
    // happens to run.
    if (!result.Folder.startsWith(QLatin1Char('/')) || !QDir().mkpath(result.Folder)) {
        result.ExitCode = 2;
        result.Error = QString(_("Could not create directory:\n\"%1\"")).arg(result.Folder);
        return result;
    }
    // The task is saved only after the folder exists, so an unusable target gives exit code 2 and
    // leaves the task file unwritten.
    if (!SaveTask(taskFile, task, run, &result.Error)) {
        result.ExitCode = 1;
        return result;
    }
    QString note;
    if (!WriteProfileRecord(result.Folder, profileKey, task.MailDir, &note))
        result.Notes << note;
    return result;
}
