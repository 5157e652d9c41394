#pragma once

#include "inotifyrecord.h"
#include "watchchange.h"
#include "watchsource.h"
#include "watchtree.h"
#include "watchtypes.h"

#include <QHash>

#include <atomic>

// Turns inotify records into the watcher's reports: keeps one watch per directory
// of the tree, pairs moves by cookie, reports what a new directory already holds,
// merges the reports of one write burst and notices when the watched directory goes.
// Records are fed in batches; TakeBatch hands out the reports of a batch in the
// order the kernel reported the changes.
class ChangeTranslator {
public:
    struct Settings {
        QByteArray root; // absolute path of the watched directory
        uint32_t mask = 0;
        bool subTree = true;
        bool reportFiles = true;
        bool reportDirs = true;
    };

    ChangeTranslator(WatchSource *source, const Settings &settings, const std::atomic<bool> *abort);

    static uint32_t MaskFor(TWatchOptions options);

    void SetRootWatch(int wd);
    // Adds watches for every directory below the root, reporting nothing.
    void WatchExistingTree();
    void Feed(const char *data, qsizetype size, qint64 nowMs);
    // Reports files written to without being closed once their burst has settled.
    void FlushDue(qint64 nowMs);
    int MsUntilDue(qint64 nowMs) const; // -1 when nothing is waiting
    bool HasUnpairedMoves() const { return !m_moves.isEmpty(); }
    qsizetype PendingCount() const { return m_out.size(); }
    void AddError(int code, const QString &text);
    // Ends the batch: moves without partner become removals (and additions).
    WatchChangeList TakeBatch(qint64 nowMs);
    bool RootGone() const { return m_rootGone; }

private:
    struct Out {
        int action;
        QByteArray path;
        QString text;
        int code;
    };
    struct Move {
        qsizetype index;
        QByteArray path;
        bool isDir;
        bool visible;
    };
    struct Dirty {
        qint64 first;
        qint64 last;
        bool reported;
    };

    void Handle(const ino::Record &r, qint64 nowMs);
    void Append(int action, const QByteArray &path, bool visible);
    void Modified(const QByteArray &path);
    void Forget(const QByteArray &path, bool isDir);
    // Watches path and every directory below it; with report set, what is found is
    // reported as added and remembered so its own create record is not reported again.
    void WatchNewTree(const QByteArray &path, bool report, qint64 nowMs);
    bool AddDirWatch(const QByteArray &path);
    void Resync();
    void RootLost(int code, const QString &text);
    QByteArray FullPath(const QByteArray &path) const;
    QString DisplayPath(const QByteArray &path) const;

    WatchSource *m_source;
    Settings m_s;
    const std::atomic<bool> *m_abort;
    int m_rootWd = -1;
    bool m_rootGone = false;
    bool m_limitReported = false;
    bool m_resync = false;
    WatchTree m_tree;
    QList<Out> m_out;
    QHash<QByteArray, qsizetype> m_last; // last visible report of a path in this batch
    QHash<uint32_t, Move> m_moves;
    QHash<QByteArray, qint64> m_scanned;
    QHash<QByteArray, Dirty> m_dirty;
    qint64 m_lastPrune = 0;
};
