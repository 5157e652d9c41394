/*
 * Tests DirsentryMonitor in-process, with fakes standing in for the watchers, the copier and the
 * destination probe. Each test builds a monitor with make() and fires watcher events through the
 * FakeChangeSource it created. Time is driven by calling Tick() directly: with the interval of 3
 * set in make(), the third tick after a change starts a pass. Passes run on worker threads, so
 * tests call WaitForWorkers() before looking at copies. The settings file and the journal sit in
 * the temporary folder. pendingAfterCrash() loads copies of them into a second monitor to see what
 * a restart would take up.
 */
#include "dirsentry/dirsentrymonitor.h"
#include "dirsentry/dirsentrysettings.h"
#include "fakecopier.h"
#include "fakes.h"
#include "foundation/clock.h"
#include "taskfile.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Creates the parent folders and writes "x" by default. A failed open is not reported, so tests
// check the outcome through the monitor.
void touch(const QString &path, const QByteArray &data = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(data);
}

} // namespace

// Fields are rebuilt in init(), so each test starts with an empty sandbox, fresh fakes and no
// monitor.
class TestDirsentryMonitor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void queueRules();
    void onlyRegularFilesAreQueued();
    void namesDifferingInCaseAreTwoFiles();
    void renamedFolderQueuesItsFiles();
    void periodicPassCopiesAndSaves();
    void filesOfARunningPassStaySaved();
    void unavailableDestinationKeepsFiles();
    void overflowRescansChangedFiles();
    void stopRunsLastPass();
    void settingsRoundTrip();
    void noEnabledEntry();
    void logFileOfTheDay();
    void queueSurvivesACrash();
    void copiedFilesLeaveTheSavedQueue();
    void quitDuringAPassLosesNoFile();

private:
    // Builds a monitor with the given number of entries. Entry 0 watches m_src and entry i watches
    // src<i>. All entries share m_dest and exclude the type "tmp". The monitor is kept in
    // m_monitor and a raw pointer is returned.
    DirsentryMonitor *make(int entries = 1);
    // The pending files of entry 1 a restart would take up if the process died now.
    QStringList pendingAfterCrash();
    // QList::value gives nullptr for a watcher not created yet. Tests assume the watchers are
    // created in entry order, so source(i) belongs to the i-th entry.
    FakeChangeSource *source(int i) { return m_sources.value(i); }

    std::unique_ptr<QTemporaryDir> m_tmp;
    std::shared_ptr<FakeCopier> m_copier;
    std::shared_ptr<FakeProbe> m_probe;
    // Not owning: the monitor owns each source through the unique_ptr returned by the factory. The
    // pointers are valid only while m_monitor lives.
    QList<FakeChangeSource *> m_sources;
    std::unique_ptr<DirsentryMonitor> m_monitor;
    // Collected from LogLine and Warning, so tests can check the text of each pass.
    QStringList m_log;
    QStringList m_warnings;
    QString m_src;
    QString m_dest;
};

void TestDirsentryMonitor::init()
{
    m_tmp = std::make_unique<QTemporaryDir>();
    m_copier = std::make_shared<FakeCopier>();
    m_probe = std::make_shared<FakeProbe>();
    m_sources.clear();
    m_log.clear();
    m_warnings.clear();
    m_src = m_tmp->filePath(QStringLiteral("src"));
    m_dest = m_tmp->filePath(QStringLiteral("dest"));
    QDir().mkpath(m_src);
}

void TestDirsentryMonitor::cleanup()
{
    // Destroys the monitor and with it the fake sources; init() then clears the stale pointers.
    m_monitor.reset();
}

