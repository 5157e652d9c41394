#pragma once

#include "watchchange.h"
#include "watchtypes.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class TDirWatchThread;
class WatchSource;

// Reports changes below one directory to the thread that owns the object (in the
// order the kernel reported them), through the On... callbacks and the Qt signals
// alike. A worker thread reads the kernel's change records while the watcher runs.
class TDirectoryWatch : public QObject {
    Q_OBJECT

public:
    explicit TDirectoryWatch(int AId, QObject *parent = nullptr);
    ~TDirectoryWatch() override;

    // Raises EDirectoryWatchError when no directory is set or it cannot be watched.
    void Start();
    void Stop();
    // True while a worker exists, also one that ended because its directory went away.
    bool Running() const { return bool(FWatchThread); }

    int Id() const { return FId; }
    bool WatchSubTree() const { return FWatchSubTree; }
    void SetWatchSubTree(bool value);
    TWatchOptions WatchOptions() const { return FWatchOptions; }
    void SetWatchOptions(TWatchOptions value);
    TWatchActions WatchActions() const { return FWatchActions; }
    void SetWatchActions(TWatchActions value);
    QString Directory() const { return FDirectory; }
    void SetDirectory(const QString &value);
    // In units of 532 bytes; used at the next start.
    int BufferSize() const { return FBufferSize; }
    void SetBufferSize(int value) { FBufferSize = value; }

    void SetOnNotify(TFileChangeNotifyEvent handler) { FOnNotify = std::move(handler); }
    void SetOnChange(TNotifyEvent handler) { FOnChange = std::move(handler); }
    void SetOnError(TOnError handler) { FOnError = std::move(handler); }

    // Tests replace the kernel's change source with a fake.
    using SourceFactory = std::function<std::unique_ptr<WatchSource>()>;
    void SetSourceFactory(SourceFactory factory) { m_sourceFactory = std::move(factory); }

Q_SIGNALS:
    void Notified(int chgNotId, int action, const QString &fileName);
    void Changed();
    void ErrorReported(int errorCode, const QString &errorMessage);
    // The worker has watches on the whole tree (after each start).
    void Ready();

protected:
    virtual void DoChange();
    virtual void DoNotify(TWatchAction Action, const QString &FileName);

private:
    void Restart();
    void DeliverBatch(const WatchChangeList &batch, bool ready);

    TWatchOptions FWatchOptions = AllWatchOptions;
    TWatchActions FWatchActions = AllWatchActions;
    bool FWatchSubTree = true;
    std::unique_ptr<TDirWatchThread> FWatchThread;
    int FId;
    int FBufferSize = 32;
    QString FDirectory;
    TOnError FOnError;
    TNotifyEvent FOnChange;
    TFileChangeNotifyEvent FOnNotify;
    SourceFactory m_sourceFactory;
    bool m_destroying = false;
};
