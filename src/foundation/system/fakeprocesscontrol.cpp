/*
 * Scripted process control for tests: start() logs each request and binds an increasing handle to
 * the next queued child. finished() counts down that child's polls before giving its exit code,
 * and close() logs the handle and forgets it.
 */
#include "fakeprocesscontrol.h"

#include <cerrno>

namespace qv {

FakeProcessControl::FakeProcessControl()
{
    m_previous = SetProcesses(this);
}

FakeProcessControl::~FakeProcessControl()
{
    SetProcesses(m_previous);
}

TProcessHandle FakeProcessControl::start(const QString &program, const QStringList &arguments,
                                         const QString &workDir, int *error)
{
    started.append({program, arguments, workDir});
    *error = startError;
    if (startError != 0)
        return 0;
    // The first handle is 1001. With no child queued, a default Child exits with 0 at the first
    // poll.
    const TProcessHandle handle = ++m_next;
    m_live.insert(handle, children.isEmpty() ? Child() : children.takeFirst());
    return handle;
}

bool FakeProcessControl::finished(TProcessHandle handle, int *exitCode, int *error)
{
    *error = 0;
    auto it = m_live.find(handle);
    if (it == m_live.end()) {
        *error = ECHILD;
        return false;
    }
    // A negative count is never decremented, so that child keeps answering "still running".
    if (it->runningPolls != 0) {
        if (it->runningPolls > 0)
            --it->runningPolls;
        return false;
    }
    *exitCode = it->exitCode;
    return true;
}

void FakeProcessControl::close(TProcessHandle handle)
{
    closed.append(handle);
    m_live.remove(handle);
}

} // namespace qv