DirsentryMonitor *TestDirsentryMonitor::make(int entries)
{
    DirsentryMonitor::Services services;
    // Each watcher the monitor starts is created here and recorded, so a test can fire events at
    // it.
    services.watchers = [this] {
        auto s = std::make_unique<FakeChangeSource>();
        m_sources.append(s.get());
        return std::unique_ptr<ChangeSource>(std::move(s));
    };
    services.copier = m_copier;
    services.probe = m_probe;
    m_monitor = std::make_unique<DirsentryMonitor>(services);
    m_monitor->SetIniName(m_tmp->filePath(QStringLiteral("Dirsentry.ini")));
    m_monitor->SetTaskReader(TaskReader(QStringLiteral("Drv?"), QString()));
    m_monitor->SetLogFolder(m_tmp->path());
    connect(m_monitor.get(), &DirsentryMonitor::LogLine, this, [this](const QString &l) { m_log.append(l); });
    connect(m_monitor.get(), &DirsentryMonitor::Warning, this,
            [this](const QString &, const QString &text) { m_warnings.append(text); });
    for (int i = 0; i < entries; ++i) {
        const QString dir = i == 0 ? m_src : m_tmp->filePath(QStringLiteral("src%1").arg(i));
        QDir().mkpath(dir);
        const QString task = m_tmp->filePath(QStringLiteral("task%1.buj").arg(i));
        // The fourth group gives the task its Exclude=tmp key, which the tests use as the excluded
        // file type.
        WriteTaskFile(task, {m_dest, {dir}, {}, {{QStringLiteral("Exclude"), QStringLiteral("tmp")}}});
        m_monitor->Entries().push_back(std::make_unique<TMonTask>(task, dir));
    }
    // Three ticks per pass. Tests call Tick() themselves, so no real time passes.
    m_monitor->Config().interval = 3;
    m_monitor->Config().catchUp = false; // the pending lists here are the tests' own
    return m_monitor.get();
}

void TestDirsentryMonitor::queueRules()
{
    DirsentryMonitor *m = make();
    QString error;
    QVERIFY(m->StartMonitoring(&error));
    FakeChangeSource *s = source(0);
    QVERIFY(s->running);
    QCOMPARE(s->dir, m_src);
    touch(m_src + QStringLiteral("/a.txt"));
    s->fire(ChangeSource::Modified, QStringLiteral("a.txt"));
    // A second report of the same file adds no second entry.
    s->fire(ChangeSource::Modified, QStringLiteral("a.txt"));
    s->fire(ChangeSource::Removed, QStringLiteral("A.TXT")); // another file: a.txt stays
    QCOMPARE(m->FileCount(), 1);
    s->fire(ChangeSource::Added, QStringLiteral("b.txt"));
    // Added and then removed leaves nothing to copy, so the count stays 1.
    s->fire(ChangeSource::Removed, QStringLiteral("b.txt"));
    QCOMPARE(m->FileCount(), 1);
    s->fire(ChangeSource::Added, QStringLiteral("x.tmp")); // excluded type
    QDir().mkpath(m_src + QStringLiteral("/newdir"));
    s->fire(ChangeSource::Added, QStringLiteral("newdir")); // folders are not files
    QCOMPARE(m->FileCount(), 1);
    s->fire(ChangeSource::RenamedOld, QStringLiteral("a.txt"));
    // The old and new name arrive as a pair: the queued a.txt becomes c.txt, and the count stays
    // 1.
    s->fire(ChangeSource::RenamedNew, QStringLiteral("c.txt"));
    QCOMPARE(m->Entry(1)->FileList.Items(), QStringList{QStringLiteral("c.txt")});
    QCOMPARE(m->FileCount(), 1);
}

