#pragma once

#include "changetranslator.h"
#include "watchchange.h"
#include "watchsource.h"

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

// The worker of a TDirectoryWatch: sleeps on the change source, turns what it reads
// into reports and hands them, batch by batch and in order, to the deliver function.
// It owns the source; the source's root watch is added by the owner before start.
class TDirWatchThread : public QThread {
public:
    using Deliver = std::function<void(const WatchChangeList &batch, bool ready)>;

    TDirWatchThread(std::unique_ptr<WatchSource> source, int rootWd,
                    const ChangeTranslator::Settings &settings, int bufferSize, Deliver deliver);
    ~TDirWatchThread() override;

    // Asks the worker to end; it leaves its wait at once.
    void Abort();

protected:
    void run() override;

private:
    void Post(bool ready = false);

    std::unique_ptr<WatchSource> m_source;
    std::atomic<bool> m_abort{false};
    ChangeTranslator m_translator;
    QElapsedTimer m_clock;
    int m_bufferSize;
    Deliver m_deliver;
};
