#pragma once

#include "changesource.h"

#include <memory>

class TDirectoryWatch;

// The monitor's change source on the inotify directory watcher.
class WatchChangeSource : public ChangeSource {
    Q_OBJECT
public:
    explicit WatchChangeSource(QObject *parent = nullptr);
    ~WatchChangeSource() override;

    bool Start(const QString &directory, QString *error) override;
    void Stop() override;

private:
    std::unique_ptr<TDirectoryWatch> m_watch;
};
