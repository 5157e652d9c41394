// The catch-up scan, folders that go away and come back, task files that are missing
// for a while and damaged pending counts, on the monitor with fake watchers.
#include "dirsentry/catchupscan.h"
#include "dirsentry/dirsentrymonitor.h"
#include "dirsentry/dirsentrysettings.h"
#include "fakecopier.h"
#include "fakes.h"
#include "taskfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

namespace {

// Creates the file and any missing parent folders, then writes the bytes. Only a valid time is
// applied as the modification time, so the default invalid QDateTime leaves whatever time the
// write produced.
void touch(const QString &path, const QByteArray &data = "x", const QDateTime &modified = QDateTime())
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
    f.flush(); // the time is set after the last write
    if (modified.isValid())
        QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
}

// Writes a settings file as the loader is fed here: a byte-order mark, then the raw UTF-16 code
// units of the text at two bytes per unit, with CRLF after every line.
void writeIni(const QString &path, const QStringList &lines)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The last line gets CRLF as well, so {"[Config]", "Count=2"} becomes
    // "[Config]\r\nCount=2\r\n".
    const QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    f.write("\xFF\xFE");
    // size() counts 16-bit units, so doubling it gives the byte length; "A\r\n" is 3 units and 6
    // bytes.
    f.write(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

} // namespace

// Qt Test calls init before and cleanup after every slot and every data row, so each case gets a
// fresh temporary folder, fresh fakes and empty logs.
class TestCatchUp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void scanComparesWithCopies_data();
    void scanComparesWithCopies();
    void scanKeepsToTheSelection();
    void scanFollowsTheLayout();
    void scanStopsOnRequest();
    void scanOfManyFolders();
    void startQueuesMissedChanges();
    void switchedOffQueuesNothing();
    void unavailableDestinationSkipsCatchUp();
    void deletedFolderIsWatchedAgain();
    void unmountedFolderWaitsForItsFileSystem();
    void missingTaskFileKeepsEntry();
    void taskFileBackWhileMonitoring();
    void pendingCountIsNotTrusted_data();
    void pendingCountIsNotTrusted();
    void catchUpSettingRoundTrip();

private:
    DirsentryMonitor *make();
    CatchUpJob job() const;

    // Owns the scratch tree; src, dest, the task file and the settings file all sit inside it.
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::shared_ptr<FakeCopier> m_copier;
    std::shared_ptr<FakeProbe> m_probe;
    // Non-owning pointers to each watcher the monitor's factory created, in creation order. The
    // watchers are handed to the monitor as unique_ptr, so these pointers are not used after the
    // monitor is reset.
    QList<FakeChangeSource *> m_sources;
    std::unique_ptr<DirsentryMonitor> m_monitor;
    // Every LogLine the monitor emits, in order; cases check the last line or filter for a phrase.
    QStringList m_log;
    // Only the text part of each Warning, used to count how often a message reached the user.
    QStringList m_warnings;
    QString m_src;
    QString m_dest;
    // The task file that make() writes, naming m_dest as destination and m_src as the source.
    QString m_task;
};

// Only src is created here. Dest folders appear only when touch writes a copy under them, so a
// case that writes no copy has no destination tree.
void TestCatchUp::init()
{
    m_tmp = std::make_unique<QTemporaryDir>();
    m_copier = std::make_shared<FakeCopier>();
    m_probe = std::make_shared<FakeProbe>();
    m_sources.clear();
    m_log.clear();
    m_warnings.clear();
    m_src = m_tmp->filePath(QStringLiteral("src"));
    m_dest = m_tmp->filePath(QStringLiteral("dest"));
    m_task = m_tmp->filePath(QStringLiteral("task.buj"));
    QDir().mkpath(m_src);
}

void TestCatchUp::cleanup()
{
    // Destroys the monitor at the end of each case, before the next init replaces the temporary
    // folder it was using.
    m_monitor.reset();
}

