/*
 * Keeps the list of monitored entries and drives the backup cycle around it. Loading reads the
 * entries and replays the change journal; starting validates each enabled entry's task, gives
 * every enabled folder a change watcher and can run a background catch-up scan. Watcher reports
 * add or drop relative file names in the entry's FileList and in the journal. A one-second timer
 * counts down to periodic passes, in which each entry's queue is handed to a worker thread whose
 * reports requeue failed files and journal copied ones, while a two-second poll re-arms folders or
 * task files that went away. Entries are numbered from 1, m_fileCount tracks the files queued, and
 * each successful save resets the journal.
 */
#include "dirsentrymonitor.h"

#include "tasks/destinationlayout.h"
#include "dirsentrysettings.h"
#include "foundation/clock.h"
#include "foundation/translate.h"
#include "settingskeys.h"
#include "statustexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFileInfo>
#include <QStorageInfo>
#include <QThread>

#include <algorithm>

namespace {

// The task file of an entry is back: unless its check mark was changed meanwhile, the
// entry gets the status it had before.
void taskFileBack(TMonTask &entry)
{
    if (!entry.TaskMissing)
        return;
    entry.TaskMissing = false;
    // Any status other than mtInvalid means the check mark was changed while the task file was
    // missing; that choice is kept instead of KeptStatus.
    if (entry.MonStatus == mtInvalid)
        entry.MonStatus = entry.KeptStatus;
}

} // namespace

DirsentryMonitor::DirsentryMonitor(Services services, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{
    // Without an injected clock the real time is used; everything below reads the time only
    // through m_services.now.
    if (!m_services.now)
        m_services.now = [] { return qv::Now(); };
    m_timer.setParent(this); // findable by its name
    m_timer.setObjectName(QStringLiteral("tmBackup"));
    // One tick per second: Tick lowers m_timeCount by one per call, so the configured interval in
    // seconds equals the number of ticks.
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &DirsentryMonitor::Tick);
    // A folder that went away is looked for this often.
    m_dirPoll.setInterval(2000);
    connect(&m_dirPoll, &QTimer::timeout, this, &DirsentryMonitor::CheckLostDirectories);
}

DirsentryMonitor::~DirsentryMonitor()
{
    // Timers stop first so no tick starts a new pass, then scans and watchers stop so no new names
    // arrive while the workers wind down.
    m_timer.stop();
    m_dirPoll.stop();
    stopScans();
    for (auto &e : m_entries) {
        if (e->DirWatch)
            e->DirWatch->Stop();
    }
    // Workers end after their current file; what they have not copied is saved as pending.
    StopWorkers();
    WaitForWorkers();
    // Closed last, because workers still report lines through AddLog until they have finished.
    m_log.Close();
}

void DirsentryMonitor::SetTaskReader(const TaskReader &reader)
{
    m_reader = reader;
    // Lines from the reader go through AddLog, so they reach both the log file and the view.
    m_reader.SetLog([this](const QString &line) { AddLog(line); });
}

void DirsentryMonitor::LoadSettings(const DirsentryConfig &defaults)
{
    DirsentrySettings::Load(m_iniName, defaults, &m_config, &m_entries);
    // Changes the last process noted after its last save (it may have crashed).
    int damaged = 0;
    // damaged counts unreadable records; the readable ones come back in the order they were
    // written.
    const QList<QueueJournal::Record> changes = QueueJournal::Read(m_journal.Path(), &damaged);
    for (const QueueJournal::Record &r : changes) {
        for (auto &e : m_entries) {
            // Records are matched by the exact task and folder strings, and one record applies to
            // every entry that matches.
            if (e->BuTask != r.task || e->Dir != r.dir)
                continue;
            const QString file = DirsentrySettings::PendingFileName(e->Dir, r.file);
            if (file.isEmpty())
                continue;
            // '+' queues the file and any other op drops it; replaying in order lets a later
            // removal undo an earlier addition.
            if (r.op == '+')
                e->FileList.Add(file);
            else
                e->FileList.Remove(file);
        }
    }
    // A successful save holds the merged queue and resets the journal, so the same records are not
    // replayed at the next start and a damaged journal is cleared too.
    if (!changes.isEmpty() || damaged > 0)
        SaveSettings();
    // Recomputed from scratch as the sum of every entry's queue, disabled entries included.
    m_fileCount = 0;
    for (const auto &e : m_entries)
        m_fileCount += e->FileList.Count();
    Q_EMIT ListChanged();
}

