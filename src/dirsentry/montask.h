#pragma once

#include "backupthread.h"
#include "changesource.h"
#include "tasks/matchlist.h"
#include "tasks/monfilter.h"

#include <QString>

#include <memory>

enum TMonTaskStatus { mtEnabled, mtDisabled, mtInvalid };
enum TRunStatus { rsOff, rsWatch, rsBackup, rsNone };

// One monitored directory, tied to one backup task whose destination, layout,
// compression and file selection it uses.
class TMonTask {
public:
    TMonTask(const QString &ATask, const QString &ADir);
    ~TMonTask();

    TRunStatus RunStatus() const;

    TMonTaskStatus MonStatus = mtEnabled;
    QString BuTask;
    QString Dir;
    QString DestDir; // with trailing "/"; empty stays empty
    QString DrvId;   // drive-name pattern; empty for the full original structure
    QString NoCompCommaText;
    int ErrCount = 0;
    int DestMode = 0; // 0 drive folders, 1 full original structure
    int Compress = 0; // 0 none, 1 gz, 2 zip
    int RetainBak = 0;
    TMonFilter MonFilter;
    TMatchList FileList{Qt::CaseSensitive}; // pending files, relative to Dir
    TMatchList BuFiles{Qt::CaseSensitive};  // taken by BuThread and not yet copied; saved as pending
    std::unique_ptr<ChangeSource> DirWatch;
    std::unique_ptr<TBackupThread> BuThread;
    bool BuDone = false; // BuThread has finished and reported everything
    // The task file was missing at the last check: the entry is kept (mtInvalid) with the
    // status it had before, which it gets back when the file returns.
    bool TaskMissing = false;
    TMonTaskStatus KeptStatus = mtEnabled;
    // The monitored folder went away while monitoring; it is watched again when it returns.
    bool DirLost = false;
    // It went away with its file system and left an empty mount point, on the file system
    // mounted at this path: it is not back while it still lies there.
    QString StaleRoot;

    // The "Enabled" value to store: invalid entries are stored as disabled, except one
    // that is invalid only because its task file is missing.
    bool StoredEnabled() const;
};
