#pragma once

#include <QString>

// What a copy says about its original: size and modification time. A plain copy
// answers with its own; gz, zip and encrypted copies with what their header recorded.
struct TStoredCopyInfo {
    qint64 size = -1;   // bytes of the original
    qint64 modTime = 0; // seconds since the epoch (UTC); zip headers keep 2-second steps
};

// `compress`: 0 plain, 1 gz, 2 zip (as a task's compression setting). False when the
// file is missing, unreadable or not in the expected form.
bool ReadStoredCopyInfo(const QString &path, int compress, TStoredCopyInfo *info);
