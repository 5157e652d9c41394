#pragma once

#include "watchsource.h"

#include <QByteArrayList>
#include <QHash>
#include <QMutex>
#include <QWaitCondition>

// A change source for tests: hands out watch descriptors for any path (or an error
// set beforehand) and delivers the record bytes the test pushes, one chunk per read.
class FakeWatchSource : public WatchSource {
public:
    bool Open(int *errorCode) override;
    int AddWatch(const QByteArray &path, uint32_t mask, int *errorCode) override;
    void RemoveWatch(int wd) override;
    WaitResult Wait(int timeoutMs, int *errorCode) override;
    qint64 Read(char *buffer, qint64 size, int *errorCode) override;
    void Interrupt() override;

    // Test side (any thread).
    void Push(const QByteArray &records);
    // Several reads' worth at once, so a test can split records over reads without racing the worker.
    void Push(const QByteArrayList &reads);
    void FailAddWatch(const QByteArray &path, int errorCode);
    int WatchOf(const QByteArray &path) const; // -1 when not watched
    uint32_t MaskOf(const QByteArray &path) const;

private:
    mutable QMutex m_lock;
    QWaitCondition m_wake;
    QByteArrayList m_chunks;
    bool m_interrupted = false;
    int m_nextWd = 1;
    QHash<QByteArray, int> m_watches;
    QHash<QByteArray, uint32_t> m_masks;
    QHash<QByteArray, int> m_failures;
};