bool DirsentryMonitor::SaveSettings(QString *error)
{
    // Emitted before every attempt, including one that then fails.
    Q_EMIT AboutToSave();
    QString message;
    if (DirsentrySettings::Save(m_iniName, m_config, m_entries, &message)) {
        // The journal is cleared only after the file was written; after a failed save its records
        // stay, so a crash still replays them.
        m_journal.Reset();
        return true;
    }
    if (error)
        *error = message;
    Q_EMIT SaveFailed(message);
    return false;
}

TMonTask *DirsentryMonitor::Entry(int number) const
{
    // Numbers are 1-based: with three entries Entry(3) is index 2, and 0, negatives or 4 give
    // nullptr.
    if (number <= 0 || number > int(m_entries.size()))
        return nullptr;
    return m_entries.at(number - 1).get();
}

bool DirsentryMonitor::CanAddEntry(const QString &task, const QString &dir, QString *reason) const
{
    // The limit is checked before duplicates, so a full list reports the limit even for a pair
    // that is already in it.
    if (int(m_entries.size()) >= DsKeys::MaxEntries) {
        if (reason)
            *reason = QString(_("The list already holds %1 directories, the most that can be monitored. "
                                "Remove a directory before adding another one."))
                          .arg(DsKeys::MaxEntries);
        return false;
    }
    // cleanPath makes "/data/x/" and "/data/./x" both compare as "/data/x".
    const auto clean = [](const QString &path) { return QDir::cleanPath(path); };
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const TMonTask &e = *m_entries[i];
        if (clean(e.BuTask) != clean(task) || clean(e.Dir) != clean(dir))
            continue;
        if (reason)
            *reason = QString(_("The directory \"%1\" is already monitored with the backup task \"%2\" "
                                "(entry %3)."))
                          .arg(e.Dir, e.BuTask, StatusTexts::EntryNumber(int(i) + 1));
        return false;
    }
    return true;
}

int DirsentryMonitor::entryNumber(const TMonTask *entry) const
{
    // Returns 0 for a pointer that is no longer in the list; the worker callbacks rely on this to
    // ignore removed entries.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].get() == entry)
            return int(i) + 1;
    }
    return 0;
}

QString DirsentryMonitor::NowText() const
{
    return StatusTexts::DateTime(m_services.now());
}

void DirsentryMonitor::AddLog(const QString &text)
{
    // A failed write is reported to the view only; the line itself is still emitted below.
    if (m_log.IsOpen() && !m_log.Write(text)) {
        // The file is closed now; the pass goes on and the view still gets every line.
        Q_EMIT LogLine(QStringLiteral("  *** ") +
                       QString(_("Log file could not be written: %1")).arg(m_log.LastError()));
    }
    Q_EMIT LogLine(text);
}

void DirsentryMonitor::CheckEntries()
{
    for (auto &e : m_entries) {
        // Every entry is checked, disabled ones included, so an unchecked entry can also become
        // mtInvalid here.
        if (!QFileInfo(e->BuTask).isFile()) {
            taskMissing(*e);
            continue;
        }
        taskFileBack(*e);
        if (!QFileInfo(e->Dir).isDir()) {
            AddLog(QString(_("Directory \"%1\" not found!")).arg(e->Dir));
            e->MonStatus = mtInvalid;
            continue;
        }
        if (m_reader.CheckTask(e->BuTask) != TaskReader::Usable)
            e->MonStatus = mtInvalid;
        // The settings are read even after a failed check; the line below is logged for any entry
        // that is mtInvalid at this point, including ones that were already invalid before.
        m_reader.ReadTaskSettings(*e);
        if (e->MonStatus == mtInvalid)
            AddLog(TaskReader::InvalidSettingsText(e->BuTask));
    }
    Q_EMIT ListChanged();
}

void DirsentryMonitor::taskMissing(TMonTask &entry)
{
    AddLog(_("Task not found") + QStringLiteral(": ") + entry.BuTask);
    // Only the first report for an entry saves its status and warns; later calls only log the
    // missing task.
    if (!entry.TaskMissing) {
        entry.TaskMissing = true;
        entry.KeptStatus = entry.MonStatus;
        Q_EMIT Warning(
            _("File change monitoring with direct backup"),
            _("Task not found") + QStringLiteral(": ") + entry.BuTask + QStringLiteral("\r\n") +
                _("The entry stays in the list and is monitored again once the task file is back."));
    } else if (entry.MonStatus != mtInvalid) {
        entry.KeptStatus = entry.MonStatus; // the check mark was changed meanwhile
    }
    entry.MonStatus = mtInvalid;
}

