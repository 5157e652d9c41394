#pragma once

#include "dirsentryconfig.h"
#include "montask.h"

#include <memory>
#include <vector>

// Reads and writes Dirsentry.ini: the window's configuration and the monitor list
// with each entry's pending files.
class DirsentrySettings {
public:
    using EntryList = std::vector<std::unique_ptr<TMonTask>>;

    // Reads the file; entries without a task file name are dropped. `defaults` carries
    // the machine-dependent defaults (job folder, designed size).
    // A pending file as stored, relative to the watched folder `dir`: an absolute name inside
    // the folder (an edited file) gives its relative form, so it is not queued twice; a name
    // that leads outside the folder gives an empty text (never copied).
    static QString PendingFileName(const QString &dir, const QString &stored);
    static void Load(const QString &iniName, const DirsentryConfig &defaults, DirsentryConfig *config,
                     EntryList *entries);
    // Writes the whole file atomically; false and a message when it cannot be written.
    static bool Save(const QString &iniName, const DirsentryConfig &config, const EntryList &entries,
                     QString *error);
};
