// Runs the real dirsentry program headless (/force /hide, offscreen) across restarts:
// changes made while it was not running, a watched folder that is deleted and made
// again, a task file that is missing for a while, and a damaged settings file.
#include "common/testutil.h"
#include "foundation/unicodeinifile.h"
#include "taskfile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <sys/stat.h>

using Keys = QMap<QString, QString>;

namespace {

void writeFile(const QString &path, const QByteArray &data, const QDateTime &modified = QDateTime())
{
    // Makes any missing parent folders, then truncates or creates the file. A failed QVERIFY here
    // marks the test failed but returns only from this helper, so the caller keeps running.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
    f.flush(); // the time is set after the last write
    if (modified.isValid())
        QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // Returns an empty array when the file cannot be opened, so a missing copy never equals
    // expected content such as "second".
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives the content a backup copy holds. For 0 the file is read as is. For 1 it is decompressed
// with gzip -dc. For any other value unzip -p prints the archive's contents. The result is
// whatever the tool wrote to standard output, so a copy that is not there yet gives empty or
// partial bytes and waitFor simply polls again.
QByteArray unpacked(const QString &copy, int compress)
{
    if (compress == 0)
        return readFile(copy);
    QProcess p;
    if (compress == 1)
        p.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), copy});
    else
        p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), copy});
    p.waitForFinished(30000);
    return p.readAllStandardOutput();
}

} // namespace

// Each slot gets a fresh temporary tree from init and runs the real program as a child process
// whose home and config folders point into that tree, so runs cannot see each other's settings or
// copies.
class TestCatchUpE2E : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void changesWhileNotRunning_data();
    void changesWhileNotRunning();
    void catchUpSwitchedOff();
    void deletedFolderIsWatchedAgain();
    void missingTaskFileIsKept();
    void hugePendingCountEndsOnSigterm();
    void sigtermDuringStartUpEndsProcess();

private:
    // One watched entry, written by writeSettings as a MonitorNN section with its pending file
    // list.
    struct Entry {
        Entry(const QString &t, const QString &d, bool e = true, const QStringList &f = {},
              const QString &c = {})
            : task(t), dir(d), enabled(e), files(f), count(c)
        {
        }
        QString task;
        QString dir;
        bool enabled;
        QStringList files;
        QString count; // stored pending count; empty: the number of files
    };
    void writeSettings(const QList<Entry> &entries, int interval, const Keys &config = {});
    bool start(bool waitForMonitoring = true);
    void stop();
    template <typename F> bool waitFor(F condition, int ms = 20000);
    QString out() { return QString::fromUtf8(m_out); }
    // writeSettings fills this file and the tests read it back, under m_config, which start passes
    // to the child as XDG_CONFIG_HOME.
    QString ini() { return m_config + QStringLiteral("/Quorvane6/Dirsentry.ini"); }

    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<QProcess> m_proc;
    // Collects the child's merged output across waitFor and stop calls. Only init and the tests'
    // explicit clear() calls empty it, so a restart without clearing still sees the earlier run's
    // lines.
    QByteArray m_out;
    QString m_config;
    QString m_src;
    QString m_dest;
};

void TestCatchUpE2E::init()
{
    m_tmp = std::make_unique<QTemporaryDir>();
    m_config = m_tmp->filePath(QStringLiteral("config"));
    m_src = m_tmp->filePath(QStringLiteral("src"));
    m_dest = m_tmp->filePath(QStringLiteral("dest"));
    // The settings subfolder must exist before writeSettings saves into it. The source folder must
    // exist before the program starts watching it.
    QDir().mkpath(m_config + QStringLiteral("/Quorvane6"));
    QDir().mkpath(m_src);
    // Stops a previous slot's output from satisfying this slot's conditions.
    m_out.clear();
}

void TestCatchUpE2E::cleanup()
{
    // The child is ended before the temporary tree is deleted, so it is not left writing into
    // removed folders.
    stop();
    m_tmp.reset();
}

void TestCatchUpE2E::writeSettings(const QList<Entry> &entries, int interval, const Keys &config)
{
    TUnicodeIniFile file = TUnicodeIniFile::CreateForWrite(ini(), false);
    const QString c = QStringLiteral("Config");
    file.WriteInteger(c, QStringLiteral("Interval"), interval);
    // Count is the number of Monitor sections that follow.
    file.WriteInteger(c, QStringLiteral("Count"), int(entries.size()));
    // Extra Config keys are written after Interval and Count, for example CatchUp=0.
    for (auto it = config.begin(); it != config.end(); ++it)
        file.WriteString(c, it.key(), it.value());
    for (int i = 0; i < entries.size(); ++i) {
        const Entry &e = entries.at(i);
        // Two-digit section names: entry 0 becomes Monitor00 and entry 1 becomes Monitor01.
        const QString s = QStringLiteral("Monitor%1").arg(i, 2, 10, QLatin1Char('0'));
        file.WriteString(s, QStringLiteral("BackupTask"), e.task);
        file.WriteString(s, QStringLiteral("Directory"), e.dir);
        file.WriteBool(s, QStringLiteral("Enabled"), e.enabled);
        // Written as a string so a test can store a count that does not match the file list, such
        // as "2147483647" with a single file.
        file.WriteString(s, QStringLiteral("Count"),
                         e.count.isEmpty() ? QString::number(e.files.size()) : e.count);
        // File keys use three digits: File000, File001, and so on.
        for (int j = 0; j < e.files.size(); ++j)
            file.WriteString(s, QStringLiteral("File%1").arg(j, 3, 10, QLatin1Char('0')), e.files.at(j));
    }
    file.Save();
}

