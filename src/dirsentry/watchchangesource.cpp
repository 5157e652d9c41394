/*
 * Adapts a TDirectoryWatch to the ChangeSource interface. The constructor sets up a recursive
 * watch of every action and forwards its notifications, readiness and errors as ChangeSource
 * signals. Start points the watch at a directory and turns a thrown EDirectoryWatchError into a
 * false result plus its message.
 */
#include "watchchangesource.h"

#include "dirwatch/directorywatch.h"
#include "dirwatch/edirectorywatcherror.h"

WatchChangeSource::WatchChangeSource(QObject *parent) : ChangeSource(parent), m_watch(std::make_unique<TDirectoryWatch>(0))
{
    m_watch->SetWatchSubTree(true);
    m_watch->SetWatchActions(AllWatchActions);
    // The change kinds an entry watches: names, sizes, write and creation times.
    m_watch->SetWatchOptions({woFileName, woDirName, woSize, woLastWrite, woCreation});
    m_watch->SetOnNotify([this](TDirectoryWatch *, int, TWatchAction action, const QString &name) {
        Q_EMIT Notify(int(action), name);
    });
    connect(m_watch.get(), &TDirectoryWatch::Ready, this, &ChangeSource::Ready);
    m_watch->SetOnError([this](TDirectoryWatch *, int code, const QString &message) { Q_EMIT Error(code, message); });
}

WatchChangeSource::~WatchChangeSource() = default;

bool WatchChangeSource::Start(const QString &directory, QString *error)
{
    try {
        // Setting a new directory on a running watch restarts it, so the following Start returns
        // at once because a worker already exists.
        m_watch->SetDirectory(directory);
        m_watch->Start();
    } catch (const EDirectoryWatchError &e) {
        if (error)
            *error = e.Message();
        return false;
    }
    return true;
}

void WatchChangeSource::Stop()
{
    m_watch->Stop();
}
