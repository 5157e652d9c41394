#pragma once

#include "quillboxstartup.h"
#include "quillboxtask.h"

#include <QString>

// The automatic run (/force): one backup of one profile without the window, then the action
// after the run. Messages go through the dialog layer in effect (a run without display
// installs HeadlessDialogs).
//
// Exit codes: 0, or the engine's own code; 1 the task folder or task file cannot be written;
// 2 no backup directory, or one that cannot be made; 3 no profile, or the named one is not
// there; 7 the engine is missing or cannot be started; 8 the engine ended without exit code.

// What the run prepared for the engine.
struct TForcedTask {
    int ExitCode = 0;        // 0 ready for the engine, else the run's exit code
    bool PowerAction = true; // false when the action after the run must not follow
    QString TaskFile;        // the profile's backup task, written
    QString Folder;          // the backup folder
    TQuillboxTask Task;
};

// The automatic run up to the written task file: the checks every run needs (profiles, engine,
// task folder), the profile, the task loaded, then the backup folder made, the task saved and
// the profile recorded in the backup folder. Errors are shown through the dialog layer.
TForcedTask PrepareForcedTask(QuillboxStartup &startup);

// Runs the automatic run when /force was given and returns true (the program then ends with
// *exitCode without showing its window); false otherwise. The engine runs in the task folder
// and is waited for with the event loop running; afterwards the action of /end: or /suspend:
// follows unless the named profile was not found.
bool CheckForce(QuillboxStartup &startup, int *exitCode);

// Writes the settings as closing the window does; an error is shown and the program goes on.
void SaveQuillboxSettings(QuillboxStartup &startup);

// The program without window: the messages go to stderr and the system log, questions get
// their non-waiting answers, the automatic run runs, the settings are saved. Returns the exit
// code. Needs a QCoreApplication (the engine is waited for with its event loop).
int RunQuillboxWithoutWindow(const QStringList &arguments);
