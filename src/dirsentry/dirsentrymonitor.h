#pragma once

#include "catchupscan.h"
#include "changesource.h"
#include "dailylog.h"
#include "destinationprobe.h"
#include "dirsentryconfig.h"
#include "filecopier.h"
#include "montask.h"
#include "queuejournal.h"
#include "taskreader.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

enum TTaskBarStatus { tbsOff, tbsWait, tbsRun };

// The watchdog without its window: the monitor list, one watcher per enabled entry,
// the pending files, the one-second countdown, the backup passes with one worker per
// entry, the daily log and the settings file. The window and the headless run both
// drive this class.
class DirsentryMonitor : public QObject {
    Q_OBJECT
public:
    using EntryList = std::vector<std::unique_ptr<TMonTask>>;

    struct Services {
        ChangeSourceFactory watchers;
        std::shared_ptr<FileCopier> copier;
        std::shared_ptr<DestinationProbe> probe;
        std::function<QDateTime()> now;
    };

    explicit DirsentryMonitor(Services services, QObject *parent = nullptr);
    ~DirsentryMonitor() override;

    // Settings file, suite defaults and log folder.
    void SetIniName(const QString &iniName)
    {
        m_iniName = iniName;
        m_journal.SetPath(QueueJournal::PathFor(iniName));
    }
    QString IniName() const { return m_iniName; }
    void SetTaskReader(const TaskReader &reader);
    const TaskReader &Reader() const { return m_reader; }
    void SetLogFolder(const QString &folder) { m_log.SetFolder(folder); }
    QString LogFolder() const { return m_log.Folder(); }
    DirsentryConfig &Config() { return m_config; }
    void LoadSettings(const DirsentryConfig &defaults);
    // Writes Dirsentry.ini; false and a message when it cannot.
    bool SaveSettings(QString *error = nullptr);

    EntryList &Entries() { return m_entries; }
    const EntryList &Entries() const { return m_entries; }
    TMonTask *Entry(int number) const; // entry number = position + 1
    // Whether an entry for `task` and `dir` may be added: not when the list is full (only
    // the first 25 entries are saved) or already holds the same task and directory (two
    // such entries would rotate each other's fresh copies). False and the reason otherwise.
    // With an empty `task` only the size of the list is checked.
    bool CanAddEntry(const QString &task, const QString &dir, QString *reason = nullptr) const;

    bool Monitoring() const { return m_monitoring; }
    int FileCount() const { return m_fileCount; }
    int TimeCount() const { return m_timeCount; }
    int BuInterval() const { return m_buInterval; }
    bool Periodic() const { return m_buInterval > 0; }
    bool InstantBackup() const { return m_instantBackup; }
    TTaskBarStatus TbStatus() const { return m_tbStatus; }
    bool LogOpen() const { return m_log.IsOpen(); }
    // A look for changes made while not monitoring is under way.
    bool Scanning() const;

    // Checks every entry's task and folder as the window does when it is shown.
    void CheckEntries();
    // Validates the entries and starts one watcher per enabled entry; false and a message
    // (no entry checked, or a watcher that cannot start) otherwise.
    bool StartMonitoring(QString *error);
    // Stops the watchers, waits for running workers and runs a last pass for pending files.
    void StopMonitoring();
    void RequestInstantBackup() { m_instantBackup = true; }
    // A change reported by the watcher of entry `id`.
    void DirWatchNotify(int id, int action, const QString &fileName);
    // Changes of entry `id` may have been lost: queue what changed since the last pass began.
    void Rescan(int id);
    // Queues, away from the window, the files of these entries whose backup copy is
    // missing or differs (changes made while nobody watched).
    void CatchUp(const QList<int> &ids);
    // Watches again the monitored folders that went away and have come back.
    void CheckLostDirectories();
    // The one-second timer's work; public so tests can step time.
    void Tick();
    // One backup pass; `wait` keeps the event loop running until its workers are done.
    void StartBackup(bool wait);
    // Warns about unavailable destinations when an entry failed more than `threshold` passes.
    void CheckErrors(int threshold);
    // Keeps the event loop running until no worker runs, then frees them.
    void WaitForWorkers();
    // Asks running workers to stop after their current file; the rest stays pending.
    void StopWorkers();
    // Changes to the pending lists since the last save, kept on disk for a crash.
    QueueJournal &Journal() { return m_journal; }
    bool WorkersRunning() const;
    // Log view line and, while open, the day's log file.
    void AddLog(const QString &text);
    QString NowText() const;
    QDateTime Now() const { return m_services.now(); }

    // Texts for the displays.
    QString CountdownText() const;
    QString FileCountText() const;
    // Pending files of the enabled entries, prefixed by the entry number; "No files" when none.
    QStringList PendingFilesText() const;

Q_SIGNALS:
    void LogLine(const QString &text);
    void Ticked();
    void TaskBarStatusChanged(TTaskBarStatus status);
    void MonitoringChanged(bool on);
    void ListChanged();
    // The unavailable-destination warning (title, text).
    void Warning(const QString &title, const QString &text);
    // Lets the window store its geometry into the configuration before a save.
    void AboutToSave();
    void SaveFailed(const QString &message);
    // All watchers of this start watch their whole trees.
    void WatchersReady(int count);

private:
    bool startWatch(int id, bool initial, QString *error);
    void dirLost(int id, bool unmounted = false);
    void onScanned(quint64 generation, int id, const QStringList &files);
    void stopScans();
    void taskMissing(TMonTask &entry);
    void freeFinishedWorkers(bool enabledOnly);
    void onWorkerFinished(TMonTask *entry);
    void onFileDone(TMonTask *entry, const TBackupThread *worker, const QString &file);
    void setTbStatus(TTaskBarStatus status);
    int entryNumber(const TMonTask *entry) const;

    Services m_services;
    TaskReader m_reader{QStringLiteral("Drv?"), QString()};
    DirsentryConfig m_config;
    EntryList m_entries;
    QString m_iniName;
    DailyLog m_log;
    QueueJournal m_journal;
    QTimer m_timer;
    bool m_monitoring = false;
    bool m_instantBackup = false;
    int m_fileCount = 0;
    int m_timeCount = 0;
    int m_buInterval = -1;
    TTaskBarStatus m_tbStatus = tbsOff;
    QDateTime m_lastPassStart;
    int m_watchersStarted = 0;
    int m_watchersReady = 0;
    std::vector<std::unique_ptr<CatchUpScanner>> m_scans;
    quint64 m_scanGeneration = 0;
    QTimer m_dirPoll;
};
