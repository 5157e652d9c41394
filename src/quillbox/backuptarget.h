#pragma once

#include "quillboxtask.h"

#include <QString>
#include <QStringList>

// The backup run up to the engine's start: the target folder made, the task saved, the
// profile recorded in the target folder.
struct TBackupPreparation {
    int ExitCode = 0;  // 0 ready; 1 the task cannot be written; 2 no or no creatable target
    QString Folder;    // the target folder, absolute, placeholders expanded
    QString Error;     // why the run stops (ExitCode != 0)
    QStringList Notes; // errors that do not stop the run (the profile record)
};

// The folder the backup goes to: `realDir` (the backup directory with its volume-name form
// resolved), or in the automatic run with /backupdir: that folder with its volume-name form
// resolved (asking for the medium when `prompt`), with folder, date and counter placeholders
// expanded (`backupCount`). Empty when there is none.
QString BackupTargetFolder(const QString &realDir, const TTaskRunOptions &run, int backupCount, bool prompt);

// Makes the target folder (with its parents), saves the task into `taskFile` and writes the
// profile record. A target that is empty gives "Destination: No directory specified!", one
// that is not an absolute path or cannot be made "Could not create directory: ..." (exit
// code 2); a task that cannot be saved exit code 1.
TBackupPreparation PrepareBackup(const QString &taskFile, TQuillboxTask &task, const QString &realDir,
                                 const QString &profileKey, const TTaskRunOptions &run, bool prompt);