// Pipes, sockets and links are left alone, as the catch-up scan leaves them: a pipe could never
// be copied and would fail at every pass.
void TestDirsentryMonitor::onlyRegularFilesAreQueued()
{
    DirsentryMonitor *m = make();
    QString error;
    QVERIFY(m->StartMonitoring(&error));
    FakeChangeSource *s = source(0);
    // A named pipe: it exists but is no regular file, so it must not be queued.
    QCOMPARE(::mkfifo(QFile::encodeName(m_src + QStringLiteral("/pipe.txt")).constData(), 0600), 0);
    s->fire(ChangeSource::Added, QStringLiteral("pipe.txt"));
    touch(m_tmp->filePath(QStringLiteral("secret.txt")));
    // Even a link to an existing regular file is left out.
    QVERIFY(QFile::link(m_tmp->filePath(QStringLiteral("secret.txt")), m_src + QStringLiteral("/link.txt")));
    s->fire(ChangeSource::Added, QStringLiteral("link.txt"));
    QVERIFY(
        QFile::link(m_tmp->filePath(QStringLiteral("gone.txt")), m_src + QStringLiteral("/dangling.txt")));
    s->fire(ChangeSource::Modified, QStringLiteral("dangling.txt"));
    QCOMPARE(m->FileCount(), 0);
    touch(m_src + QStringLiteral("/a.txt"));
    s->fire(ChangeSource::Modified, QStringLiteral("a.txt"));
    // A file already gone again is still queued; the pass tells what became of it.
    s->fire(ChangeSource::Modified, QStringLiteral("vanished.txt"));
    // The vanished file is queued next to a.txt; only pipes, links and dangling links are left
    // out.
    QCOMPARE(m->Entry(1)->FileList.Items(),
             (QStringList{QStringLiteral("a.txt"), QStringLiteral("vanished.txt")}));
}

// Renaming a folder is reported for the folder only; its files have no copies under the new
// names yet, just as a renamed file has none.
// "a.txt" and "A.txt" are two files here: a change of one must not hide a change of the other.
void TestDirsentryMonitor::namesDifferingInCaseAreTwoFiles()
{
    DirsentryMonitor *m = make();
    QString error;
    QVERIFY(m->StartMonitoring(&error));
    FakeChangeSource *s = source(0);
    touch(m_src + QStringLiteral("/a.txt"), "lower");
    touch(m_src + QStringLiteral("/A.txt"), "upper");
    s->fire(ChangeSource::Modified, QStringLiteral("a.txt"));
    s->fire(ChangeSource::Added, QStringLiteral("A.txt"));
    QCOMPARE(m->FileCount(), 2);
    // The expected order puts "A.txt" before "a.txt", a case-sensitive order, with both names
    // kept.
    QCOMPARE(m->Entry(1)->FileList.Items(), (QStringList{QStringLiteral("A.txt"), QStringLiteral("a.txt")}));
    // Three ticks match the interval of 3 and start one pass.
    for (int i = 0; i < 3; ++i)
        m->Tick();
    m->WaitForWorkers();
    // Two copies, one for each spelling.
    QCOMPARE(m_copier->calls.size(), 2);
}

void TestDirsentryMonitor::renamedFolderQueuesItsFiles()
{
    DirsentryMonitor *m = make();
    QString error;
    QVERIFY(m->StartMonitoring(&error));
    FakeChangeSource *s = source(0);
    touch(m_src + QStringLiteral("/new/a.txt"));
    touch(m_src + QStringLiteral("/new/deep/b.txt"));
    touch(m_src + QStringLiteral("/new/x.tmp")); // excluded type
    QVERIFY(QFile::link(m_src + QStringLiteral("/new/a.txt"), m_src + QStringLiteral("/new/link.txt")));
    s->fire(ChangeSource::RenamedOld, QStringLiteral("old"));
    s->fire(ChangeSource::RenamedNew, QStringLiteral("new"));
    // The renamed folder is walked: regular files at any depth are queued, while the excluded
    // x.tmp and the link are not.
    QCOMPARE(m->Entry(1)->FileList.Items(),
             (QStringList{QStringLiteral("new/a.txt"), QStringLiteral("new/deep/b.txt")}));
    QCOMPARE(m->FileCount(), 2);
    // A folder that is added is not walked here: the watcher reports each of its files.
    touch(m_src + QStringLiteral("/added/c.txt"));
    s->fire(ChangeSource::Added, QStringLiteral("added"));
    QCOMPARE(m->FileCount(), 2);
}