// Checks the condition, then waits up to 25 ms for output and appends it to m_out. Without a
// running child it just sleeps 25 ms. Conditions on output can only become true because of this
// reading. A final check after the deadline counts a condition met during the last slice.
template <typename F> bool TestCatchUpE2E::waitFor(F condition, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (condition())
            return true;
        if (m_proc && m_proc->state() != QProcess::NotRunning) {
            m_proc->waitForReadyRead(25);
            m_out += m_proc->readAll();
        } else {
            QThread::msleep(25);
        }
    }
    return condition();
}

// A new QProcess replaces the previous one. The environment isolates HOME and the config folder
// and selects the offscreen platform. Merged channels put stdout and stderr together in m_out. The
// function returns false if the process does not start within 10 s. When waitForMonitoring is set,
// it also returns false if no "Monitoring " line appears within waitFor's time.
bool TestCatchUpE2E::start(bool waitForMonitoring)
{
    m_proc = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_tmp->path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_proc->setProcessEnvironment(env);
    m_proc->setProcessChannelMode(QProcess::MergedChannels);
    m_proc->start(qvtest::binPath(QStringLiteral("dirsentry")),
                  {QStringLiteral("/force"), QStringLiteral("/hide")});
    if (!m_proc->waitForStarted(10000))
        return false;
    return !waitForMonitoring || waitFor([this] { return m_out.contains("Monitoring "); });
}

// SIGTERM lets the program end normally, and several tests rely on that exit to find its saved
// settings. The hard kill is used only after 15 s. Output still buffered is appended last.
void TestCatchUpE2E::stop()
{
    if (!m_proc || m_proc->state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(m_proc->processId()), SIGTERM);
    if (!m_proc->waitForFinished(15000)) {
        m_proc->kill();
        m_proc->waitForFinished();
    }
    m_out += m_proc->readAll();
}

void TestCatchUpE2E::changesWhileNotRunning_data()
{
    // Each row gives the compression mode passed to unpacked and the suffix a copy's name carries.
    QTest::addColumn<int>("compress");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("plain") << 0 << QString();
    QTest::newRow("gz") << 1 << QStringLiteral(".gz");
    QTest::newRow("zip") << 2 << QStringLiteral(".zip");
}

// Files changed, added or left alone while the program was not running: at the next
// start exactly the changed and the new ones are queued and copied.
void TestCatchUpE2E::changesWhileNotRunning()
{
    QFETCH(int, compress);
    QFETCH(QString, suffix);
    Keys global;
    if (compress > 0)
        global.insert(QStringLiteral("Compress"), QStringLiteral("1"));
    if (compress == 2)
        global.insert(QStringLiteral("CompressAsZip"), QStringLiteral("1"));
    global.insert(QStringLiteral("NoCompTypes"), QStringLiteral("#"));
    const QString task = m_tmp->filePath(QStringLiteral("task.buj"));
    // The task excludes "tmp", so scratch.tmp below is never copied.
    WriteTaskFile(task, {m_dest, {m_src}, global, {{QStringLiteral("Exclude"), QStringLiteral("tmp")}}});
    // Copies mirror the absolute source path under m_dest. A source of /t/src gives copies under
    // /t/dest/t/src.
    const QString base = m_dest + m_src;
    // A first run backs up what is there (the catch-up of a first start: no copies yet).
    const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
    writeFile(m_src + QStringLiteral("/same.txt"), "unchanged", old);
    writeFile(m_src + QStringLiteral("/d/edited.txt"), "first", old);
    writeSettings({{task, m_src}}, 1);
    QVERIFY2(start(), qPrintable(out()));
    // At the first start both existing files count as changed, since no copies exist yet.
    QVERIFY2(waitFor([&] {
                 return m_out.contains("01: 2 file(s) changed while not monitoring queued for backup");
             }),
             qPrintable(out()));
    // The suffix matches the compression mode, so the plain row looks for the bare names.
    QVERIFY2(waitFor([&] {
                 return QFile::exists(base + QStringLiteral("/same.txt") + suffix) &&
                        QFile::exists(base + QStringLiteral("/d/edited.txt") + suffix);
             }),
             qPrintable(out()));
    stop();

    // While nobody watches: one file edited, one added, one excluded type added.
    writeFile(m_src + QStringLiteral("/d/edited.txt"), "second");
    writeFile(m_src + QStringLiteral("/new.txt"), "new");
    writeFile(m_src + QStringLiteral("/scratch.tmp"), "skip");
    // Without this, the first run's identical line would satisfy the check at 228.
    m_out.clear();
    QVERIFY2(start(), qPrintable(out()));
    // Expects two again: edited.txt and new.txt. same.txt is unchanged and scratch.tmp is
    // excluded.
    QVERIFY2(waitFor([&] {
                 return m_out.contains("01: 2 file(s) changed while not monitoring queued for backup");
             }),
             qPrintable(out()));
    QVERIFY2(waitFor([&] {
                 return unpacked(base + QStringLiteral("/d/edited.txt") + suffix, compress) == "second" &&
                        unpacked(base + QStringLiteral("/new.txt") + suffix, compress) == "new";
             }),
             qPrintable(out()));
    // Copy lines contain " => ". After the clear at 226, m_out holds only the second run, where
    // same.txt must not be copied.
    QVERIFY(!m_out.contains("same.txt => "));
    QVERIFY(!QFile::exists(base + QStringLiteral("/scratch.tmp")));
}

