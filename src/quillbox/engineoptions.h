#pragma once

#include <QStringList>

// The engine's command-line options for a backup run, after the task file: the status window
// mode (0 wait for prompt, 1 close automatically, 2 not visible, 3 wait only on error, 4 not
// visible except on errors; the modes 1 and 3 with their wait time in seconds), whether the
// status window stays on top, then "/hide" and "/force".
QStringList EngineOptions(int statusMode, int waitSeconds, bool onTop);
