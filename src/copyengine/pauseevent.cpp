/*
 * Guards one flag with a mutex; Wait loops until Set, and Reset wakes nobody.
 */
#include "pauseevent.h"

void TPauseEvent::Set()
{
    QMutexLocker lock(&m_mutex);
    m_set = true;
    m_cond.wakeAll();
}

void TPauseEvent::Reset()
{
    QMutexLocker lock(&m_mutex);
    m_set = false;
}

void TPauseEvent::Wait()
{
    QMutexLocker lock(&m_mutex);
    while (!m_set)
        m_cond.wait(&m_mutex);
}

bool TPauseEvent::IsSet() const
{
    QMutexLocker lock(&m_mutex);
    return m_set;
}
