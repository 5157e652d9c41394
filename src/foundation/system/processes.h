#pragma once

#include "eprocesserror.h"
#include "processcontrol.h"

#include <QString>

// Starting other programs, waiting for them with the event loop kept running,
// and asking whether a program runs.
namespace qv {

constexpr quint32 kWaitTimeout = 258;         // the wait ran out of time
constexpr quint32 kStillActive = 259;         // exit code of a process that still runs
constexpr quint32 kExitCodeFlag = 0x20000000; // marks a non-zero exit code

// Starts a complete command line (words split at blanks, double quotes group)
// in `workDir` (empty: the current folder). Raises EProcessError on failure.
TProcessHandle StartProcess(const QString &commandLine, const QString &workDir = QString());

// `milliseconds` 0 waits until the process ends; otherwise at most that long.
// Result: 0 for exit code 0, n | kExitCodeFlag for exit code n, kWaitTimeout after
// a time-out (the handle stays open unless `keepWaiting`, which reads the exit code
// at once: kStillActive while it runs), errno when the exit code cannot be read.
// Except after a time-out without `keepWaiting`, the handle is closed.
quint32 WaitForProcess(TProcessHandle handle, quint32 milliseconds = 0, bool keepWaiting = false);

// Whether a process of that executable name (".exe" dropped, letter case ignored)
// or, with `fullPath`, of that executable path runs.
bool IsProgramRunning(const QString &name, bool fullPath = false);

} // namespace qv
