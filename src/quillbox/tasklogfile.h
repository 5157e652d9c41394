#pragma once

#include <QString>

// The full path of the engine's log for a task file: [Global] LogName with "%taskname%",
// the destination and the date, time, name and volume placeholders filled in as the engine
// fills them; a relative name lies in `engineLogFolder` (see qv::EngineLogFolder). Empty when
// the task does not exist or names no log.
QString TaskLogFileName(const QString &taskFile, const QString &engineLogFolder);