// Builds a monitor on the fakes, with its settings file in the scratch folder and a single entry,
// Entry(1) in the cases, that watches m_src through m_task. The monitor is returned unstarted.
DirsentryMonitor *TestCatchUp::make()
{
    DirsentryMonitor::Services services;
    // Each watcher the monitor asks for is recorded, so m_sources.at(0) is the first one armed and
    // a re-armed folder shows up as a second element.
    services.watchers = [this] {
        auto s = std::make_unique<FakeChangeSource>();
        m_sources.append(s.get());
        return std::unique_ptr<ChangeSource>(std::move(s));
    };
    services.copier = m_copier;
    services.probe = m_probe;
    m_monitor = std::make_unique<DirsentryMonitor>(services);
    m_monitor->SetIniName(m_tmp->filePath(QStringLiteral("Dirsentry.ini")));
    // "Drv?" is the same value that job() puts in drv.
    m_monitor->SetTaskReader(TaskReader(QStringLiteral("Drv?"), QString()));
    connect(m_monitor.get(), &DirsentryMonitor::LogLine, this, [this](const QString &l) { m_log.append(l); });
    connect(m_monitor.get(), &DirsentryMonitor::Warning, this,
            [this](const QString &, const QString &text) { m_warnings.append(text); });
    // The Exclude setting "tmp" is what keeps skip.tmp out of the queue in
    // startQueuesMissedChanges.
    WriteTaskFile(m_task, {m_dest, {m_src}, {}, {{QStringLiteral("Exclude"), QStringLiteral("tmp")}}});
    m_monitor->Entries().push_back(std::make_unique<TMonTask>(m_task, m_src));
    m_monitor->Config().interval = 3;
    return m_monitor.get();
}

// A scan job for the same folder and destination as make(). The cases place each copy at m_dest
// followed by the full source path, e.g. m_dest + m_src + "/d/f.txt".
CatchUpJob TestCatchUp::job() const
{
    CatchUpJob j;
    j.id = 1;
    j.dir = m_src;
    j.destRoot = m_dest + QLatin1Char('/');
    j.drv = QStringLiteral("Drv?");
    return j;
}

// The rows show that size and modification time decide, not content. "DATA" against "data" at the
// same time is not queued, and a gap of 2 s either way is tolerated. A copy 3 s older or an hour
// newer is queued.
void TestCatchUp::scanComparesWithCopies_data()
{
    QTest::addColumn<QByteArray>("copy"); // empty: no copy
    QTest::addColumn<int>("copyAge");     // seconds the copy's time lies before the file's
    QTest::addColumn<bool>("queued");
    QTest::newRow("no copy") << QByteArray() << 0 << true;
    QTest::newRow("same") << QByteArray("data") << 0 << false;
    QTest::newRow("other size") << QByteArray("dat") << 0 << true;
    QTest::newRow("same size, other content, same time") << QByteArray("DATA") << 0 << false;
    QTest::newRow("2 s older") << QByteArray("data") << 2 << false;
    QTest::newRow("2 s newer") << QByteArray("data") << -2 << false;
    QTest::newRow("3 s older") << QByteArray("data") << 3 << true;
    QTest::newRow("an hour newer") << QByteArray("data") << -3600 << true;
}

void TestCatchUp::scanComparesWithCopies()
{
    QFETCH(QByteArray, copy);
    QFETCH(int, copyAge);
    QFETCH(bool, queued);
    // Set two hours back, so even the copy an hour newer (copyAge -3600) still carries a time in
    // the past.
    const QDateTime when = QDateTime::currentDateTime().addSecs(-7200);
    touch(m_src + QStringLiteral("/d/f.txt"), "data", when);
    if (!copy.isEmpty())
        touch(m_dest + m_src + QStringLiteral("/d/f.txt"), copy, when.addSecs(-copyAge));
    // Never set, so the scan runs to the end; results are paths relative to the folder, with
    // forward slashes.
    const std::atomic<bool> abort{false};
    const QStringList expected = queued ? QStringList{QStringLiteral("d/f.txt")} : QStringList();
    QCOMPARE(CatchUpScan::Run(job(), abort), expected);
}

