#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

// A started child process as the suite's callers hold it (0 = none).
using TProcessHandle = qint64;

// One entry of the system's process list.
struct ProcessEntry {
    qint64 pid = 0;
    QString name;    // the kernel's short name (at most 15 characters)
    QString exePath; // full path of the executable; empty when it cannot be read
    QString argv0;   // first word of the command line
};

// How processes are started, watched and listed: the running system, or a fake in tests.
class ProcessControl {
public:
    virtual ~ProcessControl() = default;

    // Starts `program` (looked up on PATH when it has no folder) with `arguments`
    // in `workDir` (empty: the caller's folder). 0 and *error = errno on failure.
    virtual TProcessHandle start(const QString &program, const QStringList &arguments, const QString &workDir,
                                 int *error) = 0;
    // Does not block: true once the process has ended (exit code in *exitCode, 128 +
    // signal number when it was killed), false while it runs or when the handle is
    // unknown (*error then set to errno).
    virtual bool finished(TProcessHandle handle, int *exitCode, int *error) = 0;
    // Forgets the handle; a process still running goes on without us.
    virtual void close(TProcessHandle handle) = 0;
    // Running processes; those that vanish while being read are left out.
    virtual QList<ProcessEntry> processes() const = 0;
};

// The control in effect (never null) and how to replace it; the caller keeps
// ownership of what it installs and restores the previous one before deleting it.
ProcessControl *Processes();
ProcessControl *SetProcesses(ProcessControl *control);

} // namespace qv