void TestCatchUpE2E::catchUpSwitchedOff()
{
    const QString task = m_tmp->filePath(QStringLiteral("task.buj"));
    WriteTaskFile(task, {m_dest, {m_src}, {}, {}});
    writeFile(m_src + QStringLiteral("/before.txt"), "before");
    // CatchUp=0 turns catching up off. The file written before start must therefore stay uncopied,
    // while one written during monitoring is still copied.
    writeSettings({{task, m_src}}, 1, {{QStringLiteral("CatchUp"), QStringLiteral("0")}});
    QVERIFY2(start(), qPrintable(out()));
    // Written after start returned, so the running watcher sees it as a live change.
    writeFile(m_src + QStringLiteral("/after.txt"), "after");
    QVERIFY2(waitFor([&] { return QFile::exists(m_dest + m_src + QStringLiteral("/after.txt")); }),
             qPrintable(out()));
    // Leaves time for a late pass that might wrongly pick up before.txt, with Interval set to 1.
    QThread::msleep(1500);
    QVERIFY(!QFile::exists(m_dest + m_src + QStringLiteral("/before.txt")));
    QVERIFY(!m_out.contains("while not monitoring"));
    stop();
    // The choice is kept.
    TUnicodeIniFile file = TUnicodeIniFile::CreateForRead(ini());
    QCOMPARE(file.ReadString(QStringLiteral("Config"), QStringLiteral("CatchUp"), QString()),
             QStringLiteral("0"));
}

// A watched folder that is deleted and made again is watched again; what was put into
// it before the watcher was back is caught up on.
void TestCatchUpE2E::deletedFolderIsWatchedAgain()
{
    const QString task = m_tmp->filePath(QStringLiteral("task.buj"));
    WriteTaskFile(task, {m_dest, {m_src}, {}, {}});
    writeSettings({{task, m_src}}, 1);
    QVERIFY2(start(), qPrintable(out()));
    // The whole watched folder is removed while the program runs.
    QVERIFY(QDir(m_src).removeRecursively());
    QVERIFY2(waitFor([&] {
                 return m_out.contains("01: Directory \"" + m_src.toUtf8() +
                                       "\" removed, waiting for it to return");
             }),
             qPrintable(out()));
    QVERIFY(QDir().mkpath(m_src));
    // Written before the "watched again" message, so this file can only be copied by catching up.
    writeFile(m_src + QStringLiteral("/one.txt"), "1");
    QVERIFY2(
        waitFor([&] { return m_out.contains("01: Directory \"" + m_src.toUtf8() + "\" watched again"); }),
        qPrintable(out()));
    // Written after the watch is back, so these files arrive as live changes, including one in a
    // new subfolder.
    writeFile(m_src + QStringLiteral("/two.txt"), "2");
    writeFile(m_src + QStringLiteral("/sub/three.txt"), "3");
    QVERIFY2(waitFor([&] {
                 return readFile(m_dest + m_src + QStringLiteral("/one.txt")) == "1" &&
                        readFile(m_dest + m_src + QStringLiteral("/two.txt")) == "2" &&
                        readFile(m_dest + m_src + QStringLiteral("/sub/three.txt")) == "3";
             }),
             qPrintable(out()));
}

