#pragma once

#include "dirsentrymonitor.h"

// The real watcher, copy engine and destination checks for the program; the checks
// keep their records in `settingsFolder`.
class DirsentryServices {
public:
    static DirsentryMonitor::Services Create(const QString &settingsFolder);
};