bool DirsentryMonitor::StartMonitoring(QString *error)
{
    // A second call while monitoring is a no-op that reports success.
    if (m_monitoring)
        return true;
    bool any = false;
    for (auto &e : m_entries) {
        // A task file that returned before the start gives the entry its kept status back, so it
        // can count as enabled below.
        if (e->TaskMissing && QFileInfo(e->BuTask).isFile())
            taskFileBack(*e);
        if (e->MonStatus != mtEnabled)
            continue;
        const int check = m_reader.CheckTask(e->BuTask);
        if (check == TaskReader::NotFound) {
            taskMissing(*e);
        } else if (check != TaskReader::Usable) {
            e->MonStatus = mtInvalid;
            AddLog(TaskReader::InvalidSettingsText(e->BuTask));
        } else {
            // A nonzero result from ReadTaskSettings makes the entry invalid.
            e->MonStatus = m_reader.ReadTaskSettings(*e) == 0 ? e->MonStatus : mtInvalid;
        }
        any = any || e->MonStatus == mtEnabled;
    }
    Q_EMIT ListChanged();
    if (!any) {
        if (error)
            *error = _("Please specify at least one directory to be monitored!");
        return false;
    }
    m_fileCount = 0;
    // An interval of 0 or less gives -1: Tick only lowers positive counts, so the count never
    // reaches 0 and periodic passes stay off; 1800 gives a pass after 1800 ticks.
    m_buInterval = m_config.interval > 0 ? m_config.interval : -1;
    m_timeCount = m_buInterval;
    m_lastPassStart = m_services.now();
    // Only watchers started here count toward WatchersReady; ones re-armed later by the poll do
    // not.
    m_watchersStarted = 0;
    m_watchersReady = 0;
    QList<int> watched;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        TMonTask &e = *m_entries[i];
        e.DirLost = false;
        e.StaleRoot.clear();
        // An enabled entry whose folder is missing now gets no watcher, and the poll skips it too,
        // because it has neither a watcher nor DirLost.
        if (e.MonStatus != mtEnabled || !QFileInfo(e.Dir).isDir())
            continue;
        m_fileCount += e.FileList.Count();
        if (!startWatch(int(i) + 1, true, error)) {
            // Undo what was started so that the state stays "off".
            for (auto &other : m_entries) {
                if (other->DirWatch)
                    other->DirWatch->Stop();
                other->DirWatch.reset();
            }
            Q_EMIT ListChanged();
            return false;
        }
        watched.append(int(i) + 1);
    }
    m_monitoring = true;
    m_timer.start();
    m_dirPoll.start();
    // Here the count covers only enabled entries that got a watcher, unlike the total made in
    // LoadSettings.
    setTbStatus(m_fileCount > 0 ? tbsRun : tbsWait);
    Q_EMIT MonitoringChanged(true);
    Q_EMIT ListChanged();
    // The watchers run first, so that nothing changed during the scan is missed.
    if (m_config.catchUp)
        CatchUp(watched);
    return true;
}

bool DirsentryMonitor::startWatch(int id, bool initial, QString *error)
{
    TMonTask &e = *m_entries.at(id - 1);
    auto watch = m_services.watchers();
    // The 1-based number captured here routes every report of this watcher to its entry.
    connect(watch.get(), &ChangeSource::Notify, this,
            [this, id](int action, const QString &name) { DirWatchNotify(id, action, name); });
    connect(watch.get(), &ChangeSource::Error, this, [this, id](int code, const QString &message) {
        AddLog(QStringLiteral("  *** ") + NowText() + QStringLiteral(" - ") + StatusTexts::EntryNumber(id) +
               QStringLiteral(": ") + message);
        // An overflow means events were dropped, so the folder is scanned for recent changes; a
        // lost root waits for the folder to return.
        if (code == ChangeSource::OverflowError)
            Rescan(id);
        else if (ChangeSource::IsRootLost(code))
            dirLost(id, code == ChangeSource::RootUnmountedError);
    });
    if (initial) {
        connect(watch.get(), &ChangeSource::Ready, this, [this] {
            // Fires once, when the last initial watcher reports ready: with three started it is
            // emitted on the third Ready.
            if (++m_watchersReady == m_watchersStarted)
                Q_EMIT WatchersReady(m_watchersStarted);
        });
        ++m_watchersStarted;
    }
    QString message;
    if (!watch->Start(e.Dir, &message)) {
        if (error)
            *error = message;
        return false;
    }
    // Only a watcher that started is stored, so a failed start leaves DirWatch as it was.
    e.DirWatch = std::move(watch);
    return true;
}