// No copies exist here, so every file that passes the selection is queued. b.tmp falls to the
// extension list and cache/c.txt to the folder list. cachet/d.txt stays because only a whole
// folder name matches. The symbolic link link.txt is left out although its target is listed.
void TestCatchUp::scanKeepsToTheSelection()
{
    CatchUpJob j = job();
    j.filter.ExtList.SetCommaText(QStringLiteral("tmp"));
    j.filter.SubDirList.Add(QStringLiteral("cache"));
    touch(m_src + QStringLiteral("/a.txt"));
    touch(m_src + QStringLiteral("/b.tmp"));
    touch(m_src + QStringLiteral("/cache/c.txt"));
    touch(m_src + QStringLiteral("/cachet/d.txt")); // a sibling, not the listed folder
    touch(m_src + QStringLiteral("/deep/er/E.txt"));
    QVERIFY(QFile::link(m_src + QStringLiteral("/a.txt"), m_src + QStringLiteral("/link.txt")));
    const std::atomic<bool> abort{false};
    QCOMPARE(CatchUpScan::Run(j, abort), (QStringList{QStringLiteral("a.txt"), QStringLiteral("cachet/d.txt"),
                                                      QStringLiteral("deep/er/E.txt")}));
}

// The scan looks for the copy under the name a backup pass gives it.
void TestCatchUp::scanFollowsTheLayout()
{
    CatchUpJob j = job();
    // With compression on and jpg named in noComp, the jpg copy is looked for under its plain name
    // and found. text.txt's plain copy does not count, so only text.txt is queued.
    j.compress = 1;
    j.noComp = QStringLiteral("jpg");
    const QDateTime when = QDateTime::currentDateTime().addSecs(-60);
    touch(m_src + QStringLiteral("/photo.jpg"), "jpeg", when);
    touch(m_dest + m_src + QStringLiteral("/photo.jpg"), "jpeg", when); // kept uncompressed
    touch(m_src + QStringLiteral("/text.txt"), "text", when);
    touch(m_dest + m_src + QStringLiteral("/text.txt"), "text", when); // a plain copy is not the gz copy
    const std::atomic<bool> abort{false};
    QCOMPARE(CatchUpScan::Run(j, abort), QStringList{QStringLiteral("text.txt")});
    // The full original structure and the drive folders name the same place on Linux.
    j.compress = 0;
    // With no compression and no drive part, both plain copies match and nothing is queued.
    j.drv.clear();
    QCOMPARE(CatchUpScan::Run(j, abort), QStringList());
}

void TestCatchUp::scanStopsOnRequest()
{
    // 3000 files under one folder, so there is work left for the abort to cut short.
    for (int i = 0; i < 3000; ++i)
        touch(m_src + QStringLiteral("/many/f%1.txt").arg(i));
    // Set before the call, so Run returns an empty list rather than a partial one.
    const std::atomic<bool> abort{true};
    QCOMPARE(CatchUpScan::Run(job(), abort), QStringList());
    // A scanner stopped before its first entry reports nothing.
    CatchUpScanner scanner({job()});
    QList<int> reported;
    connect(&scanner, &CatchUpScanner::Scanned, this,
            [&](int id, const QStringList &) { reported.append(id); });
    scanner.Abort();
    scanner.start();
    QVERIFY(scanner.wait(10000));
    // Scanned reaches this object from the worker thread as a queued signal. Processing events
    // here delivers anything it sent, so an empty list really means nothing was reported.
    QCoreApplication::processEvents();
    QVERIFY(reported.isEmpty());
}

