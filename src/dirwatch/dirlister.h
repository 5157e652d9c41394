#pragma once

#include <QByteArray>
#include <QList>

// Reads the entries of one directory (without "." and ".."); symbolic links count as
// files, so the watcher never follows them. False when the directory cannot be read.
struct DirListEntry {
    QByteArray name;
    bool isDir = false;
};

bool ListDirectory(const QByteArray &path, QList<DirListEntry> *entries);