void TestDirsentryMonitor::periodicPassCopiesAndSaves()
{
    DirsentryMonitor *m = make();
    QString error;
    QVERIFY(m->StartMonitoring(&error));
    QCOMPARE(m->TbStatus(), tbsWait);
    touch(m_src + QStringLiteral("/d/a.txt"), "hello");
    source(0)->fire(ChangeSource::Modified, QStringLiteral("d/a.txt"));
    // The first tick after a change switches the status to running; the countdown runs from here.
    m->Tick();
    QCOMPARE(m->TbStatus(), tbsRun);
    m->Tick();
    m->Tick(); // countdown reaches 0: the pass starts
    // The queue was handed to the worker, so the monitor's count drops at once, before the copy is
    // done.
    QCOMPARE(m->FileCount(), 0);
    m->WaitForWorkers();
    // The copy lies below the destination under the full source path.
    QFile copy(m_dest + m_src + QStringLiteral("/d/a.txt"));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), QByteArray("hello"));
    QVERIFY(m_log.last().contains(QStringLiteral(" - 01: ") + m_src + QStringLiteral("/d/a.txt => ") + m_dest + QLatin1Char('/')));
    // The pass saved the (now empty) pending list.
    DirsentryConfig cfg;
    DirsentrySettings::EntryList loaded;
    DirsentrySettings::Load(m->IniName(), DirsentryConfig(), &cfg, &loaded);
    QCOMPARE(loaded.size(), size_t(1));
    QCOMPARE(loaded.at(0)->FileList.Count(), 0);
    // After the pass the countdown starts again at the interval, 3.
    QCOMPARE(m->TimeCount(), 3);
}

