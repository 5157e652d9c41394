#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TMemIniFile;

// One source folder of a backup task ("Dir000", ...).
struct BackupTaskSource {
    bool enabled = true;
    QString source; // folder, without trailing "/"
    QString volume;
    bool regular = false;
    int filterMode = 0; // file filter: 0 off, 1 include, 2 exclude
    QString filter;     // "|"-separated; not written when empty and filterMode is 0
    int backupMode = 1; // 0: only the types in `include`, 1: all but the types in `exclude`
    QString include;    // comma-separated extensions
    QString exclude;
    QString dirFilter;  // comma-separated folder masks
    bool includeDirs = false;
    QStringList subDirs;
};

// The settings of a backup task file (".buj") that the suite's tools write. Keys a writer does
// not know keep their values, so a task edited elsewhere survives being written again.
struct BackupTask {
    QString destination;
    QString note;
    QString driveId = QStringLiteral("Drv?");
    int sendMail = 0;
    bool verify = false;
    bool compress = false;
    bool compressAsZip = false;
    QString noCompTypes; // empty: the suite-wide list; "#": compress every file
    int encrypt = 0;
    bool fixPassword = false;
    QString password; // already in the stored-password form
    int logFile = 1;
    QString logName;
    int destMode = 0; // 0 separate folders for drives, 1 full original structure
    int syncMode = 0;
    bool useRecycler = false;
    QStringList dirFilterMasks; // [DirFilter] Mask000.. (folders excluded everywhere)
    QList<BackupTaskSource> sources;

    // Types never compressed, as the suite's tools write them into new tasks.
    static QString DefaultNoCompTypes();
};

// Writes `task` into `fileName` in place: [Unicode], [Global] in the suite's key order,
// [DirFilter], one [DirNNN] per source. The file is kept readable by its owner only (tasks
// may hold passwords). `beforeDirFilter`, when given, writes further sections between [Global]
// and [DirFilter] (the mail settings), so that a new file has its sections in the usual order.
// False and a message in `error` when it cannot be written.
bool WriteBackupTask(const QString &fileName, const BackupTask &task, QString *error,
                     const std::function<void(TMemIniFile &)> &beforeDirFilter = {});
