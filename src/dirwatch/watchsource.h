#pragma once

#include <QByteArray>

#include <cstdint>

// Where a directory watcher gets its change records from: the kernel's inotify on
// Linux, a scripted fake in tests. Records are delivered in inotify's byte layout
// (inotifyrecord.h). All calls come from the worker thread except Interrupt.
class WatchSource {
public:
    enum WaitResult { Readable, TimedOut, Interrupted, Failed };

    virtual ~WatchSource() = default;

    // Prepares the source; false with an errno-style code on failure.
    virtual bool Open(int *errorCode) = 0;
    // Watches one directory; returns the watch descriptor or -1 with an errno-style code.
    virtual int AddWatch(const QByteArray &path, uint32_t mask, int *errorCode) = 0;
    virtual void RemoveWatch(int wd) = 0;
    // Sleeps until records can be read, the timeout (ms, -1 = none) passes or Interrupt is called.
    virtual WaitResult Wait(int timeoutMs, int *errorCode) = 0;
    // Reads what is there without blocking: bytes read, 0 when nothing, -1 on failure.
    virtual qint64 Read(char *buffer, qint64 size, int *errorCode) = 0;
    // Wakes a Wait from another thread; the wake-up is kept until the next Wait.
    virtual void Interrupt() = 0;
};
