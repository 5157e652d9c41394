#pragma once

#include <QString>

// The settings of a restore task file (".rsj"): bring a backed-up folder back.
struct RestoreTask {
    QString source;  // the backed-up folder
    QString destDir; // where it goes
    bool clearDest = false;
    int logFile = 1; // 1 short, 2 long
    QString logName;
    int unCompress = 0; // 3 zip, 1 gz (or encrypted gz), 0 plain, -1 nothing found
    QString driveId = QStringLiteral("Drv?");
};

// Writes `task` into `fileName` in place: [Global] is erased first, [Unicode] and [Restore]
// (in the suite's key order; the obsolete DirPrefix removed) are written, other sections and
// keys stay. The file is kept readable by its owner only. False and a message in `error` when
// it cannot be written.
bool WriteRestoreTask(const QString &fileName, const RestoreTask &task, QString *error);