void DirsentryMonitor::dirLost(int id, bool unmounted)
{
    TMonTask *e = Entry(id);
    // Repeated loss reports and reports after monitoring stopped are ignored.
    if (!e || e->DirLost || !m_monitoring)
        return;
    // The watcher is let go at the next check, not inside its own report.
    e->DirLost = true;
    // When an unmount left the folder itself behind (a mount point such as /mnt/disk now lying on
    // /), the root it now lies on is kept, so that empty folder is not taken for the returning
    // one.
    e->StaleRoot = unmounted && QFileInfo(e->Dir).isDir() ? QStorageInfo(e->Dir).rootPath() : QString();
    AddLog(NowText() + QStringLiteral(" - ") + StatusTexts::EntryNumber(id) + QStringLiteral(": ") +
           QString(_("Directory \"%1\" removed, waiting for it to return")).arg(e->Dir));
    Q_EMIT ListChanged();
}

// Runs every two seconds from m_dirPoll while monitoring.
void DirsentryMonitor::CheckLostDirectories()
{
    if (!m_monitoring)
        return;
    QList<int> back;
    bool taskBack = false;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        TMonTask &e = *m_entries[i];
        const int id = int(i) + 1;
        // A task file that was missing at the start is back: the entry is armed like a folder
        // that returned, and what it kept pending counts again.
        if (e.TaskMissing && QFileInfo(e.BuTask).isFile()) {
            taskFileBack(e);
            taskBack = true;
            // A disabled entry whose task file returned only gets its status back; it is not
            // armed.
            if (e.MonStatus != mtEnabled)
                continue;
            if (m_reader.CheckTask(e.BuTask) != TaskReader::Usable || m_reader.ReadTaskSettings(e) != 0) {
                e.MonStatus = mtInvalid;
                AddLog(TaskReader::InvalidSettingsText(e.BuTask));
                continue;
            }
            AddLog(NowText() + QStringLiteral(" - ") + StatusTexts::EntryNumber(id) + QStringLiteral(": ") +
                   QString(_("Task \"%1\" found again")).arg(e.BuTask));
            m_fileCount += e.FileList.Count();
            // Marked lost so the code below starts its watcher like that of a returning folder.
            e.DirLost = true;
            e.StaleRoot.clear();
        }
        // Skips disabled entries and ones that were never watched.
        if (e.MonStatus != mtEnabled || (!e.DirWatch && !e.DirLost))
            continue;
        // Also a loss the watcher did not report (a folder replaced by another one).
        if (!e.DirLost && !QFileInfo(e.Dir).isDir())
            dirLost(id);
        if (!e.DirLost)
            continue;
        // The old watcher is stopped and released here, outside its own signal, before a new one
        // is tried.
        if (e.DirWatch) {
            e.DirWatch->Stop();
            e.DirWatch.reset();
        }
        if (!QFileInfo(e.Dir).isDir())
            continue;
        // The empty mount point left behind is not the folder; wait for its file system.
        if (!e.StaleRoot.isEmpty() && QStorageInfo(e.Dir).rootPath() == e.StaleRoot)
            continue;
        // A watcher that cannot start yet is tried again at the next check.
        if (!startWatch(id, false, nullptr))
            continue;
        // The loss markers are cleared only after a new watcher started.
        e.DirLost = false;
        e.StaleRoot.clear();
        AddLog(NowText() + QStringLiteral(" - ") + StatusTexts::EntryNumber(id) + QStringLiteral(": ") +
               QString(_("Directory \"%1\" watched again")).arg(e.Dir));
        back.append(id);
    }
    if (back.isEmpty()) {
        // A returned task file that was not armed, for instance because its settings are invalid,
        // still changes the list.
        if (taskBack)
            Q_EMIT ListChanged();
        return;
    }
    // What arrived in the folder before the watcher was back.
    CatchUp(back);
    Q_EMIT ListChanged();
}

