/*
 * Derives an entry's run state from whether a watcher and a backup thread exist, and which enabled
 * flag to store.
 */
#include "montask.h"

TMonTask::TMonTask(const QString &ATask, const QString &ADir) : BuTask(ATask), Dir(ADir) {}

TMonTask::~TMonTask() = default;

TRunStatus TMonTask::RunStatus() const
{
    if (!DirWatch)
        return rsOff;
    return BuThread ? rsBackup : rsWatch;
}

bool TMonTask::StoredEnabled() const
{
    if (TaskMissing && MonStatus == mtInvalid)
        return KeptStatus == mtEnabled;
    return MonStatus == mtEnabled;
}
