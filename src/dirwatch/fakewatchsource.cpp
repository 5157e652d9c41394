/*
 * Implements the scripted change source. One mutex guards all state, so the test thread can push
 * chunks, fail paths or query watches while the worker waits and reads. Each Read takes from the
 * front of the queue of pushed chunks, and Interrupt and Push wake a blocked Wait through one
 * condition variable.
 */
#include "fakewatchsource.h"

#include <QDeadlineTimer>

#include <cstring>

bool FakeWatchSource::Open(int *)
{
    return true;
}

// Mirrors the kernel's reuse of descriptors: re-adding a watched path updates its mask and returns
// its old descriptor. The first path gets 1 and a second path 2; re-adding the first gives 1
// again. A path given to FailAddWatch fails every time.
int FakeWatchSource::AddWatch(const QByteArray &path, uint32_t mask, int *errorCode)
{
    QMutexLocker lock(&m_lock);
    if (m_failures.contains(path)) {
        *errorCode = m_failures.value(path);
        return -1;
    }
    m_masks.insert(path, mask);
    auto it = m_watches.constFind(path);
    if (it != m_watches.constEnd())
        return *it;
    m_watches.insert(path, m_nextWd);
    return m_nextWd++;
}

void FakeWatchSource::RemoveWatch(int wd)
{
    QMutexLocker lock(&m_lock);
    for (auto it = m_watches.begin(); it != m_watches.end(); ++it) {
        if (*it == wd) {
            m_masks.remove(it.key());
            m_watches.erase(it);
            return;
        }
    }
}

// Loops because a condition wait can end without a push. An interrupt wins over ready data and is
// consumed, so one Interrupt ends one Wait.
WatchSource::WaitResult FakeWatchSource::Wait(int timeoutMs, int *)
{
    QMutexLocker lock(&m_lock);
    QDeadlineTimer deadline(timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                          : QDeadlineTimer(timeoutMs));
    while (!m_interrupted && m_chunks.isEmpty()) {
        if (!m_wake.wait(&m_lock, deadline))
            break;
    }
    if (m_interrupted) {
        m_interrupted = false;
        return Interrupted;
    }
    return m_chunks.isEmpty() ? TimedOut : Readable;
}

qint64 FakeWatchSource::Read(char *buffer, qint64 size, int *)
{
    QMutexLocker lock(&m_lock);
    if (m_chunks.isEmpty())
        return 0;
    QByteArray chunk = m_chunks.takeFirst();
    // A 10-byte chunk read into a 4-byte buffer returns 4 bytes and puts the other 6 back at the
    // front, so split records stay in order.
    if (chunk.size() > size) {
        m_chunks.prepend(chunk.mid(size));
        chunk.truncate(size);
    }
    std::memcpy(buffer, chunk.constData(), size_t(chunk.size()));
    return chunk.size();
}

void FakeWatchSource::Interrupt()
{
    QMutexLocker lock(&m_lock);
    m_interrupted = true;
    m_wake.wakeAll();
}

void FakeWatchSource::Push(const QByteArray &records)
{
    QMutexLocker lock(&m_lock);
    m_chunks.append(records);
    m_wake.wakeAll();
}

void FakeWatchSource::Push(const QByteArrayList &reads)
{
    QMutexLocker lock(&m_lock);
    m_chunks.append(reads);
    m_wake.wakeAll();
}

void FakeWatchSource::FailAddWatch(const QByteArray &path, int errorCode)
{
    QMutexLocker lock(&m_lock);
    m_failures.insert(path, errorCode);
}

int FakeWatchSource::WatchOf(const QByteArray &path) const
{
    QMutexLocker lock(&m_lock);
    return m_watches.value(path, -1);
}

uint32_t FakeWatchSource::MaskOf(const QByteArray &path) const
{
    QMutexLocker lock(&m_lock);
    return m_masks.value(path, 0);
}
