#pragma once

#include "copyengine/textfilter.h"
#include "matchlist.h"

// The file selection an entry takes from its backup task.
struct TMonFilter {
    bool IncludeSubDirs = false; // only (true) or not (false) the listed/matching subfolders
    bool IncludeExts = false;    // only (true) or not (false) the listed file types
    TMatchList SubDirList;       // relative subfolder paths
    TMatchList ExtList;          // extensions without dot
    TTextFilter SubDirFilter{false, true};
    TTextFilter FileFilter{true, true};

    // True when a changed file (relative to the monitored folder, "/"-separated)
    // belongs to the selection.
    bool Passes(const QString &relativeName) const;
};
