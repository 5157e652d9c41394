#include "clock.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

// Workers ask for the time too, so the fixed value is guarded.
QMutex g_mutex;
QDateTime g_fixed;

} // namespace

namespace qv {

QDateTime Now()
{
    QMutexLocker lock(&g_mutex);
    if (g_fixed.isValid())
        return g_fixed;
    return QDateTime::currentDateTime();
}

void SetClockForTesting(const QDateTime &fixed)
{
    QMutexLocker lock(&g_mutex);
    g_fixed = fixed;
}

} // namespace qv
