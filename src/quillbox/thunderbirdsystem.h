#pragma once

#include <QList>
#include <QString>

// One process as the Thunderbird check sees it.
struct TbProcessInfo {
    qint64 pid = 0;
    qint64 uid = -1;     // real user id; -1 when unknown
    QString comm;        // the kernel's short name
    QString exe;         // executable path; empty when unreadable
    QString argv0;       // first word of the command line
    qint64 started = -1; // start, in seconds since the epoch; -1 when unknown
};

// What tells whether Thunderbird runs: the process list, the profile's lock files. The running
// system, or a fake /proc tree in tests.
class ThunderbirdSystem {
public:
    virtual ~ThunderbirdSystem() = default;
    // The user whose processes count.
    virtual qint64 userId() const = 0;
    // Live processes (zombies left out); those that vanish while being read are skipped.
    virtual QList<TbProcessInfo> processes() const = 0;
    // One live process; false when there is none of that id.
    virtual bool process(qint64 pid, TbProcessInfo *info) const = 0;
    // Where a symbolic link points, unresolved; empty when `file` is none.
    virtual QString linkTarget(const QString &file) const = 0;
    // When a symbolic link itself was made (seconds since the epoch); -1 when unknown.
    virtual qint64 linkTime(const QString &file) const = 0;
    // The id of a process holding a POSIX lock on `file` (0 when it is not visible from here),
    // -1 when none does or the file cannot be opened.
    virtual qint64 lockHolder(const QString &file) const = 0;
};