// One job is built per entry whose destination is reachable, and all of them run on a single
// background thread; its results come back through onScanned.
void DirsentryMonitor::CatchUp(const QList<int> &ids)
{
    QList<CatchUpJob> jobs;
    for (int id : ids) {
        const TMonTask *e = Entry(id);
        if (!e)
            continue;
        QString dest = e->DestDir;
        QString label;
        QString shown;
        const int resolved = m_services.probe->ResolveVolume(&dest, &label);
        if (resolved == 2 || dest.isEmpty() || !m_services.probe->Available(dest, label, &shown)) {
            // Every file would look new; the next start, or the next change, catches up.
            AddLog(NowText() + QStringLiteral(" - ") + StatusTexts::EntryNumber(id) + QStringLiteral(": ") +
                   QString(_("Catch-up skipped: backup destination \"%1\" not available")).arg(e->DestDir));
            continue;
        }
        CatchUpJob job;
        job.id = id;
        job.dir = e->Dir;
        job.destRoot = dest;
        job.drv = e->DrvId;
        job.compress = e->Compress;
        job.noComp = e->NoCompCommaText;
        job.filter = e->MonFilter;
        jobs.append(std::move(job));
    }
    if (jobs.isEmpty())
        return;
    auto scanner = std::make_unique<CatchUpScanner>(std::move(jobs));
    // The generation captured now lets onScanned drop results that arrive after stopScans.
    const quint64 generation = m_scanGeneration;
    connect(scanner.get(), &CatchUpScanner::Scanned, this,
            [this, generation](int id, const QStringList &files) { onScanned(generation, id, files); });
    connect(scanner.get(), &QThread::finished, this,
            [this] { std::erase_if(m_scans, [](const auto &s) { return s->isFinished(); }); });
    // Low priority keeps the scan from competing with the window and the watchers.
    scanner->start(QThread::LowPriority);
    m_scans.push_back(std::move(scanner));
}

void DirsentryMonitor::onScanned(quint64 generation, int id, const QStringList &files)
{
    TMonTask *e = Entry(id);
    // Results are dropped when they are stale, monitoring stopped, or the entry is gone or no
    // longer enabled.
    if (generation != m_scanGeneration || !m_monitoring || !e || e->MonStatus != mtEnabled)
        return;
    int queued = 0;
    for (const QString &file : files) {
        // Add returns false for a name that is already queued, so it is neither counted nor
        // journaled twice.
        if (e->FileList.Add(file)) {
            // Journaled like a change seen by the watcher, so the queue survives a kill even
            // when the next start does not catch up.
            m_journal.Added(e->BuTask, e->Dir, file);
            ++m_fileCount;
            ++queued;
        }
    }
    AddLog(NowText() + QStringLiteral(" - ") + StatusTexts::EntryNumber(id) + QStringLiteral(": ") +
           QString(_("%1 file(s) changed while not monitoring queued for backup")).arg(queued));
    Q_EMIT ListChanged();
}

bool DirsentryMonitor::Scanning() const
{
    return std::any_of(m_scans.begin(), m_scans.end(), [](const auto &s) { return !s->isFinished(); });
}

void DirsentryMonitor::stopScans()
{
    // Results still on their way belong to an old generation and are dropped.
    ++m_scanGeneration;
    // The generation was raised before aborting, so no result from these scanners is taken any
    // more.
    for (auto &s : m_scans)
        s->Abort();
    m_scans.clear();
}

void DirsentryMonitor::StopMonitoring()
{
    // The order matters: scans and watchers stop first so no new names arrive, then the last pass
    // copies what is queued, and only then are the watchers released.
    stopScans();
    m_dirPoll.stop();
    for (auto &e : m_entries) {
        e->DirLost = false;
        e->StaleRoot.clear();
        if (e->DirWatch)
            e->DirWatch->Stop();
    }
    // A worker of an earlier pass finishes first, so that its files are not queued twice
    // and the last pass can take every entry.
    WaitForWorkers();
    // The final pass runs only when files are queued; StartBackup(true) waits for its workers and
    // saves.
    if (m_fileCount > 0)
        StartBackup(true);
    for (auto &e : m_entries)
        e->DirWatch.reset();
    m_timer.stop();
    const bool was = m_monitoring;
    m_monitoring = false;
    // Clears any outstanding request for an instant pass.
    m_instantBackup = false;
    setTbStatus(tbsOff);
    if (was)
        Q_EMIT MonitoringChanged(false);
    Q_EMIT ListChanged();
}

