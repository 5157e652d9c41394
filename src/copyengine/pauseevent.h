#pragma once

#include <QMutex>
#include <QWaitCondition>

// Manual-reset event: workers wait on it before every buffer; resetting it pauses them.
class TPauseEvent {
public:
    void Set();
    void Reset();
    void Wait();
    bool IsSet() const;

private:
    mutable QMutex m_mutex;
    QWaitCondition m_cond;
    bool m_set = true;
};
