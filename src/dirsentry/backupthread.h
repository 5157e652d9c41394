#pragma once

#include "tasks/matchlist.h"

#include <QDateTime>
#include <QSet>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

class FileCopier;

// The backup worker of one entry for one pass: copies the entry's pending files
// (its own copy of the list) one by one into the destination, rotating older
// versions, and reports one line per file to the main thread.
class TBackupThread : public QThread {
    Q_OBJECT
public:
    // Composed codes of the rotation steps (kind "error", no action part).
    static constexpr int RenameTempError = 0x123; // "Could not rename temporary file"
    static constexpr int DeleteFileError = 0x126; // "Error deleting file"

    struct Job {
        int id = 0;         // entry number shown in the log lines
        QString dest;       // destination root, volume resolved
        QString base;       // monitored directory
        QString drv;        // drive-name pattern; empty for the full original structure
        QString noComp;     // comma text of types kept uncompressed
        QStringList files;  // pending files relative to `base`
        int compress = 0;   // 0 none, 1 gz, 2 zip
        int retain = 0;     // older versions kept
        // Temporaries of our naming older than this are leftovers of an ended process and
        // are removed; invalid: the start of this process.
        QDateTime staleBefore;
    };

    TBackupThread(Job job, std::shared_ptr<FileCopier> copier,
                  std::function<QString()> timeText, QObject *parent = nullptr);
    ~TBackupThread() override;

    int Id() const { return m_job.id; }
    // The files this worker was given; fixed for its lifetime, so any thread may read them.
    const QStringList &Files() const { return m_job.files; }
    // Files that could not be copied and still exist at the source; the owner
    // queues them again once the worker has finished.
    QStringList FailedFiles() const { return m_failed; }
    // Asks the worker to stop after the current file; the rest counts as failed.
    void RequestStop() { m_stop = true; }

Q_SIGNALS:
    // One log line per file; queued into the owner's thread, in order.
    void Report(const QString &line);
    // `file` (relative to the base) needs no further copy: it was copied, its copy was
    // already up to date, or it is gone. Sent after its Report line.
    void FileDone(const QString &file);

protected:
    void run() override;

private:
    // Copies one file; returns the composed code, the number of shifted versions and the
    // system's text of a failure.
    int backupFile(const QString &source, int *shifted, QString *sysMsg);
    int rotate(const QString &file, const QString &base, const QString &suffix, int *shifted);
    // True when the copy already holds the source (same size and modification time).
    static bool upToDate(const QString &source, const QString &copy, const QString &suffix);
    // Removes temporaries left in `folder` by an ended process, once per folder and pass.
    void removeLeftovers(const QString &folder, const QString &sourceFolder);

    Job m_job;
    TMatchList m_noComp;
    std::shared_ptr<FileCopier> m_copier;
    std::function<QString()> m_timeText;
    QStringList m_failed;
    QString m_versionLost; // the older version of the current file that could not be kept
    QSet<QString> m_cleaned; // destination folders already freed of leftovers
    std::atomic<bool> m_stop{false};
};