void DirsentryMonitor::DirWatchNotify(int id, int action, const QString &fileName)
{
    TMonTask *e = Entry(id);
    if (!e || fileName.isEmpty())
        return;
    // Only regular files are backed up, as by the catch-up scan: a pipe or socket could never
    // be copied and would come back at every pass, and a link is not followed.
    const QFileInfo info(QDir(e->Dir).filePath(fileName));
    if (info.isSymLink())
        return;
    if (info.isDir()) {
        // A folder renamed inside the tree brings its files under new names, as a renamed file
        // does; the watcher reports only the folder. (A new folder's files are reported.)
        if (action == ChangeSource::RenamedNew) {
            const QDir base(e->Dir);
            // Hidden files are included and links are not followed, matching the checks for single
            // files below.
            QDirIterator it(info.filePath(), QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString rel = base.relativeFilePath(it.next());
                // Contains is checked first, so a name already queued is not even run through the
                // filter.
                if (!e->FileList.Contains(rel) && e->MonFilter.Passes(rel) && e->FileList.Add(rel)) {
                    ++m_fileCount;
                    m_journal.Added(e->BuTask, e->Dir, rel);
                }
            }
        }
        return;
    }
    // A path that no longer exists passes on to the removal branch; an existing pipe, socket or
    // device is dropped.
    if (info.exists() && !info.isFile())
        return;
    // Removals and the old name of a rename leave the queue; every other action queues the name.
    if (action == ChangeSource::Removed || action == ChangeSource::RenamedOld) {
        // Remove returns false for a name that was not queued, so the count stays equal to the
        // number of files queued.
        if (e->FileList.Remove(fileName)) {
            --m_fileCount;
            m_journal.Removed(e->BuTask, e->Dir, fileName);
        }
        return;
    }
    if (e->FileList.Contains(fileName))
        return;
    // A name that the filter rejects is neither queued nor journaled.
    if (e->MonFilter.Passes(fileName) && e->FileList.Add(fileName)) {
        ++m_fileCount;
        m_journal.Added(e->BuTask, e->Dir, fileName);
    }
}

// Called after a watcher overflow: it queues every file of the folder changed since the last pass
// started.
void DirsentryMonitor::Rescan(int id)
{
    TMonTask *e = Entry(id);
    if (!e || !QFileInfo(e->Dir).isDir())
        return;
    // File times can be coarser than the clock; a little slack keeps edge cases queued.
    const QDateTime since = m_lastPassStart.isValid() ? m_lastPassStart.addSecs(-2) : QDateTime();
    const QDir base(e->Dir);
    int queued = 0;
    QDirIterator it(e->Dir, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        // A file is skipped only when both its content time and its metadata time are older, so a
        // file moved in with an old modification time still counts.
        if (since.isValid() && info.lastModified() < since && info.metadataChangeTime() < since)
            continue;
        const QString rel = base.relativeFilePath(info.filePath());
        if (!e->FileList.Contains(rel) && e->MonFilter.Passes(rel) && e->FileList.Add(rel)) {
            ++m_fileCount;
            ++queued;
            m_journal.Added(e->BuTask, e->Dir, rel);
        }
    }
    AddLog(
        QStringLiteral("  *** ") + NowText() + QStringLiteral(" - ") + StatusTexts::EntryNumber(id) +
        QStringLiteral(": ") +
        QString(_("Changes were lost; the directory was scanned again and %1 file(s) queued.")).arg(queued));
}

// Runs once a second while monitoring.
void DirsentryMonitor::Tick()
{
    const TTaskBarStatus before = m_tbStatus;
    // Taken before any pass below starts, so a pass that empties the queue shows up on the taskbar
    // only at the next tick.
    const TTaskBarStatus s = m_fileCount != 0 ? tbsRun : tbsWait;
    // With an interval of 3 the count goes 3, 2, 1, 0; the pass runs on the third tick and the
    // count is set back to 3.
    if (m_timeCount > 0)
        --m_timeCount;
    // Only enabled entries are freed here; StartBackup and WaitForWorkers free the workers of
    // every entry.
    freeFinishedWorkers(true);
    // The log is closed between passes once no worker writes to it; StartBackup opens it again.
    if (m_log.IsOpen() && !WorkersRunning())
        m_log.Close();
    if (m_timeCount == 0) {
        m_timeCount = m_buInterval;
        StartBackup(false);
        m_instantBackup = false;
        // A periodic pass warns only when an entry missed its destination more than 3 times; an
        // instant pass warns at the first miss (threshold 0, ErrCount 1).
        CheckErrors(3);
    } else if (m_instantBackup) {
        // An instant request is served at the next tick and leaves the countdown as it is.
        StartBackup(false);
        m_instantBackup = false;
        CheckErrors(0);
    }
    m_tbStatus = s;
    if (m_tbStatus != before)
        Q_EMIT TaskBarStatusChanged(m_tbStatus);
    Q_EMIT Ticked();
    Q_EMIT ListChanged();
}

