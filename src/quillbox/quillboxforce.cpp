/*
 * Carries out the automatic run without a window. PrepareForcedTask checks the start-up state in a
 * fixed order, then builds and writes the profile's task. CheckForce hands that task file to the
 * engine and then performs the action after the run. RunQuillboxWithoutWindow chains these with
 * SaveQuillboxSettings while HeadlessDialogs is installed, so each showError goes through
 * whichever dialog layer is in effect.
 */
#include "quillboxforce.h"

#include "backuptarget.h"
#include "engineoptions.h"
#include "headlessmessages.h"
#include "enginerun.h"
#include "foundation/dialoglayer.h"
#include "foundation/findengineprogram.h"
#include "foundation/translate.h"
#include "quillboxpower.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

void showError(const QString &text)
{
    // An error box with only an OK button; its answer is not used.
    qv::Dialogs()->message(qv::DialogLayer::Error, QStringLiteral("Quillbox"), text, qv::DialogLayer::Ok,
                           qv::DialogLayer::ResultOk);
}

// The task folder, made private when it has to be created (its task files hold passwords).
bool makeTaskFolder(const QString &jobDir)
{
    const QFileInfo info(jobDir);
    // An existing folder is accepted as it is, with its permissions untouched, when it is
    // writable.
    if (info.isDir())
        return info.isWritable();
    if (!QDir().mkpath(jobDir))
        return false;
    // Owner-only access (0700) is set only on a folder created here.
    QFile::setPermissions(jobDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

} // namespace

TForcedTask PrepareForcedTask(QuillboxStartup &startup)
{
    TForcedTask r;
    // Checked in the window's order; the first failure ends the run.
    if (!startup.ProfFound) {
        showError(_("No Thunderbird profiles found!"));
        r.ExitCode = 3;
        return r;
    }
    if (startup.QvPath.isEmpty()) {
        showError(QString(_("\"%1\" not found on this system!")).arg(EngineProgramName()));
        r.ExitCode = 7;
        return r;
    }
    if (!makeTaskFolder(startup.Paths.JobDir)) {
        showError(QString(_("Error accessing directory: \"%1\"")).arg(startup.Paths.JobDir));
        r.ExitCode = 1;
        return r;
    }
    const TProfileList &list = startup.Profiles.Profiles();
    if (startup.MailProfile.isEmpty() || list.NotInList(startup.MailProfile)) {
        showError(QString(_("Profile \"%1\" not found!")).arg(list.DisplayName(startup.MailProfile)));
        r.ExitCode = 3;
        // The only failure that also stops the action after the run; every other failure leaves
        // PowerAction true.
        r.PowerAction = false;
        return r;
    }

    // Uses the key as listed, so a name typed in another letter case still leads to the same task
    // file.
    const QString key = list.Key(list.IndexOf(startup.MailProfile));
    TQuillboxTask &task = r.Task;
    // These fields are filled from the start-up state before LoadTask reads the task file into the
    // same struct.
    task.MailDir = list.GetFullPath(key);
    task.DestDir = startup.DestDir;
    task.LogDir = startup.Paths.LogDir;
    task.ExcludedFiles = startup.Settings.ExcludedFiles;
    task.ExcludedTypes = startup.Settings.ExcludedTypes;
    task.ExcludedDirs = startup.Options.ExcludedDirs;
    task.BackupCalendar = startup.Settings.BackupCalendar;
    task.DriveId = DefaultDriveId(startup.Language);
    r.TaskFile = TaskFileName(startup.Paths.JobDir, key);
    LoadTask(r.TaskFile, task);

    TTaskRunOptions run;
    run.Automatic = true;
    run.BuDir = startup.Options.BuDir;
    run.LogMode = startup.Options.LogMode;
    const TBackupPreparation prepared = PrepareBackup(r.TaskFile, task, startup.RealDir, key, run, true);
    // Each note from the preparation is shown through the error box, before any error.
    for (const QString &note : prepared.Notes)
        showError(note);
    r.Folder = prepared.Folder;
    if (prepared.ExitCode != 0) {
        showError(prepared.Error);
        r.ExitCode = prepared.ExitCode;
    }
    return r;
}

bool CheckForce(QuillboxStartup &startup, int *exitCode)
{
    if (!startup.Options.Force)
        return false;
    TForcedTask prepared = PrepareForcedTask(startup);
    int code = prepared.ExitCode;
    // The engine starts only when preparation succeeded; its exit code then replaces 0.
    if (code == 0) {
        EngineRun engine;
        QStringList arguments{QStringLiteral("/startapp:quillbox")};
        // The status window's "always on top" is not kept anywhere: the automatic run never asks for it.
        arguments += EngineOptions(startup.Options.StatusPrompt, startup.Options.WaitDelay, false);
        code = engine.Run(startup.QvPath, prepared.TaskFile, arguments, startup.Paths.JobDir);
        if (code != 0)
            showError(engine.Message());
    }
    // Also runs after a failed preparation or a failed engine run, unless the profile was missing.
    if (prepared.PowerAction) {
        QString message;
        if (!RunAfterRunAction(startup.Options.LogOffMode, startup.Options.SuspendMode, &message))
            showError(message);
    }
    // exitCode may be null; the code is then dropped.
    if (exitCode)
        *exitCode = code;
    return true;
}

void SaveQuillboxSettings(QuillboxStartup &startup)
{
    QuillboxSettings &s = startup.Settings;
    s.BackupDirectory = startup.DestDir;
    // A name that matched no profile is not remembered as the last selection.
    if (startup.Profiles.Profiles().IsInList(startup.MailProfile))
        s.MailProfile = startup.MailProfile;
    QString error;
    if (!s.Write(startup.Paths.IniName, &error))
        showError(error);
}

int RunQuillboxWithoutWindow(const QStringList &arguments)
{
    StderrSyslogSink sink;
    HeadlessDialogs dialogs(&sink);
    // The previous dialog layer is put back afterwards, so later code gets its own message
    // handling again.
    qv::DialogLayer *previous = qv::SetDialogs(&dialogs);
    QuillboxStartup startup = QuillboxStartup::ForProcess(arguments);
    int code = 0;
    CheckForce(startup, &code);
    // Settings are written whether or not /force was given; without it CheckForce returns false
    // and the code stays 0.
    SaveQuillboxSettings(startup);
    qv::SetDialogs(previous);
    return code;
}
