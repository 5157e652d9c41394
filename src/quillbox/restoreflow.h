#pragma once

#include "quillboxtask.h"

#include <functional>

#include <QString>
#include <QStringList>

class TThunderbirdProfiles;
class ThunderbirdSystem;

// Starts the backup engine with a task file and waits for its end. The window and the tools
// use EngineRunner over EngineRun; tests put a fake or the stub engine behind it.
class TEngineRunner {
public:
    virtual ~TEngineRunner() = default;
    // The engine's result (0, its exit code, 7 not startable, 8 no exit code); `message` tells
    // what went wrong when it is not 0.
    virtual int Run(const QString &taskFile, const QStringList &arguments, QString *message) = 0;
};

// Runs `program` (the engine found at start-up) in the task file's folder.
class EngineProgramRunner : public TEngineRunner {
public:
    explicit EngineProgramRunner(const QString &program) : m_program(program) {}
    int Run(const QString &taskFile, const QStringList &arguments, QString *message) override;

    // Told true when the engine starts and false when it has ended: the window disables its
    // actions meanwhile (it stays responsive while the engine runs).
    std::function<void(bool)> RunningChanged;

private:
    QString m_program;
};

// Whether Thunderbird runs: any instance of the user, or one holding one of `profileFolders`.
bool ThunderbirdIsRunning(const QStringList &profileFolders, const ThunderbirdSystem &system);

// Asks the user to close a running Thunderbird (`action`: "to start the restore!"), then checks
// again. True when Thunderbird does not run (any more); false when the user closed the question
// or Thunderbird still runs ("Thunderbird is still running - " + `stillRunning` has been shown).
bool WaitForThunderbirdClosed(const QStringList &profileFolders, const ThunderbirdSystem &system,
                              const QString &caption, const QString &action, const QString &stillRunning);

// The folder the engine put a profile folder into when backing it up below `backupFolder`:
// the backup folder followed by the profile's full path (a Linux path has no drive part).
QString BackedUpProfileFolder(const QString &backupFolder, const QString &mailDir);

// Where the folder dialog of a manual selection opens: the nearest existing folder on the
// way up from `source` (the root does not count), else `backupDir` cut before its first
// component that holds a "%".
QString RestoreStartFolder(const QString &source, const QString &backupDir);

// What the restore needs from the window.
struct TRestoreContext {
    TThunderbirdProfiles *Profiles = nullptr;
    const ThunderbirdSystem *System = nullptr;
    TEngineRunner *Engine = nullptr;
    QString ProfileKey;    // the selected profile's key name
    QString ProfileText;   // the profile field's text (shown in the messages)
    QString TaskFile;      // the profile's backup task; the restore task lies beside it
    QString BackupFolder;  // the backup directory, placeholders expanded
    QString BackupDirText; // the backup directory as entered (task.DestDir when empty)
    QString UserPath;      // the documents folder
    QString Caption;       // the main window's caption
};

struct TRestoreResult {
    bool EngineStarted = false;
    int EngineResult = -1;
    bool Changed = false; // the profile's folder changed: task.MailDir and profiles.ini
};

// The "Start restore" button: finds the backup of the profile, asks where to restore, writes
// the restore task and runs the engine with it. Every question goes through qv::Dialogs().
// After a restore into another folder that the engine finished with 0, `task.MailDir` and the
// profile's entry in profiles.ini point there.
TRestoreResult StartRestore(const TRestoreContext &context, TQuillboxTask &task);