void DirsentryMonitor::StartBackup(bool wait)
{
    // Freeing finished workers first lets an entry whose last worker has ended get a new one in
    // this pass.
    freeFinishedWorkers(false);
    bool pending = false;
    for (const auto &e : m_entries)
        pending = pending || (e->MonStatus == mtEnabled && !e->FileList.IsEmpty());
    if (pending) {
        // The log is opened only for a pass with work to do, dated by the service clock; a failure
        // is reported to the view only.
        if (m_config.writeLog && !m_log.IsOpen() && !m_log.Open(m_services.now().date()))
            Q_EMIT LogLine(QStringLiteral("  *** ") +
                           QString(_("Log file could not be opened: %1")).arg(m_log.LastError()));
        // Rescan uses this time to choose which files are recent.
        m_lastPassStart = m_services.now();
        for (size_t i = 0; i < m_entries.size(); ++i) {
            TMonTask *e = m_entries[i].get();
            const int n = int(i) + 1;
            if (e->MonStatus != mtEnabled || e->FileList.IsEmpty())
                continue;
            // The worker of the previous pass is still busy: the files wait for the next pass.
            if (e->BuThread)
                continue;
            QString dest = e->DestDir;
            QString label;
            QString shown;
            const int resolved = m_services.probe->ResolveVolume(&dest, &label);
            const bool available =
                resolved != 2 && !dest.isEmpty() && m_services.probe->Available(dest, label, &shown);
            if (!available) {
                // The name shown is the first non-empty one of the probe's text, the volume label,
                // the drive part and the whole destination.
                if (shown.isEmpty())
                    shown = label;
                if (shown.isEmpty())
                    shown = DestinationLayout::DrivePart(dest);
                if (shown.isEmpty())
                    shown = dest; // Linux paths have no drive part; name the place itself
                AddLog(QStringLiteral(" *** ") + NowText() + QStringLiteral(" - ") +
                       StatusTexts::EntryNumber(n) + QStringLiteral(": ") +
                       QString(_("Drive \"%1\" not ready!")).arg(shown));
                // ErrCount rises with every pass that finds the destination missing and goes back
                // to 0 when a worker starts; CheckErrors reads it.
                ++e->ErrCount;
                continue;
            }
            TBackupThread::Job job;
            job.id = n;
            job.dest = dest;
            job.base = e->Dir;
            job.drv = e->DrvId;
            job.noComp = e->NoCompCommaText;
            job.files = e->FileList.Items();
            job.compress = e->Compress;
            job.retain = e->RetainBak;
            auto worker = std::make_unique<TBackupThread>(std::move(job), m_services.copier,
                                                          [this] { return NowText(); });
            connect(worker.get(), &TBackupThread::Report, this, &DirsentryMonitor::AddLog);
            connect(worker.get(), &QThread::finished, this, [this, e] { onWorkerFinished(e); });
            connect(worker.get(), &TBackupThread::FileDone, this,
                    [this, e, w = worker.get()](const QString &file) { onFileDone(e, w, file); });
            // The entry's queue leaves the count at hand-over; files that fail are added back in
            // onWorkerFinished.
            m_fileCount -= e->FileList.Count();
            // Saved as pending until the worker reports them copied.
            e->BuFiles = e->FileList;
            e->FileList.Clear();
            e->ErrCount = 0;
            e->BuDone = false;
            e->BuThread = std::move(worker);
            e->BuThread->start();
        }
        Q_EMIT ListChanged();
    }
    // With wait set, as StopMonitoring calls it, the pass is finished and the log closed before
    // returning.
    if (wait) {
        WaitForWorkers();
        m_log.Close();
    }
    // A tick with nothing to copy leaves the settings file alone (no disk write every pass).
    if (pending || wait)
        SaveSettings();
}

void DirsentryMonitor::onWorkerFinished(TMonTask *entry)
{
    // The entry may have been removed meanwhile; only known entries are touched.
    if (entryNumber(entry) == 0 || !entry->BuThread)
        return;
    // From here on the entry's pending set is FileList alone, including the failed files added
    // below.
    entry->BuFiles.Clear();
    for (const QString &file : entry->BuThread->FailedFiles()) {
        if (entry->FileList.Add(file))
            ++m_fileCount;
    }
    // The thread object is kept until freeFinishedWorkers joins and releases it; BuDone marks it
    // as finished.
    entry->BuDone = true;
    // The saved list loses the files this worker copied, and keeps the ones it queued again.
    SaveSettings();
    Q_EMIT ListChanged();
}

