#pragma once

#include "watchsource.h"

// The Linux change source: one inotify instance plus an eventfd that wakes the worker.
class InotifySource : public WatchSource {
public:
    InotifySource() = default;
    ~InotifySource() override;
    InotifySource(const InotifySource &) = delete;
    InotifySource &operator=(const InotifySource &) = delete;

    bool Open(int *errorCode) override;
    int AddWatch(const QByteArray &path, uint32_t mask, int *errorCode) override;
    void RemoveWatch(int wd) override;
    WaitResult Wait(int timeoutMs, int *errorCode) override;
    qint64 Read(char *buffer, qint64 size, int *errorCode) override;
    void Interrupt() override;

private:
    int m_fd = -1;
    int m_wakeFd = -1;
};