// 300 folders of four files each; the odd-numbered folders lack copies, giving 600 expected paths.
void TestCatchUp::scanOfManyFolders()
{
    QStringList expected;
    const QDateTime when = QDateTime::currentDateTime().addSecs(-60);
    for (int d = 0; d < 300; ++d) {
        for (int f = 0; f < 4; ++f) {
            const QString rel = QStringLiteral("d%1/f%2.txt").arg(d).arg(f);
            touch(m_src + QLatin1Char('/') + rel, "data", when);
            // Every other folder has its copies already.
            if (d % 2 == 0)
                touch(m_dest + m_src + QLatin1Char('/') + rel, "data", when);
            else
                expected.append(rel);
        }
    }
    // Case-insensitive character order, the order the scan's result is compared in: "d10/f0.txt"
    // comes before "d2/f0.txt" because '1' sorts before '2'.
    std::sort(expected.begin(), expected.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    const std::atomic<bool> abort{false};
    QCOMPARE(CatchUpScan::Run(job(), abort), expected);
}

// kept.txt matches its copy and is left alone. sub/changed.txt differs in size (8 bytes against 3)
// and is queued. skip.tmp falls to the task's Exclude, and pending.txt, already in the list, stays
// first.
void TestCatchUp::startQueuesMissedChanges()
{
    DirsentryMonitor *m = make();
    const QDateTime when = QDateTime::currentDateTime().addSecs(-600);
    touch(m_src + QStringLiteral("/kept.txt"), "kept", when);
    touch(m_dest + m_src + QStringLiteral("/kept.txt"), "kept", when);
    touch(m_src + QStringLiteral("/sub/changed.txt"), "new text", when);
    touch(m_dest + m_src + QStringLiteral("/sub/changed.txt"), "old", when);
    touch(m_src + QStringLiteral("/skip.tmp"));
    m->Entry(1)->FileList.Add(QStringLiteral("pending.txt")); // from the settings file
    QString error;
    QVERIFY(m->StartMonitoring(&error));
    // The scan finishes after StartMonitoring returns, so the checks poll until it ends.
    QTRY_VERIFY(!m->Scanning());
    QTRY_COMPARE(m->Entry(1)->FileList.Items(),
                 (QStringList{QStringLiteral("pending.txt"), QStringLiteral("sub/changed.txt")}));
    QCOMPARE(m->FileCount(), 2);
    // The count in the message covers only what the scan added, one file, not the pending.txt
    // already present.
    QVERIFY(m_log.last().endsWith(
        QStringLiteral(" - 01: 1 file(s) changed while not monitoring queued for backup")));
    // The next pass copies it.
    m->StartBackup(true);
    // One call for pending.txt and one for the changed file, with the scanned file copied last.
    QCOMPARE(m_copier->calls.size(), 2);
    QCOMPARE(m_copier->calls.last().source, m_src + QStringLiteral("/sub/changed.txt"));
}

void TestCatchUp::switchedOffQueuesNothing()
{
    DirsentryMonitor *m = make();
    // Switched off in the config before starting, so StartMonitoring begins no scan at all.
    m->Config().catchUp = false;
    touch(m_src + QStringLiteral("/a.txt"));
    QString error;
    QVERIFY(m->StartMonitoring(&error));
    QVERIFY(!m->Scanning());
    // Gives any stray scan time to report before the count is checked.
    QTest::qWait(100);
    QCOMPARE(m->FileCount(), 0);
    QVERIFY(m_log.filter(QStringLiteral("while not monitoring")).isEmpty());
}

void TestCatchUp::unavailableDestinationSkipsCatchUp()
{
    DirsentryMonitor *m = make();
    // The fake probe reports the destination as unavailable, so no scan is started and nothing is
    // queued.
    m_probe->available = false;
    touch(m_src + QStringLiteral("/a.txt"));
    QString error;
    QVERIFY(m->StartMonitoring(&error));
    QVERIFY(!m->Scanning());
    QCOMPARE(m->FileCount(), 0);
    // The destination is named with its trailing slash, the same form as destRoot in job().
    QVERIFY(m_log.last().endsWith(QStringLiteral(": Catch-up skipped: backup destination \"") + m_dest +
                                  QStringLiteral("/\" not available")));
}

void TestCatchUp::deletedFolderIsWatchedAgain()
{
    DirsentryMonitor *m = make();
    QString error;
    QVERIFY(m->StartMonitoring(&error));
    // The start-up scan must end first, so its result cannot be confused with the change fired
    // next.
    QTRY_VERIFY(!m->Scanning());
    touch(m_src + QStringLiteral("/queued.txt"));
    m_sources.at(0)->fire(ChangeSource::Added, QStringLiteral("queued.txt"));
    QVERIFY(QDir(m_src).removeRecursively());
    // The fake watcher reports an error code; ENOENT for the deleted folder leads to the "removed,
    // waiting" log line.
    m_sources.at(0)->fail(ENOENT, QStringLiteral("The watched directory was deleted"));
    QVERIFY(m_log.last().endsWith(QStringLiteral(" - 01: Directory \"") + m_src +
                                  QStringLiteral("\" removed, waiting for it to return")));
    // Still gone: the old watcher is let go, no new one yet.
    m->CheckLostDirectories();
    QVERIFY(!m_sources.at(0)->running);
    QCOMPARE(m->Entry(1)->RunStatus(), rsOff);
    QCOMPARE(m_sources.size(), 1);
    // Back, with a file that arrived before any watcher.
    touch(m_src + QStringLiteral("/early.txt"));
    // The folder exists again, so the check arms a second watcher on it and sets the entry back to
    // watching.
    m->CheckLostDirectories();
    QCOMPARE(m_sources.size(), 2);
    QVERIFY(m_sources.at(1)->running);
    QCOMPARE(m_sources.at(1)->dir, m_src);
    QCOMPARE(m->Entry(1)->RunStatus(), rsWatch);
    QCOMPARE(m_log.filter(QStringLiteral(" - 01: Directory \"") + m_src + QStringLiteral("\" watched again"))
                 .size(),
             1);
    // early.txt arrived while no watcher ran, so only the catch-up scan started on re-arming can
    // queue it.
    QTRY_VERIFY(m->Entry(1)->FileList.Contains(QStringLiteral("early.txt")));
    // Reported once before the file exists and once after; only the state after the second report
    // is checked.
    m_sources.at(1)->fire(ChangeSource::Added, QStringLiteral("late.txt"));
    touch(m_src + QStringLiteral("/late.txt"));
    m_sources.at(1)->fire(ChangeSource::Added, QStringLiteral("late.txt"));
    QVERIFY(m->Entry(1)->FileList.Contains(QStringLiteral("late.txt")));
    // A folder replaced without a report from the watcher is noticed by the check as well.
    QVERIFY(QDir(m_src).removeRecursively());
    // No fail() this time: the check itself sees the folder gone and logs a second "removed" line.
    m->CheckLostDirectories();
    QCOMPARE(m_log.filter(QStringLiteral("removed, waiting for it to return")).size(), 2);
    m->StopMonitoring();
    // Stopping clears the lost-folder flag.
    QCOMPARE(m->Entry(1)->DirLost, false);
}

// Unmounting leaves the empty mount point behind: that is not the folder coming back.
void TestCatchUp::unmountedFolderWaitsForItsFileSystem()
{
    DirsentryMonitor *m = make();
    QString error;
    QVERIFY(m->StartMonitoring(&error));
    // ENODEV is the unmount case. m_src is not deleted here, yet two checks arm no new watcher, so
    // an existing folder alone does not count as its return after an unmount.
    m_sources.at(0)->fail(ENODEV, QStringLiteral("The file system of the watched directory was unmounted"));
    QVERIFY(m_log.last().endsWith(QStringLiteral("\" removed, waiting for it to return")));
    m->CheckLostDirectories();
    m->CheckLostDirectories();
    QCOMPARE(m_sources.size(), 1);
    QVERIFY(!m_sources.at(0)->running);
    QCOMPARE(m->Entry(1)->RunStatus(), rsOff);
    QVERIFY(m_log.filter(QStringLiteral("watched again")).isEmpty());
}

// Monitor00 points at a task file that does not exist, yet it is enabled and holds two pending
// files. Monitor01 has a valid task but is disabled.
void TestCatchUp::missingTaskFileKeepsEntry()
{
    const QString missing = m_tmp->filePath(QStringLiteral("away.buj"));
    const QString ini = m_tmp->filePath(QStringLiteral("Dirsentry.ini"));
    WriteTaskFile(m_task, {m_dest, {m_src}, {}, {}});
    writeIni(ini, {QStringLiteral("[Config]"), QStringLiteral("Count=2"), QStringLiteral("[Monitor00]"),
                   QStringLiteral("BackupTask=") + missing, QStringLiteral("Directory=") + m_src,
                   QStringLiteral("Enabled=1"), QStringLiteral("Count=2"), QStringLiteral("File000=a.txt"),
                   QStringLiteral("File001=b/c.txt"), QStringLiteral("[Monitor01]"),
                   QStringLiteral("BackupTask=") + m_task, QStringLiteral("Directory=") + m_src,
                   QStringLiteral("Enabled=0")});
    // Built by hand instead of through make(), so the entries come only from the settings file.
    DirsentryMonitor::Services services;
    services.watchers = [this] {
        auto s = std::make_unique<FakeChangeSource>();
        m_sources.append(s.get());
        return std::unique_ptr<ChangeSource>(std::move(s));
    };
    services.copier = m_copier;
    services.probe = m_probe;
    m_monitor = std::make_unique<DirsentryMonitor>(services);
    DirsentryMonitor *m = m_monitor.get();
    connect(m, &DirsentryMonitor::LogLine, this, [this](const QString &l) { m_log.append(l); });
    connect(m, &DirsentryMonitor::Warning, this,
            [this](const QString &, const QString &t) { m_warnings.append(t); });
    m->SetIniName(ini);
    m->LoadSettings(DirsentryConfig());
    QCOMPARE(m->Entries().size(), size_t(2));
    // Entry(1) is Monitor00, whose two files are kept although its task is missing.
    QCOMPARE(m->Entry(1)->FileList.Count(), 2);

    // Marks the entry invalid, logs the missing path and warns once.
    m->CheckEntries();
    QCOMPARE(m->Entry(1)->MonStatus, mtInvalid); // shown with the warning image
    QVERIFY(m_log.contains(QStringLiteral("Task not found: ") + missing));
    QCOMPARE(m_warnings.size(), 1);
    QVERIFY(m_warnings.first().contains(missing));
    m->CheckEntries(); // shown again: logged again, but one message is enough
    QCOMPARE(m_warnings.size(), 1);
    QString error;
    QVERIFY(!m->StartMonitoring(&error)); // the other entry is disabled
    QCOMPARE(m->Entry(1)->RunStatus(), rsOff);

    // Saving keeps what the missing entry had: its task path, its enabled flag and its files.
    QVERIFY(m->SaveSettings());
    {
        TUnicodeIniFile file = TUnicodeIniFile::CreateForRead(ini);
        const QString s = QStringLiteral("Monitor00");
        QCOMPARE(file.ReadString(s, QStringLiteral("BackupTask"), QString()), missing);
        QCOMPARE(file.ReadString(s, QStringLiteral("Enabled"), QString()), QStringLiteral("1"));
        QCOMPARE(file.ReadString(s, QStringLiteral("File001"), QString()), QStringLiteral("b/c.txt"));
        QCOMPARE(file.ReadString(QStringLiteral("Monitor01"), QStringLiteral("Enabled"), QString()),
                 QStringLiteral("0"));
    }

    // The file is back: the next start of monitoring takes the entry up again.
    WriteTaskFile(missing, {m_dest, {m_src}, {}, {}});
    // Starting checks the entries again, so the restored file makes the entry enabled and watched,
    // and its two kept files count.
    QVERIFY(m->StartMonitoring(&error));
    QCOMPARE(m->Entry(1)->MonStatus, mtEnabled);
    QCOMPARE(m->Entry(1)->RunStatus(), rsWatch);
    QCOMPARE(m->FileCount(), 2);
    m->StopMonitoring();

    // Unchecked by the user while the file was missing: the user's choice is kept.
    QFile::remove(missing);
    m->CheckEntries();
    // Stands for the user unchecking the entry while its task is missing.
    m->Entry(1)->MonStatus = mtDisabled;
    m->CheckEntries();
    WriteTaskFile(missing, {m_dest, {m_src}, {}, {}});
    // The task file exists again, yet the entry stays disabled.
    m->CheckEntries();
    QCOMPARE(m->Entry(1)->MonStatus, mtDisabled);
}

// A task file that returns while another entry is monitored (a share mounted after logon) is
// taken up without a restart: watched, its kept files counted, what came meanwhile caught up.
void TestCatchUp::taskFileBackWhileMonitoring()
{
    DirsentryMonitor *m = make();
    const QString other = m_tmp->filePath(QStringLiteral("other"));
    const QString missing = m_tmp->filePath(QStringLiteral("away.buj"));
    const QString otherDest = m_tmp->filePath(QStringLiteral("otherdest"));
    // A second entry, Entry(2), whose task file does not exist yet; it would watch other and
    // already holds kept.txt.
    auto entry = std::make_unique<TMonTask>(missing, other);
    entry->FileList.Add(QStringLiteral("kept.txt"));
    m->Entries().push_back(std::move(entry));
    touch(other + QStringLiteral("/kept.txt"));
    QString error;
    QVERIFY(m->StartMonitoring(&error));
    QTRY_VERIFY(!m->Scanning());
    QCOMPARE(m_sources.size(), 1);
    QCOMPARE(m->Entry(2)->RunStatus(), rsOff);
    // Only entry 1 got a watcher, and entry 2's kept file is not counted while its task is
    // missing.
    QCOMPARE(m->FileCount(), 0);
    m->CheckLostDirectories(); // still missing: nothing changes
    QCOMPARE(m_sources.size(), 1);

    // Written before the task file appears, so only a catch-up scan can find it.
    touch(other + QStringLiteral("/meanwhile.txt"));
    WriteTaskFile(missing, {otherDest, {other}, {}, {}});
    // Now the task file exists: the check enables entry 2, arms a watcher on other and logs "found
    // again" once.
    m->CheckLostDirectories();
    QCOMPARE(m_sources.size(), 2);
    QVERIFY(m_sources.at(1)->running);
    QCOMPARE(m_sources.at(1)->dir, other);
    QCOMPARE(m->Entry(2)->MonStatus, mtEnabled);
    QCOMPARE(m->Entry(2)->RunStatus(), rsWatch);
    QCOMPARE(
        m_log.filter(QStringLiteral(" - 02: Task \"") + missing + QStringLiteral("\" found again")).size(),
        1);
    QTRY_VERIFY(m->Entry(2)->FileList.Contains(QStringLiteral("meanwhile.txt")));
    QVERIFY(m->Entry(2)->FileList.Contains(QStringLiteral("kept.txt")));
    // The restored entry's kept file plus the one found by the scan.
    QCOMPARE(m->FileCount(), 2);
    m->CheckLostDirectories(); // armed once only
    QCOMPARE(m_sources.size(), 2);
    m->StopMonitoring();
}

// The pending list is read key by key from File000 on. Count only caps how far reading goes, and
// reading ends at the first absent key. An empty value is skipped, a path naming the same file is
// kept once, and any path leading out of the folder is dropped.
void TestCatchUp::pendingCountIsNotTrusted_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("files");
    const QString a = QStringLiteral("File000=a.txt");
    // A count of 2147483647 still yields only the two keys present.
    QTest::newRow("huge count") << QStringList{QStringLiteral("Count=2147483647"), a,
                                               QStringLiteral("File001=b.txt")}
                                << QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")};
    // File001 is absent, so c.txt after the gap is never reached.
    QTest::newRow("ends at a gap") << QStringList{QStringLiteral("Count=3"), a,
                                                  QStringLiteral("File002=c.txt")}
                                   << QStringList{QStringLiteral("a.txt")};
    QTest::newRow("empty value skipped")
        << QStringList{QStringLiteral("Count=3"), a, QStringLiteral("File001="),
                       QStringLiteral("File002=c.txt")}
        << QStringList{QStringLiteral("a.txt"), QStringLiteral("c.txt")};
    QTest::newRow("count smaller") << QStringList{QStringLiteral("Count=1"), a,
                                                  QStringLiteral("File001=b.txt")}
                                   << QStringList{QStringLiteral("a.txt")};
    // A negative count reads nothing, even with File000 present.
    QTest::newRow("negative") << QStringList{QStringLiteral("Count=-5"), a} << QStringList();
    // "@" stands for the watched folder.
    QTest::newRow("absolute inside the folder is the same file")
        << QStringList{QStringLiteral("Count=3"), a, QStringLiteral("File001=@/a.txt"),
                       QStringLiteral("File002=@/sub/./b.txt")}
        << QStringList{QStringLiteral("a.txt"), QStringLiteral("sub/b.txt")};
    // An absolute path elsewhere, a path climbing above the folder and one that climbs out through
    // sub all drop out.
    QTest::newRow("outside the folder is never copied")
        << QStringList{QStringLiteral("Count=4"), a, QStringLiteral("File001=/etc/passwd"),
                       QStringLiteral("File002=../secret.txt"), QStringLiteral("File003=sub/../../x")}
        << QStringList{QStringLiteral("a.txt")};
}

