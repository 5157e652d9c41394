/*
 * TDirectoryWatch keeps the settings. Start opens a WatchSource (inotify, or one made by the
 * factory), adds the root watch and hands the source to a TDirWatchThread. The worker's batches
 * are queued back to the owner's thread, where DeliverBatch passes each change through DoNotify or
 * the error callbacks and signals. Setters restart a running watch so new values take effect, and
 * Stop aborts and joins the worker.
 */
#include "directorywatch.h"
#include "changetranslator.h"
#include "dirwatchthread.h"
#include "edirectorywatcherror.h"
#include "inotifyrecord.h"
#include "inotifysource.h"
#include "foundation/translate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <cerrno>

namespace {

// One change record of the old format: a 12-byte header and 260 UTF-16 characters.
constexpr int BufferUnit = 532;

} // namespace

TDirectoryWatch::TDirectoryWatch(int AId, QObject *parent) : QObject(parent), FId(AId) {}

TDirectoryWatch::~TDirectoryWatch()
{
    // No callbacks from a dying object: the owner may be half destroyed itself.
    m_destroying = true;
    Stop();
}

// Calling this while already running does nothing. Thrown errors carry the errno value as their
// code.
void TDirectoryWatch::Start()
{
    if (FDirectory.isEmpty())
        throw EDirectoryWatchError(_("Please specify a directory to watch"));
    if (FWatchThread)
        return;
    std::unique_ptr<WatchSource> source =
        m_sourceFactory ? m_sourceFactory() : std::make_unique<InotifySource>();
    // A relative directory is resolved against the current directory, and cleanPath drops a
    // trailing slash: "/data/x/" becomes "/data/x", so paths built from the root get a single
    // slash.
    const QByteArray root = QFile::encodeName(QDir::cleanPath(QFileInfo(FDirectory).absoluteFilePath()));
    int err = 0;
    if (!source->Open(&err)) {
        if (err == EMFILE)
            throw EDirectoryWatchError(_("Too many directory watchers are open "
                                         "(fs.inotify.max_user_instances): \"%1\" cannot be watched")
                                           .arg(FDirectory),
                                       err);
        throw EDirectoryWatchError(
            _("Error trying to create file handle for \"%1\". Error code: %2").arg(FDirectory).arg(err), err);
    }
    ChangeTranslator::Settings settings;
    settings.root = root;
    settings.mask = ChangeTranslator::MaskFor(FWatchOptions);
    settings.subTree = FWatchSubTree;
    settings.reportFiles = FWatchOptions.Contains(woFileName);
    settings.reportDirs = FWatchOptions.Contains(woDirName);
    // The watched directory itself may be reached through a symbolic link; links below it
    // are not followed.
    const int wd = source->AddWatch(root, settings.mask & ~ino::DontFollow, &err);
    if (wd < 0) {
        if (err == ENOSPC)
            throw EDirectoryWatchError(
                _("The system's limit of directory watches (fs.inotify.max_user_watches) is "
                  "reached: \"%1\" cannot be watched. Raise the limit, for example with "
                  "\"sysctl fs.inotify.max_user_watches=524288\".")
                    .arg(FDirectory),
                err);
        throw EDirectoryWatchError(
            _("Error trying to create file handle for \"%1\". Error code: %2").arg(FDirectory).arg(err), err);
    }
    // The owner is checked twice: first in the worker to skip queuing, then in the owner's thread,
    // since it may be destroyed after the call was queued.
    QPointer<TDirectoryWatch> self(this);
    auto deliver = [self](const WatchChangeList &batch, bool ready) {
        // Runs in the worker; the call is queued to the owner's thread and dropped
        // with the owner.
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, batch, ready] {
                if (self)
                    self->DeliverBatch(batch, ready);
            },
            Qt::QueuedConnection);
    };
    FWatchThread = std::make_unique<TDirWatchThread>(std::move(source), wd, settings,
                                                     FBufferSize * BufferUnit, std::move(deliver));
    FWatchThread->start();
    // Observers are told about the start only after the worker runs, so Running() already returns
    // true.
    DoChange();
}

void TDirectoryWatch::Stop()
{
    if (!FWatchThread)
        return;
    FWatchThread->Abort();
    if (!FWatchThread->wait(3000)) {
        // Killing a thread could leave locks held and memory half written; the worker
        // checks its abort mark in every loop, so keep waiting.
        qWarning("Directory watcher for %s is slow to stop", qPrintable(FDirectory));
        FWatchThread->wait();
    }
    FWatchThread.reset();
    DoChange();
}

void TDirectoryWatch::Restart()
{
    // A stopped watcher only stores the new setting for its next start. If the restart throws, the
    // watcher stays stopped.
    if (FWatchThread) {
        Stop();
        Start();
    }
}

void TDirectoryWatch::SetWatchSubTree(bool value)
{
    if (value == FWatchSubTree)
        return;
    FWatchSubTree = value;
    Restart();
    DoChange();
}

void TDirectoryWatch::SetWatchOptions(TWatchOptions value)
{
    if (value == FWatchOptions)
        return;
    FWatchOptions = value;
    Restart();
    DoChange();
}

void TDirectoryWatch::SetWatchActions(TWatchActions value)
{
    if (value == FWatchActions)
        return;
    FWatchActions = value;
    Restart();
    DoChange();
}

void TDirectoryWatch::SetDirectory(const QString &value)
{
    // Linux file names are case-sensitive, so letter case counts here.
    const QString dir = value.trimmed();
    // An unchanged value causes no restart and no change notice.
    if (dir == FDirectory)
        return;
    FDirectory = dir;
    Restart();
    DoChange();
}

void TDirectoryWatch::DoChange()
{
    if (m_destroying)
        return;
    if (FOnChange)
        FOnChange(this);
    Q_EMIT Changed();
}

void TDirectoryWatch::DoNotify(TWatchAction Action, const QString &FileName)
{
    // Actions filtered out here are still sent by the worker; they are dropped on arrival.
    if (!FWatchActions.Contains(Action))
        return;
    if (FOnNotify)
        FOnNotify(this, FId, Action, FileName);
    Q_EMIT Notified(FId, Action, FileName);
}

void TDirectoryWatch::DeliverBatch(const WatchChangeList &batch, bool ready)
{
    QPointer<TDirectoryWatch> self(this);
    for (const WatchChange &c : batch) {
        if (c.IsError()) {
            if (FOnError)
                FOnError(this, c.errorCode, c.text);
            Q_EMIT ErrorReported(c.errorCode, c.text);
        } else {
            DoNotify(TWatchAction(c.action), c.text);
        }
        // Ready is not sent when a handler destroyed the watcher partway through the batch.
        if (!self || m_destroying)
            return; // a handler freed us
    }
    if (ready)
        Q_EMIT Ready();
}
