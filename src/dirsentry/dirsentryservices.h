#pragma once

#include "dirsentrymonitor.h"

// The real watcher, copy engine and destination checks for the program.
class DirsentryServices {
public:
    static DirsentryMonitor::Services Create();
};