void TestCatchUp::pendingCountIsNotTrusted()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, files);
    WriteTaskFile(m_task, {m_dest, {m_src}, {}, {}});
    const QString ini = m_tmp->filePath(QStringLiteral("Dirsentry.ini"));
    // The [Config] Count is huge too, yet only one Monitor section exists, so exactly one entry is
    // loaded.
    writeIni(ini, QStringList{QStringLiteral("[Config]"), QStringLiteral("Count=2147483647"),
                              QStringLiteral("[Monitor00]"), QStringLiteral("BackupTask=") + m_task,
                              QStringLiteral("Directory=") + m_src} +
                      lines.replaceInStrings(QStringLiteral("=@"), QStringLiteral("=") + m_src));
    DirsentryConfig cfg;
    DirsentrySettings::EntryList entries;
    // Loads straight into cfg and entries without a monitor, with a default DirsentryConfig passed
    // in.
    DirsentrySettings::Load(ini, DirsentryConfig(), &cfg, &entries);
    QCOMPARE(entries.size(), size_t(1));
    QCOMPARE(entries.at(0)->FileList.Items(), files);
}

void TestCatchUp::catchUpSettingRoundTrip()
{
    DirsentryMonitor *m = make();
    DirsentryConfig cfg;
    DirsentrySettings::EntryList entries;
    DirsentrySettings::Load(m->IniName(), DirsentryConfig(), &cfg, &entries);
    QCOMPARE(cfg.catchUp, true); // on unless switched off
    m->Config().catchUp = false;
    // Saving writes the key as "0".
    QVERIFY(m->SaveSettings());
    TUnicodeIniFile file = TUnicodeIniFile::CreateForRead(m->IniName());
    QCOMPARE(file.ReadString(QStringLiteral("Config"), QStringLiteral("CatchUp"), QString()),
             QStringLiteral("0"));
    // cfg still held true from the first load, so reading false here shows the value came from the
    // file.
    DirsentrySettings::Load(m->IniName(), DirsentryConfig(), &cfg, &entries);
    QCOMPARE(cfg.catchUp, false);
}

// Runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestCatchUp)
#include "tst_catchup.moc"