void DirsentryMonitor::onFileDone(TMonTask *entry, const TBackupThread *worker, const QString &file)
{
    // Reports from an older worker, or for a removed entry, are ignored.
    if (entryNumber(entry) == 0 || entry->BuThread.get() != worker)
        return;
    // Queued again meanwhile: it stays pending.
    if (entry->BuFiles.Remove(file) && !entry->FileList.Contains(file))
        m_journal.Removed(entry->BuTask, entry->Dir, file);
}

void DirsentryMonitor::StopWorkers()
{
    // This only asks each running worker to stop; WaitForWorkers does the waiting.
    for (auto &e : m_entries) {
        if (e->BuThread && !e->BuDone)
            e->BuThread->RequestStop();
    }
}

bool DirsentryMonitor::WorkersRunning() const
{
    // BuDone tells a worker that is still running from one that finished but was not yet released.
    for (const auto &e : m_entries) {
        if (e->BuThread && !e->BuDone)
            return true;
    }
    return false;
}

void DirsentryMonitor::WaitForWorkers()
{
    // The event loop must run here: finished arrives as a queued signal and sets BuDone, so
    // without processEvents this loop would never end. Each round waits at most 100 ms.
    while (WorkersRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents, 100);
    freeFinishedWorkers(false);
}

void DirsentryMonitor::freeFinishedWorkers(bool enabledOnly)
{
    for (auto &e : m_entries) {
        if (enabledOnly && e->MonStatus != mtEnabled)
            continue;
        if (e->BuThread && e->BuDone) {
            // wait joins the thread before its object is destroyed, since finished may be emitted
            // before the thread has fully ended.
            e->BuThread->wait();
            e->BuThread.reset();
            e->BuDone = false;
        }
    }
}

void DirsentryMonitor::CheckErrors(int threshold)
{
    const TMonTask *worst = nullptr;
    int number = 0;
    // Picks the enabled entry with the highest ErrCount; on a tie the first entry wins.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const TMonTask *e = m_entries[i].get();
        if (e->MonStatus == mtEnabled && (!worst || e->ErrCount > worst->ErrCount)) {
            worst = e;
            number = int(i) + 1;
        }
    }
    // Warns only when ErrCount exceeds the threshold: with threshold 3, an ErrCount of 4 warns and
    // names "the last 4 backups".
    if (!worst || threshold >= worst->ErrCount)
        return;
    const QString crlf = QStringLiteral("\r\n");
    QString text = QString(_("Backup destination \"%1\" not available!")).arg(worst->DestDir) + crlf +
                   QString(_("Monitored directory \"%1\""))
                       .arg(StatusTexts::EntryNumber(number) + QStringLiteral(": ") + worst->Dir) +
                   crlf;
    // The sentence about repeated failures is added only for periodic passes.
    if (threshold > 0)
        text += QString(_("This was the case with the last %1 backups.")).arg(worst->ErrCount) + crlf;
    text += _("Please check that the backup medium is connected correctly!");
    Q_EMIT Warning(_("File change monitoring with direct backup"), text);
}

void DirsentryMonitor::setTbStatus(TTaskBarStatus status)
{
    // Emits only on a real change.
    if (m_tbStatus == status)
        return;
    m_tbStatus = status;
    Q_EMIT TaskBarStatusChanged(status);
}

QString DirsentryMonitor::CountdownText() const
{
    return StatusTexts::Countdown(m_timeCount, Periodic());
}

QString DirsentryMonitor::FileCountText() const
{
    return StatusTexts::FileCount(m_fileCount);
}

// Lists only the queued files of enabled entries, each prefixed with its entry number, and "No
// files" when there are none.
QStringList DirsentryMonitor::PendingFilesText() const
{
    QStringList lines;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const TMonTask &e = *m_entries[i];
        if (e.MonStatus != mtEnabled)
            continue;
        for (const QString &f : e.FileList.Items())
            lines.append(StatusTexts::EntryNumber(int(i) + 1) + QStringLiteral(": ") + f);
    }
    if (lines.isEmpty())
        lines.append(_("No files"));
    return lines;
}