// A task file that is missing at start keeps its entry, its check mark and its pending
// files; once the file is back, the entry works again.
void TestCatchUpE2E::missingTaskFileIsKept()
{
    const QString src2 = m_tmp->filePath(QStringLiteral("src2"));
    QDir().mkpath(src2);
    // away.buj does not exist at the first start.
    const QString missing = m_tmp->filePath(QStringLiteral("away.buj"));
    const QString task2 = m_tmp->filePath(QStringLiteral("task2.buj"));
    WriteTaskFile(task2, {m_dest, {src2}, {}, {}});
    writeFile(m_src + QStringLiteral("/waiting.txt"), "waited");
    // The missing task's entry has one pending file, so its Count is written as 1.
    writeSettings({{missing, m_src, true, {QStringLiteral("waiting.txt")}}, {task2, src2}}, 1);
    QVERIFY2(start(), qPrintable(out()));
    QVERIFY2(waitFor([&] { return m_out.contains("Task not found: " + missing.toUtf8()); }),
             qPrintable(out()));
    // Only the src2 entry, whose task file exists, is monitored.
    QVERIFY2(waitFor([&] { return m_out.contains("Monitoring 1 directories"); }), qPrintable(out()));
    stop();
    // A normal exit shows the SIGTERM was handled rather than the process being killed after the
    // timeout.
    QCOMPARE(m_proc->exitStatus(), QProcess::NormalExit);
    {
        TUnicodeIniFile file = TUnicodeIniFile::CreateForRead(ini());
        const QString s = QStringLiteral("Monitor00");
        // Both entries are saved, including the one whose task was missing.
        QCOMPARE(file.ReadInteger(QStringLiteral("Config"), QStringLiteral("Count"), 0), 2);
        QCOMPARE(file.ReadString(s, QStringLiteral("BackupTask"), QString()), missing);
        QCOMPARE(file.ReadString(s, QStringLiteral("Enabled"), QString()), QStringLiteral("1"));
        QCOMPARE(file.ReadString(s, QStringLiteral("File000"), QString()), QStringLiteral("waiting.txt"));
    }
    // The task file is back: the entry is monitored and its pending file copied.
    WriteTaskFile(missing, {m_dest, {m_src}, {}, {}});
    m_out.clear();
    QVERIFY2(start(), qPrintable(out()));
    // With the task file present, both entries are monitored, and the pending waiting.txt is
    // copied from the kept list.
    QVERIFY2(waitFor([&] { return m_out.contains("Monitoring 2 directories"); }), qPrintable(out()));
    QVERIFY2(waitFor([&] { return readFile(m_dest + m_src + QStringLiteral("/waiting.txt")) == "waited"; }),
             qPrintable(out()));
    QVERIFY(!m_out.contains("Task not found"));
}

// A settings file claiming two billion pending files: the program neither hangs at start
// nor ignores a stop request.
void TestCatchUpE2E::hugePendingCountEndsOnSigterm()
{
    const QString task = m_tmp->filePath(QStringLiteral("task.buj"));
    WriteTaskFile(task, {m_dest, {m_src}, {}, {}});
    // The stored count claims 2147483647 pending files while only File000 exists.
    writeSettings({{task, m_src, true, {QStringLiteral("a.txt")}, QStringLiteral("2147483647")}}, 1800);
    // Does not wait for "Monitoring ", since start-up may still be busy when the signal is sent.
    QVERIFY(start(false));
    QThread::msleep(1000);
    ::kill(pid_t(m_proc->processId()), SIGTERM);
    QVERIFY2(m_proc->waitForFinished(5000), "still running after SIGTERM");
    m_out += m_proc->readAll();
    // Started far enough to save: the list holds what the file really had.
    TUnicodeIniFile file = TUnicodeIniFile::CreateForRead(ini());
    // Checks only when the program exited normally. The saved count must then be 1, the number of
    // files actually listed, not the stored claim.
    if (m_proc->exitStatus() == QProcess::NormalExit)
        QCOMPARE(file.ReadInteger(QStringLiteral("Monitor00"), QStringLiteral("Count"), 0), 1);
}

// A settings file that never finishes reading (a named pipe nobody writes to) holds the
// start-up; a stop request still ends the program.
void TestCatchUpE2E::sigtermDuringStartUpEndsProcess()
{
    // A FIFO at the settings path: reading it blocks because nothing ever writes to it.
    QVERIFY(::mkfifo(QFile::encodeName(ini()).constData(), 0600) == 0);
    QVERIFY(start(false));
    QThread::msleep(1000);
    // After 1 s the program must still be alive, stuck reading, before SIGTERM is sent.
    QCOMPARE(m_proc->state(), QProcess::Running);
    ::kill(pid_t(m_proc->processId()), SIGTERM);
    QVERIFY2(m_proc->waitForFinished(5000), "still running after SIGTERM");
}

QTEST_GUILESS_MAIN(TestCatchUpE2E)
#include "tst_catchup_e2e.moc"
