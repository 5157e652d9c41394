/*
 * Drives the restore of one profile. StartRestore checks the profile and locates its backup,
 * either through the bu-profiles.ini record and BackedUpProfileFolder or through a folder dialog.
 * It then asks where to restore, writes the restore task beside the backup task, and runs the
 * engine through TEngineRunner once Thunderbird is closed. Every question and error goes through
 * qv::Dialogs(), and each refusal returns a default TRestoreResult with EngineStarted false. Paths
 * are normalised with cleanFolder before the string comparisons. task.MailDir and profiles.ini
 * change only after the engine returns 0 for a different target.
 */
#include "restoreflow.h"

#include "enginerun.h"
#include "thunderbirdprofiles.h"
#include "thunderbirdrunning.h"

#include "foundation/dialoglayer.h"
#include "foundation/pathutils.h"
#include "foundation/placeholderexpansion.h"
#include "foundation/translate.h"
#include "foundation/unicodeinifile.h"

#include <QDir>
#include <QFileInfo>

using qv::DialogLayer;

namespace {

// Normalises separators and "." or ".." parts so paths can be compared as strings; an empty path
// is returned as it is.
QString cleanFolder(const QString &path)
{
    return path.isEmpty() ? path : QDir::cleanPath(path);
}

// The prefix test works on whole components: "/a/bc" is not inside "/a/b" because a slash is
// appended first. The root already ends in one, so nothing is added to it.
bool isSameOrInside(const QString &path, const QString &folder)
{
    return path == folder ||
           path.startsWith(folder == QLatin1String("/") ? folder : folder + QLatin1Char('/'));
}

// Hidden and system entries count, so a folder holding only dot files is not empty.
bool isEmptyFolder(const QString &folder)
{
    return QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// Yes is the default button.
bool askYes(const QString &caption, const QString &text)
{
    return qv::Dialogs()->message(DialogLayer::Confirmation, caption, text, DialogLayer::YesNo,
                                  DialogLayer::ResultYes) == DialogLayer::ResultYes;
}

void showError(const QString &caption, const QString &text)
{
    qv::Dialogs()->message(DialogLayer::Error, caption, text, DialogLayer::Ok, DialogLayer::ResultOk);
}

} // namespace

// A fresh EngineRun is used per call. The callback is connected before Run, so it is told both the
// start and the end.
int EngineProgramRunner::Run(const QString &taskFile, const QStringList &arguments, QString *message)
{
    EngineRun run;
    if (RunningChanged)
        QObject::connect(&run, &EngineRun::runningChanged, RunningChanged);
    const int result = run.Run(m_program, taskFile, arguments);
    if (message)
        *message = run.Message();
    return result;
}

bool ThunderbirdIsRunning(const QStringList &profileFolders, const ThunderbirdSystem &system)
{
    return ThunderbirdRunning(profileFolders, system).running;
}

bool WaitForThunderbirdClosed(const QStringList &profileFolders, const ThunderbirdSystem &system,
                              const QString &caption, const QString &action, const QString &stillRunning)
{
    // The question is asked only when Thunderbird runs, and the state is checked again after
    // Continue. A closed dialog (negative choice) ends with false and no further message.
    if (!ThunderbirdIsRunning(profileFolders, system))
        return true;
    const QString text =
        _("Please close the running Thunderbird application\nand then click \"Continue\" ") + action;
    if (qv::Dialogs()->select(caption, text, {_("Continue")}, 0, QString(), nullptr) < 0)
        return false;
    if (!ThunderbirdIsRunning(profileFolders, system))
        return true;
    showError(caption, _("Thunderbird is still running - ") + stillRunning);
    return false;
}

QString BackedUpProfileFolder(const QString &backupFolder, const QString &mailDir)
{
    QString rest = mailDir;
    // Leading slashes are dropped so the profile's absolute path lands below the backup folder;
    // "/b" and "/home/u/.thunderbird/x" give "/b/home/u/.thunderbird/x".
    while (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    return cleanFolder(qv::AddSeparator(backupFolder) + rest);
}

QString RestoreStartFolder(const QString &source, const QString &backupDir)
{
    // Walks up from source through its parents and stops at the root or at a relative path, so
    // neither ever counts as found.
    for (QString folder = cleanFolder(source);
         folder.startsWith(QLatin1Char('/')) && folder != QLatin1String("/");
         folder = QFileInfo(folder).path()) {
        if (QFileInfo(folder).isDir())
            return folder;
    }
    return cleanFolder(qv::PathBeforePlaceholders(backupDir));
}

TRestoreResult StartRestore(const TRestoreContext &context, TQuillboxTask &task)
{
    TRestoreResult result;
    const QString &caption = context.Caption;
    QString mailDir;
    // CheckProfile rediscovers the profiles and shows its own error, so nothing more is shown here
    // when it fails.
    if (!context.Profiles->CheckProfile(context.ProfileKey, context.ProfileText, &mailDir, nullptr))
        return result;
    mailDir = cleanFolder(mailDir);
    // target starts as the profile's own folder and only changes through the "Other directory"
    // choice below.
    QString target = mailDir;

    // A backup directory that is empty or relative names no place: nothing is looked up in the
    // current folder.
    const bool haveBackupDir = context.BackupFolder.startsWith(QLatin1Char('/'));
    const QString record = haveBackupDir ? ProfileRecordName(context.BackupFolder) : QString();
    QString source = haveBackupDir ? BackedUpProfileFolder(context.BackupFolder, mailDir) : QString();
    bool manual = false;
    // With a record, a different recorded path needs the user's consent. A missing record, or no
    // absolute backup directory, leads to the manual choice after one question.
    if (haveBackupDir && QFileInfo::exists(record)) {
        const QString recorded = TUnicodeIniFile::CreateForRead(record).ReadString(
            context.ProfileKey, QStringLiteral("Path"), QString());
        // File names differ in letter case on Linux: only the same path is the same profile.
        if (cleanFolder(recorded) != mailDir &&
            !askYes(caption,
                    QString(_("Thunderbird configuration was changed since last backup!\nRestore data "
                              "of profile \"%1\" anyway?"))
                        .arg(context.ProfileText)))
            return result;
        // The expected backup folder is missing, so the user may pick another one instead.
        if (!QFileInfo(source).isDir()) {
            if (!askYes(caption,
                        QString(_("Could not find backup directory \"%1\"!\nRestore from another directory?"))
                            .arg(source)))
                return result;
            manual = true;
        }
    } else {
        if (!askYes(caption,
                    _("Could not find backup information for selected profile!\nSelect backup directory "
                      "manually?")))
            return result;
        manual = true;
    }

    if (manual) {
        const QString dirText = context.BackupDirText.isEmpty() ? task.DestDir : context.BackupDirText;
        // The dialog opens at the nearest existing part of the expected backup folder, else at the
        // entered directory up to its placeholders.
        QString start = RestoreStartFolder(source, dirText);
        for (;;) {
            // Profiles lie below hidden folders (~/.thunderbird), and so do their backups.
            const QString chosen =
                cleanFolder(qv::Dialogs()->selectFolder({_("Select directory from which to restore files"),
                                                         start, context.BackupFolder, true, false}));
            if (chosen.isEmpty())
                return result;
            // A folder counts only when it holds a prefs.js in one of the known forms; otherwise
            // the error is shown and the dialog reopens at the rejected folder.
            if (BackupKind(chosen) >= 0) {
                source = chosen;
                break;
            }
            showError(caption, QString(_("No Thunderbird data found in \"%1\"!")).arg(chosen));
            start = chosen;
        }
    }
    // The kind found is passed to the restore task as its unCompress value.
    const int kind = BackupKind(source);

    // A missing profile folder is created before the overwrite question is asked; failing that,
    // the flow ends.
    if (!QFileInfo(target).isDir() && !QDir().mkpath(target)) {
        showError(caption, QString(_("Could not create directory:\n\"%1\"")).arg(target));
        return result;
    }

    const QString title = _("Restore mail data from: ") + context.BackupFolder;
    bool clearDest = false;
    // Button 1 ("Continue") is preselected, and the checkbox fills clearDest for the profile
    // folder.
    const int choice = qv::Dialogs()->select(
        title,
        QString(_("Restoring mail data to \"%1\" will overwrite all existing mails of profile \"%2\"!"))
            .arg(target, context.Profiles->Profiles().DisplayName(context.ProfileKey)),
        {_("Other directory"), _("Continue")}, 1, _("Clear mail profile completely prior to restoring"),
        &clearDest);
    if (choice < 0)
        return result;
    // Choosing the other directory loops until the user cancels or accepts a folder that neither
    // holds the source nor lies inside it.
    if (choice == 0) {
        for (;;) {
            const QString chosen = cleanFolder(qv::Dialogs()->selectFolder(
                {_("Select directory to which to restore files"), context.UserPath, QString(), true, false}));
            if (chosen.isEmpty())
                return result;
            // Restoring into the backup (or clearing a folder that holds it) would destroy the backup.
            if (isSameOrInside(chosen, source) || isSameOrInside(source, chosen)) {
                showError(caption,
                          QString(_("The directory \"%1\" holds the backup or lies inside it!\nPlease "
                                    "choose another directory."))
                              .arg(chosen));
                continue;
            }
            // An empty folder is taken at once, keeping the current clearDest. A non-empty one
            // asks again, and its checkbox replaces clearDest even when the user then picks yet
            // another folder.
            if (isEmptyFolder(chosen)) {
                target = chosen;
                break;
            }
            bool clear = false;
            const int again = qv::Dialogs()->select(
                title, QString(_("The selected directory \"%1\" is not empty!")).arg(chosen),
                {_("Other directory"), _("Continue")}, 0, _("Clear directory completely prior to restoring?"),
                &clear);
            if (again < 0)
                return result;
            clearDest = clear;
            if (again == 1) {
                target = chosen;
                break;
            }
        }
    }

    // The restore task lies next to the backup task, with "rsj" in place of its extension.
    const QString restoreTask = RestoreTaskName(context.TaskFile);
    QString error;
    if (!SaveRestoreTask(restoreTask, task, source, target, kind, clearDest, &error)) {
        showError(caption, error);
        return result;
    }

    // Both the profile folder and a different target are checked, so an instance holding either
    // one keeps the restore from starting.
    QStringList folders{mailDir};
    if (target != mailDir)
        folders << target;
    if (!WaitForThunderbirdClosed(folders, *context.System, caption, _("to start the restore!"),
                                  _("restore aborted!")))
        return result;

    QString message;
    // EngineStarted is set before the call, so it is true whatever the engine returns; a non-zero
    // result shows the engine's message when there is one.
    result.EngineStarted = true;
    result.EngineResult = context.Engine->Run(
        restoreTask, {QStringLiteral("/hide"), QStringLiteral("/prompt:wait"), QStringLiteral("/restore")},
        &message);
    if (result.EngineResult != 0 && !message.isEmpty())
        showError(caption, message);

    // Thunderbird is pointed at the new folder only when the data arrived there.
    if (target != mailDir && result.EngineResult == 0) {
        task.MailDir = target;
        result.Changed = true;
        // A failed profiles.ini update is only reported: task.MailDir and Changed already point to
        // the new folder.
        if (!context.Profiles->UpdateProfileEntry(context.ProfileKey, target, &error))
            showError(caption, error);
    }
    return result;
}