// A process killed during a pass must not forget the files the pass had not copied yet; and
// a pass with nothing to copy does not write the settings file.
void TestDirsentryMonitor::filesOfARunningPassStaySaved()
{
    DirsentryMonitor *m = make();
    // FakeCopier waits on this semaphore, so each release(n) lets n copies through. This holds the
    // worker inside its first copy.
    QSemaphore gate;
    m_copier->hold = &gate;
    // Opens the gate on every exit, so a failed check cannot leave the worker blocked and hang
    // WaitForWorkers.
    const auto openGate = qScopeGuard([&] {
        gate.release(100); // also when a check fails, so the worker can end
        m->WaitForWorkers();
        m_copier->hold = nullptr;
    });
    QString error;
    QVERIFY(m->StartMonitoring(&error));
    auto savedFiles = [m] {
        DirsentryConfig cfg;
        DirsentrySettings::EntryList loaded;
        DirsentrySettings::Load(m->IniName(), DirsentryConfig(), &cfg, &loaded);
        return loaded.empty() ? QStringList{QStringLiteral("<none>")} : loaded.at(0)->FileList.Items();
    };
    // With the file removed, three ticks with an empty queue must not write it again.
    QFile::remove(m->IniName());
    for (int i = 0; i < 3; ++i)
        m->Tick();
    QVERIFY(!QFile::exists(m->IniName()));

    touch(m_src + QStringLiteral("/a.txt"));
    touch(m_src + QStringLiteral("/b.txt"));
    source(0)->fire(ChangeSource::Modified, QStringLiteral("a.txt"));
    source(0)->fire(ChangeSource::Modified, QStringLiteral("b.txt"));
    for (int i = 0; i < 3; ++i)
        m->Tick();
    QCOMPARE(m->FileCount(), 0); // handed to the worker, which waits in its first copy
    // The worker is still blocked, yet the saved list already holds both files, so a crash now
    // would lose neither.
    QCOMPARE(savedFiles(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
    gate.release(2);
    m->WaitForWorkers();
    // Once both copies are done, the saved list is empty.
    QCOMPARE(savedFiles(), QStringList());
}

void TestDirsentryMonitor::unavailableDestinationKeepsFiles()
{
    DirsentryMonitor *m = make();
    m_probe->available = false;
    QString error;
    QVERIFY(m->StartMonitoring(&error));
    touch(m_src + QStringLiteral("/a.txt"));
    source(0)->fire(ChangeSource::Added, QStringLiteral("a.txt"));
    // Each loop is one pass of three ticks. ErrCount grows by one per failed pass and the file
    // stays queued.
    for (int pass = 1; pass <= 4; ++pass) {
        for (int t = 0; t < 3; ++t)
            m->Tick();
        QCOMPARE(m->Entry(1)->ErrCount, pass);
        QCOMPARE(m->FileCount(), 1);
        QCOMPARE(m_warnings.size(), pass < 4 ? 0 : 1); // from the fourth failing pass on
    }
    QVERIFY(m_log.last().startsWith(QStringLiteral(" *** ")));
    QVERIFY(m_log.last().endsWith(QStringLiteral(" - 01: Drive \"%1/\" not ready!").arg(m_dest)));
    QVERIFY(m_warnings.last().contains(QStringLiteral("This was the case with the last 4 backups.")));
    // An immediate backup warns at once; a pass that finds the drive resets the count.
    m_warnings.clear();
    // An instant backup needs only one tick and warns on its first failure, without the "last 4
    // backups" text.
    m->RequestInstantBackup();
    m->Tick();
    QCOMPARE(m_warnings.size(), 1);
    QVERIFY(!m_warnings.last().contains(QStringLiteral("This was the case")));
    m_probe->available = true;
    m->RequestInstantBackup();
    m->Tick();
    m->WaitForWorkers();
    // One pass that reaches the drive sets ErrCount back to 0 and copies the file.
    QCOMPARE(m->Entry(1)->ErrCount, 0);
    QVERIFY(QFile::exists(m_dest + m_src + QStringLiteral("/a.txt")));
}

void TestDirsentryMonitor::overflowRescansChangedFiles()
{
    DirsentryMonitor *m = make();
    touch(m_src + QStringLiteral("/old.txt"));
    // Monitoring (and so the last pass) starts a little later than the old file's change.
    const QDateTime start = QDateTime::currentDateTime().addSecs(10);
    qv::FixedClockForTesting clock(start);
    QString error;
    QVERIFY(m->StartMonitoring(&error));
    for (const char *name : {"/deep/new1.txt", "/new2.txt", "/skip.tmp"}) {
        const QString path = m_src + QString::fromLatin1(name);
        touch(path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(start.addSecs(5), QFileDevice::FileModificationTime));
    }
    // Writes the settings file that pendingAfterCrash copies.
    QVERIFY(m->SaveSettings());
    // An overflow makes the monitor rescan the folder. skip.tmp is found but excluded, and old.txt
    // is too old, so 2 files are queued.
    source(0)->fail(ChangeSource::OverflowError, QStringLiteral("Too many changes"));
    QCOMPARE(m->Entry(1)->FileList.Items(), (QStringList{QStringLiteral("deep/new1.txt"), QStringLiteral("new2.txt")}));
    QCOMPARE(m->FileCount(), 2);
    QVERIFY(m_log.last().contains(QStringLiteral("2 file(s) queued")));
    // Found by the scan, they are as safe from a crash as reported changes.
    QVERIFY(m->Journal().Flush());
    QCOMPARE(pendingAfterCrash(), (QStringList{QStringLiteral("deep/new1.txt"), QStringLiteral("new2.txt")}));
}

void TestDirsentryMonitor::stopRunsLastPass()
{
    DirsentryMonitor *m = make(2);
    // -1 turns periodic passes off; TimeCount shows -1 and ticks never start a pass.
    m->Config().interval = -1;
    QString error;
    QVERIFY(m->StartMonitoring(&error));
    QCOMPARE(m->TimeCount(), -1);
    touch(m_src + QStringLiteral("/a.txt"));
    source(0)->fire(ChangeSource::Added, QStringLiteral("a.txt"));
    for (int t = 0; t < 5; ++t)
        m->Tick(); // periodic backups off: nothing happens
    QCOMPARE(m->FileCount(), 1);
    // There is no WaitForWorkers call: StopMonitoring must finish the last pass before it returns,
    // as the checks below need the copy already there.
    m->StopMonitoring();
    QCOMPARE(m->FileCount(), 0);
    QVERIFY(QFile::exists(m_dest + m_src + QStringLiteral("/a.txt")));
    QCOMPARE(m->TbStatus(), tbsOff);
    QVERIFY(!source(0)->running);
}

void TestDirsentryMonitor::settingsRoundTrip()
{
    DirsentryMonitor *m = make(1);
    // 26 entries are added to the one from make(), 27 in all. The entry with i == 1 is invalid and
    // RetainBak cycles 1, 2, 3, 0.
    for (int i = 1; i < 27; ++i) {
        auto e = std::make_unique<TMonTask>(m->Entry(1)->BuTask, QStringLiteral("/d%1").arg(i));
        e->MonStatus = i == 1 ? mtInvalid : mtEnabled;
        e->RetainBak = i % 4;
        m->Entries().push_back(std::move(e));
    }
    m->Entry(1)->FileList.Add(QStringLiteral("z.txt"));
    m->Entry(1)->FileList.Add(QStringLiteral("sub/a b.txt"));
    m->Config().interval = 0;
    QVERIFY(m->SaveSettings());
    DirsentryConfig cfg;
    DirsentrySettings::EntryList loaded;
    DirsentrySettings::Load(m->IniName(), DirsentryConfig(), &cfg, &loaded);
    // Count says 27, yet only 25 entries come back and no Monitor25 section exists, so at most 25
    // sections, Monitor00 to Monitor24, are expected.
    QCOMPARE(loaded.size(), size_t(25));
    // An interval of 0 is stored and comes back as -1.
    QCOMPARE(cfg.interval, -1);
    QCOMPARE(loaded.at(0)->FileList.Items(), (QStringList{QStringLiteral("sub/a b.txt"), QStringLiteral("z.txt")}));
    QCOMPARE(loaded.at(1)->MonStatus, mtDisabled); // stored invalid comes back disabled
    // The entry at index 3 is the one with i = 3, and 3 % 4 = 3.
    QCOMPARE(loaded.at(3)->RetainBak, 3);
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(m->IniName());
    QCOMPARE(ini.ReadInteger(QStringLiteral("Config"), QStringLiteral("Count"), 0), 27);
    QVERIFY(!ini.SectionExists(QStringLiteral("Monitor25")));
}

void TestDirsentryMonitor::noEnabledEntry()
{
    DirsentryMonitor *m = make(1);
    m->Entry(1)->MonStatus = mtDisabled;
    QString error;
    QVERIFY(!m->StartMonitoring(&error));
    // Refused before any watcher starts, with this exact message.
    QCOMPARE(error, QStringLiteral("Please specify at least one directory to be monitored!"));
    QVERIFY(!m->Monitoring());
}

void TestDirsentryMonitor::logFileOfTheDay()
{
    DirsentryMonitor *m = make(1);
    m->Config().writeLog = true;
    QString error;
    QVERIFY(m->StartMonitoring(&error));
    {
        // Two seconds before midnight: this pass belongs in the log of 2024-05-17.
        qv::FixedClockForTesting clock(QDateTime(QDate(2024, 5, 17), QTime(23, 59, 58)));
        touch(m_src + QStringLiteral("/a.txt"));
        source(0)->fire(ChangeSource::Added, QStringLiteral("a.txt"));
        m->StartBackup(true);
    }
    {
        qv::FixedClockForTesting clock(QDateTime(QDate(2024, 5, 18), QTime(0, 0, 1)));
        // The file still exists from the first pass, so firing it again queues it without another
        // touch.
        source(0)->fire(ChangeSource::Added, QStringLiteral("a.txt"));
        m->StartBackup(true);
        source(0)->fire(ChangeSource::Added, QStringLiteral("a.txt"));
        m->StartBackup(true);
    }
    QFile day1(m_tmp->filePath(QStringLiteral("Dirsentry 2024-05-17.log")));
    QVERIFY(day1.open(QIODevice::ReadOnly));
    const QByteArray bytes = day1.readAll();
    // A new log file starts with the byte-order mark, and then the clock's time at the start of
    // the line.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF" "2024-05-17 23:59:58 - 01: "));
    QVERIFY(bytes.endsWith(" => " + m_dest.toUtf8() + "/\r\n"));
    QFile day2(m_tmp->filePath(QStringLiteral("Dirsentry 2024-05-18.log")));
    QVERIFY(day2.open(QIODevice::ReadOnly));
    QCOMPARE(day2.readAll().count("\r\n"), 2); // two passes appended to one file
}

QStringList TestDirsentryMonitor::pendingAfterCrash()
{
    // Copies of the live files go to a folder of their own, so loading them cannot change what the
    // running monitor writes.
    const QString dir = m_tmp->filePath(QStringLiteral("crash"));
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    for (const QString &name : {QStringLiteral("Dirsentry.ini"), QStringLiteral("Dirsentry.queue")})
        QFile::copy(m_tmp->filePath(name), dir + QLatin1Char('/') + name);
    DirsentryMonitor::Services services;
    services.copier = m_copier;
    services.probe = m_probe;
    DirsentryMonitor restarted(services);
    restarted.SetIniName(dir + QStringLiteral("/Dirsentry.ini"));
    // A second monitor loads the copies the way a restart would, which folds the journal into the
    // settings.
    restarted.LoadSettings(DirsentryConfig());
    // Marker strings instead of an empty list, so a failing QCOMPARE shows which step went wrong.
    if (!restarted.Entry(1))
        return {QStringLiteral("<none>")};
    // The journal was folded into the settings file.
    if (QFileInfo(dir + QStringLiteral("/Dirsentry.queue")).size() != 0)
        return {QStringLiteral("<journal kept>")};
    DirsentryConfig cfg;
    DirsentrySettings::EntryList loaded;
    // The folded pending list must also have been written to the settings file, not held only in
    // memory.
    DirsentrySettings::Load(restarted.IniName(), DirsentryConfig(), &cfg, &loaded);
    if (loaded.empty() || loaded.at(0)->FileList.Items() != restarted.Entry(1)->FileList.Items())
        return {QStringLiteral("<not saved>")};
    return restarted.Entry(1)->FileList.Items();
}

// Between passes the queue lives in memory; a crash must not lose it.
void TestDirsentryMonitor::queueSurvivesACrash()
{
    DirsentryMonitor *m = make(2);
    m->Config().interval = 30;
    // A 50 ms journal delay, so QTRY can wait for the write instead of sleeping.
    m->Journal().SetDelay(50);
    QVERIFY(m->SaveSettings());
    QString error;
    QVERIFY(m->StartMonitoring(&error));
    for (const char *name : {"a.txt", "b.txt", "d/c.txt"}) {
        touch(m_src + QLatin1Char('/') + QString::fromLatin1(name));
        source(0)->fire(ChangeSource::Added, QString::fromLatin1(name));
    }
    touch(m_tmp->filePath(QStringLiteral("src1/other.txt")));
    source(1)->fire(ChangeSource::Added, QStringLiteral("other.txt"));
    // b.txt was removed again, so the list after a crash holds only a.txt and d/c.txt.
    source(0)->fire(ChangeSource::Removed, QStringLiteral("b.txt"));
    QTRY_VERIFY_WITH_TIMEOUT(!m->Journal().HasUnwritten(), 5000);
    QCOMPARE(pendingAfterCrash(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("d/c.txt")}));
    // A list edit between the change and the crash: the entries are known by task and folder.
    std::swap(m->Entries()[0], m->Entries()[1]);
    QVERIFY(m->SaveSettings());
    std::swap(m->Entries()[0], m->Entries()[1]);
    source(0)->fire(ChangeSource::Removed, QStringLiteral("a.txt"));
    QTRY_VERIFY_WITH_TIMEOUT(!m->Journal().HasUnwritten(), 5000);
    DirsentryConfig cfg;
    DirsentrySettings::EntryList loaded;
    const QString dir = m_tmp->filePath(QStringLiteral("crash"));
    pendingAfterCrash();
    DirsentrySettings::Load(dir + QStringLiteral("/Dirsentry.ini"), DirsentryConfig(), &cfg, &loaded);
    // The saved file keeps the swapped order: the src1 entry comes first and holds other.txt.
    QCOMPARE(loaded.size(), size_t(2));
    QCOMPARE(loaded.at(0)->Dir, m_tmp->filePath(QStringLiteral("src1")));
    QCOMPARE(loaded.at(0)->FileList.Items(), QStringList{QStringLiteral("other.txt")});
    // m_src's entry lost a.txt through the journaled removal and keeps d/c.txt.
    QCOMPARE(loaded.at(1)->FileList.Items(), QStringList{QStringLiteral("d/c.txt")});
}

// A file leaves the saved queue once it is copied, not when the whole pass has ended: a pass
// interrupted by a crash is taken up with the files it had not copied yet.
void TestDirsentryMonitor::copiedFilesLeaveTheSavedQueue()
{
    DirsentryMonitor *m = make();
    m->Journal().SetDelay(50);
    QSemaphore gate;
    m_copier->hold = &gate;
    const auto openGate = qScopeGuard([&] {
        gate.release(100);
        m->WaitForWorkers();
        m_copier->hold = nullptr;
    });
    QString error;
    QVERIFY(m->StartMonitoring(&error));
    for (const char *name : {"a.txt", "b.txt", "c.txt"}) {
        touch(m_src + QLatin1Char('/') + QString::fromLatin1(name));
        source(0)->fire(ChangeSource::Modified, QString::fromLatin1(name));
    }
    // Three ticks start the pass; the worker then blocks in its first copy.
    for (int i = 0; i < 3; ++i)
        m->Tick();
    QCOMPARE(pendingAfterCrash(),
             (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")}));
    // Queued again while the pass runs: it stays pending after its copy in this pass.
    source(0)->fire(ChangeSource::Modified, QStringLiteral("b.txt"));
    // Lets a.txt and b.txt through. a.txt leaves the saved queue while c.txt is still waiting.
    gate.release(2);
    QTRY_COMPARE_WITH_TIMEOUT(m_copier->calls.size(), 2, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(pendingAfterCrash(),
                              (QStringList{QStringLiteral("b.txt"), QStringLiteral("c.txt")}), 5000);
    gate.release(1);
    m->WaitForWorkers();
    // After the pass only the re-queued b.txt is left.
    QCOMPARE(pendingAfterCrash(), QStringList{QStringLiteral("b.txt")});
    QCOMPARE(QFileInfo(m->Journal().Path()).size(), 0); // the end of the pass saved everything
}

// Quitting while a worker runs: it stops after its current file, and every file is either
// copied or saved as pending.
void TestDirsentryMonitor::quitDuringAPassLosesNoFile()
{
    DirsentryMonitor *m = make();
    QSemaphore gate;
    m_copier->hold = &gate;
    QString error;
    QVERIFY(m->StartMonitoring(&error));
    QStringList all;
    for (int i = 0; i < 6; ++i) {
        const QString name = QStringLiteral("f%1.txt").arg(i);
        touch(m_src + QLatin1Char('/') + name);
        source(0)->fire(ChangeSource::Modified, name);
        all.append(name);
    }
    // An instant backup starts the pass on this one tick.
    m->RequestInstantBackup();
    m->Tick();
    gate.release(2);
    QTRY_COMPARE_WITH_TIMEOUT(m_copier->calls.size(), 2, 5000);
    // Asks the worker to stop after its current file. Releasing the gate afterwards lets a copy
    // that is already blocked finish.
    m->StopWorkers();
    gate.release(100);
    // Destroying the monitor writes the files still pending to the settings file.
    m_monitor.reset();
    m_copier->hold = nullptr;
    DirsentryConfig cfg;
    DirsentrySettings::EntryList loaded;
    DirsentrySettings::Load(m_tmp->filePath(QStringLiteral("Dirsentry.ini")), DirsentryConfig(), &cfg,
                            &loaded);
    QCOMPARE(loaded.size(), size_t(1));
    QStringList copied;
    for (const auto &call : m_copier->calls)
        copied.append(QFileInfo(call.source).fileName());
    const QStringList saved = loaded.at(0)->FileList.Items();
    // Of six files two were copied and one more may have been under way at the stop, so at least
    // three stay saved.
    QVERIFY2(saved.size() >= 3, qPrintable(saved.join(QLatin1Char(','))));
    // Copied and saved files together, in order, are exactly the six files: none lost and none
    // counted twice.
    QCOMPARE(copied + saved, all);
}

QTEST_GUILESS_MAIN(TestDirsentryMonitor)
#include "tst_dirsentrymonitor.moc"
