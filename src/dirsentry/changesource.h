#pragma once

#include <QObject>
#include <QString>

#include <cerrno>
#include <functional>
#include <memory>

// What the monitor needs of a directory watcher: start and stop on one folder, and
// the changes below it as (action, name relative to the folder) in the main thread.
// The program uses the inotify watcher; tests drive a fake.
class ChangeSource : public QObject {
    Q_OBJECT
public:
    // Same numbering as the watcher's actions.
    enum Action { Added, Removed, Modified, RenamedOld, RenamedNew };
    // Error code of a report that changes were lost.
    static constexpr int OverflowError = 1022;
    // The watcher reports the loss of its folder itself (deleted, moved away, unmounted)
    // with these codes and stops.
    static bool IsRootLost(int code) { return code == ENOENT || code == RootUnmountedError; }
    static constexpr int RootUnmountedError = ENODEV;

    using QObject::QObject;
    // Starts watching the folder and its subfolders; false and a message on failure.
    virtual bool Start(const QString &directory, QString *error) = 0;
    virtual void Stop() = 0;

Q_SIGNALS:
    void Notify(int action, const QString &fileName);
    void Error(int code, const QString &message);
    // Every folder of the tree is watched (after each start).
    void Ready();
};

using ChangeSourceFactory = std::function<std::unique_ptr<ChangeSource>()>;
