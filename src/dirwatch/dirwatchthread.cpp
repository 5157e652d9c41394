#include "dirwatchthread.h"
#include "foundation/translate.h"

#include <QElapsedTimer>

#include <cstring>

namespace {

// Records that arrive this close together go out as one batch, so a create and the
// write that follows it, or the two halves of a rename, are seen together.
constexpr int GatherMs = 2;
constexpr int BurstPauseMs = 1;
constexpr int PairGraceMs = 20;
constexpr qint64 MaxBatchMs = 50;
constexpr qsizetype MaxBatchSize = 8192;

} // namespace

TDirWatchThread::TDirWatchThread(std::unique_ptr<WatchSource> source, int rootWd,
                                 const ChangeTranslator::Settings &settings, int bufferSize, Deliver deliver)
    : m_source(std::move(source)), m_translator(m_source.get(), settings, &m_abort),
      m_bufferSize(qMax(bufferSize, 4096)), m_deliver(std::move(deliver))
{
    m_translator.SetRootWatch(rootWd);
}

TDirWatchThread::~TDirWatchThread()
{
    Abort();
    wait();
}

void TDirWatchThread::Abort()
{
    m_abort = true;
    m_source->Interrupt();
}

void TDirWatchThread::Post(bool ready)
{
    WatchChangeList batch = m_translator.TakeBatch(m_clock.elapsed());
    if (!batch.isEmpty() || ready)
        m_deliver(batch, ready);
}

void TDirWatchThread::run()
{
    m_clock.start();
    QElapsedTimer &clock = m_clock;
    QByteArray buffer(m_bufferSize, Qt::Uninitialized);
    m_translator.WatchExistingTree();
    Post(true);
    int err = 0;
    while (!m_abort) {
        const WatchSource::WaitResult w = m_source->Wait(m_translator.MsUntilDue(clock.elapsed()), &err);
        if (m_abort)
            break;
        if (w == WatchSource::Failed) {
            m_translator.AddError(
                err, _("Waiting for changes failed: %1").arg(QString::fromLocal8Bit(std::strerror(err))));
            Post();
            break; // retrying a wait that keeps failing would only spin
        }
        if (w == WatchSource::Readable) {
            const qint64 start = clock.elapsed();
            bool graceUsed = false;
            bool failed = false;
            for (;;) {
                const qint64 n = m_source->Read(buffer.data(), buffer.size(), &err);
                if (n < 0) {
                    m_translator.AddError(
                        err, _("Reading changes failed: %1").arg(QString::fromLocal8Bit(std::strerror(err))));
                    failed = true;
                    break;
                }
                m_translator.Feed(buffer.constData(), n, clock.elapsed());
                if (m_abort || m_translator.RootGone() || m_translator.PendingCount() >= MaxBatchSize ||
                    clock.elapsed() - start >= MaxBatchMs)
                    break;
                if (m_source->Wait(GatherMs, &err) == WatchSource::Readable) {
                    // In a burst, let records pile up a moment instead of waking for each one.
                    if (n < buffer.size() / 2)
                        QThread::msleep(BurstPauseMs);
                    continue;
                }
                if (m_translator.HasUnpairedMoves() && !graceUsed) {
                    graceUsed = true;
                    if (m_source->Wait(PairGraceMs, &err) == WatchSource::Readable)
                        continue;
                }
                break;
            }
            if (failed) {
                Post();
                break;
            }
        }
        m_translator.FlushDue(clock.elapsed());
        Post();
        if (m_translator.RootGone())
            break; // nothing left to watch; the owner's Stop frees us
    }
}
