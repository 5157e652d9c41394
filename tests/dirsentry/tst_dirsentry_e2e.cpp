// Runs the real dirsentry program headless (/force /hide, offscreen) on task files and
// settings made here, changes files and checks what arrives in the destination.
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

using Keys = QMap<QString, QString>;

namespace {

// Creates the parent folders first, so callers can pass nested names such as "d/a.txt". Truncating
// makes a second write replace the old content, so the copy really changes.
void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Returns an empty array for a missing or unreadable file, so a wait that compares contents simply
// keeps polling until the copy arrives.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The running program's output so far.
QProcess *g_proc = nullptr;
// start() sets these to the current child and to m_out, so the free function pump() can collect
// output while waitFor polls. After the child exits, pump() only sleeps.
QByteArray *g_out = nullptr;

// One polling step of about 25 ms. It waits briefly for output and appends what came, or it just
// sleeps when no process runs, so the waitFor loops never spin at full speed.
void pump()
{
    if (g_proc && g_proc->state() != QProcess::NotRunning) {
        g_proc->waitForReadyRead(25);
        *g_out += g_proc->readAll();
    } else {
        QThread::msleep(25);
    }
}

// Polls (reading the program's output) until the condition holds or the time is up.
template <typename F> bool waitFor(F condition, int ms = 15000)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (condition())
            return true;
        pump();
    }
    // One last check after the deadline, so a condition that became true during the final pump
    // still counts.
    return condition();
}

// Returns -2 when the tool is not on the path, -1 when it did not exit normally, and otherwise its
// exit code. Callers accept 0 or -2, so the format check is skipped, not failed, on machines
// without gzip or unzip.
int peerExit(const QString &program, const QStringList &args)
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        return -2;
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

// Each slot gets a fresh sandbox from init(), starts the real program with start(), and has it
// stopped by cleanup(). The sandbox holds the config folder, the watched source and the
// destination.
class TestDirsentryE2E : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void copiesChangedFiles_data();
    void copiesChangedFiles();
    void rotation_data();
    void rotation();
    void missingVolumeKeepsFilesOverSigterm();
    void taskMadeByQvtool();

private:
    // One monitored folder in the settings: the task file, the folder watched, and how many older
    // versions to keep (written as RetainBak).
    struct Entry {
        QString task;
        QString dir;
        int retain = 0;
    };
    void writeSettings(const QList<Entry> &entries, int interval, bool writeLog);
    bool start();
    void stop();
    QString out() { return QString::fromUtf8(m_out); }

    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<QProcess> m_proc;
    // Merged stdout and stderr of the program, grown by pump() and stop(). Tests search it for the
    // program's progress lines.
    QByteArray m_out;
    QString m_config;
    QString m_src;
    QString m_dest;
};

// The destination folder is not created here; the program has to create it on its first copy.
void TestDirsentryE2E::init()
{
    m_tmp = std::make_unique<QTemporaryDir>();
    m_config = m_tmp->filePath(QStringLiteral("config"));
    m_src = m_tmp->filePath(QStringLiteral("src"));
    m_dest = m_tmp->filePath(QStringLiteral("dest"));
    // The program finds Dirsentry.ini here and writes its day logs here, because start() points
    // XDG_CONFIG_HOME at m_config.
    QDir().mkpath(m_config + QStringLiteral("/Quorvane6"));
    QDir().mkpath(m_src);
    m_out.clear();
}

void TestDirsentryE2E::cleanup()
{
    // The program is stopped before the sandbox is removed, so it does not keep writing into a
    // deleted tree.
    stop();
    m_tmp.reset();
}

void TestDirsentryE2E::writeSettings(const QList<Entry> &entries, int interval, bool writeLog)
{
    TUnicodeIniFile ini =
        TUnicodeIniFile::CreateForWrite(m_config + QStringLiteral("/Quorvane6/Dirsentry.ini"), false);
    const QString c = QStringLiteral("Config");
    ini.WriteInteger(c, QStringLiteral("Interval"), interval);
    ini.WriteBool(c, QStringLiteral("WriteLog"), writeLog);
    ini.WriteInteger(c, QStringLiteral("Count"), int(entries.size()));
    for (int i = 0; i < entries.size(); ++i) {
        // Sections are numbered with two digits from 00, e.g. i = 3 gives "Monitor03". This is the
        // form the program reads back, as the Monitor00 check in
        // missingVolumeKeepsFilesOverSigterm shows.
        const QString s = QStringLiteral("Monitor%1").arg(i, 2, 10, QLatin1Char('0'));
        ini.WriteString(s, QStringLiteral("BackupTask"), entries.at(i).task);
        ini.WriteString(s, QStringLiteral("Directory"), entries.at(i).dir);
        ini.WriteInteger(s, QStringLiteral("RetainBak"), entries.at(i).retain);
        // Every entry is written as enabled.
        ini.WriteBool(s, QStringLiteral("Enabled"), true);
    }
    ini.Save();
}

bool TestDirsentryE2E::start()
{
    m_proc = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // HOME and XDG_CONFIG_HOME point into the sandbox, so the program reads only the settings
    // written here and leaves the user's real configuration alone.
    env.insert(QStringLiteral("HOME"), m_tmp->path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config);
    // The offscreen platform lets the program run with no display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_proc->setProcessEnvironment(env);
    m_proc->setProcessChannelMode(QProcess::MergedChannels);
    g_proc = m_proc.get();
    g_out = &m_out;
    m_proc->start(qvtest::binPath(QStringLiteral("dirsentry")), {QStringLiteral("/force"), QStringLiteral("/hide")});
    // Fails if the process does not start within 10 s, or if "Monitoring " does not appear in its
    // output within waitFor's default 15 s.
    if (!m_proc->waitForStarted(10000))
        return false;
    // The watchers announce when every folder is watched.
    return waitFor([this] { return m_out.contains("Monitoring "); });
}

void TestDirsentryE2E::stop()
{
    if (!m_proc || m_proc->state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(m_proc->processId()), SIGTERM);
    if (!m_proc->waitForFinished(15000)) {
        m_proc->kill();
        m_proc->waitForFinished();
    }
    // Takes in output written between the last pump and the exit.
    m_out += m_proc->readAll();
}

void TestDirsentryE2E::copiesChangedFiles_data()
{
    QTest::addColumn<Keys>("global");
    QTest::addColumn<QString>("file");
    // The destination mirrors the full source path. With the source at /t/src, "#/b.txt.gz"
    // becomes m_dest + "/t/src/b.txt.gz".
    QTest::addColumn<QString>("expected"); // below the destination; "#" stands for the source folder
    QTest::addColumn<QString>("check");    // peer program that tests the copy
    // Compression is on but skips jpg and png, so "photo.jpg" arrives unchanged. With the zip keys
    // a jpg still gets a .zip of its own.
    const Keys gz{{QStringLiteral("Compress"), QStringLiteral("1")}, {QStringLiteral("NoCompTypes"), QStringLiteral("jpg,png")}};
    const Keys zip{{QStringLiteral("Compress"), QStringLiteral("1")},
                   {QStringLiteral("CompressAsZip"), QStringLiteral("1")},
                   {QStringLiteral("NoCompTypes"), QStringLiteral("jpg,png")}};
    QTest::newRow("plain") << Keys{} << QStringLiteral("d/a.txt") << QStringLiteral("#/d/a.txt") << QString();
    QTest::newRow("gz") << gz << QStringLiteral("b.txt") << QStringLiteral("#/b.txt.gz") << QStringLiteral("gzip");
    QTest::newRow("gz keeps jpg") << gz << QStringLiteral("photo.jpg") << QStringLiteral("#/photo.jpg") << QString();
    QTest::newRow("zip") << zip << QStringLiteral("c.txt") << QStringLiteral("#/c.txt.zip") << QStringLiteral("unzip");
    QTest::newRow("zip stores jpg") << zip << QStringLiteral("p.jpg") << QStringLiteral("#/p.jpg.zip") << QStringLiteral("unzip");
    QTest::newRow("full structure") << Keys{{QStringLiteral("DestMode"), QStringLiteral("1")}} << QStringLiteral("x/y.txt")
                                    << QStringLiteral("#/x/y.txt") << QString();
}

void TestDirsentryE2E::copiesChangedFiles()
{
    QFETCH(Keys, global);
    QFETCH(QString, file);
    QFETCH(QString, expected);
    QFETCH(QString, check);
    const QString task = m_tmp->filePath(QStringLiteral("task.buj"));
    WriteTaskFile(task, {m_dest, {m_src}, global, {}});
    writeSettings({{task, m_src, 0}}, 1, true);
    QVERIFY2(start(), qPrintable(out()));
    QByteArray data;
    // About 2000 lines of repetitive text, so the compressed rows handle a file of real size.
    for (int i = 0; i < 2000; ++i)
        data += "line of text that compresses well " + QByteArray::number(i) + "\n";
    writeFile(m_src + QLatin1Char('/') + file, data);
    const QString target = m_dest + QString(expected).replace(QLatin1Char('#'), m_src);
    QVERIFY2(waitFor([&] { return QFile::exists(target) && m_out.contains(file.toUtf8() + " => "); }), qPrintable(out()));
    if (check == QLatin1String("gzip")) {
        const int rc = peerExit(QStringLiteral("gzip"), {QStringLiteral("-t"), target});
        QVERIFY(rc == 0 || rc == -2);
    } else if (check == QLatin1String("unzip")) {
        const int rc = peerExit(QStringLiteral("unzip"), {QStringLiteral("-tq"), target});
        QVERIFY(rc == 0 || rc == -2);
    } else {
        QCOMPARE(readFile(target), data);
    }
    if (!expected.endsWith(QLatin1String(".zip")) && !expected.endsWith(QLatin1String(".gz")))
        QCOMPARE(QFileInfo(target).lastModified(), QFileInfo(m_src + QLatin1Char('/') + file).lastModified());
    // The day's log holds the line, UTF-8 with byte-order mark and CR LF.
    const QString log = m_config + QStringLiteral("/Quorvane6/Dirsentry ")
                        + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".log");
    // The log line may be written after the copy appears, so wait until it holds a CR LF.
    QVERIFY(waitFor([&] { return readFile(log).contains("\r\n"); }));
    const QByteArray bytes = readFile(log);
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    // Entry 01 logs the full source path and then the destination root, e.g. " - 01: /t/src/b.txt
    // => /t/dest/" followed by CR LF.
    QVERIFY(bytes.contains(" - 01: " + m_src.toUtf8() + '/' + file.toUtf8() + " => " + m_dest.toUtf8() + "/\r\n"));
}

// A first user makes the task with qvtool, adds the folder and starts monitoring.
void TestDirsentryE2E::taskMadeByQvtool()
{
    // Given without extension: qvtool adds ".buj" and prints the full name, as the next checks
    // show.
    const QString task = m_tmp->filePath(QStringLiteral("Tasks/docs"));
    const qvtest::RunResult made =
        qvtest::qvtool({QStringLiteral("backup-task"), QStringLiteral("new"), task, QStringLiteral("--source"), m_src,
                        QStringLiteral("--dest"), m_dest, QStringLiteral("--gz"), QStringLiteral("--exclude"),
                        QStringLiteral("*.tmp")});
    QCOMPARE(made.exitCode, 0);
    QCOMPARE(made.out.trimmed(), (task + QStringLiteral(".buj")).toUtf8());
    writeSettings({{task + QStringLiteral(".buj"), m_src, 1}}, 1, false);
    QVERIFY2(start(), qPrintable(out()));
    writeFile(m_src + QStringLiteral("/notes/a.txt"), "first\n");
    writeFile(m_src + QStringLiteral("/skip.tmp"), "scratch\n");
    // --gz makes the copy a .gz, placed under the full source path as in the other tests.
    const QString copy = m_dest + m_src + QStringLiteral("/notes/a.txt.gz");
    QVERIFY2(waitFor([&] { return QFile::exists(copy) && m_out.contains("a.txt => "); }), qPrintable(out()));
    // The excluded file gets extra time after the real copy: an absence check is only meaningful
    // once a later pass could have copied it.
    QThread::msleep(1500);
    QVERIFY(!QFile::exists(m_dest + m_src + QStringLiteral("/skip.tmp")));
    QVERIFY(!m_out.contains("skip.tmp"));
    const int rc = peerExit(QStringLiteral("gzip"), {QStringLiteral("-t"), copy});
    QVERIFY(rc == 0 || rc == -2);
}

void TestDirsentryE2E::rotation_data()
{
    QTest::addColumn<int>("retain");
    QTest::newRow("0") << 0;
    QTest::newRow("1") << 1;
    QTest::newRow("2") << 2;
    QTest::newRow("3") << 3;
}

void TestDirsentryE2E::rotation()
{
    QFETCH(int, retain);
    const QString task = m_tmp->filePath(QStringLiteral("task.buj"));
    WriteTaskFile(task, {m_dest, {m_src}, {}, {}});
    writeSettings({{task, m_src, retain}}, 1, false);
    QVERIFY2(start(), qPrintable(out()));
    // The destination copy keeps the full source path; versions sit next to it as a.bak-N.txt.
    const QString base = m_dest + m_src + QStringLiteral("/a");
    // Four versions, each one after the previous copy arrived.
    for (int v = 1; v <= 4; ++v) {
        writeFile(m_src + QStringLiteral("/a.txt"), "version " + QByteArray::number(v));
        // Waiting for each version before writing the next one makes every version arrive in its
        // own pass, so the rotation runs four times.
        QVERIFY2(waitFor([&] { return readFile(base + QStringLiteral(".txt")) == "version " + QByteArray::number(v); }),
                 qPrintable(out()));
    }
    for (int j = 1; j <= 3; ++j) {
        const QString version = base + QStringLiteral(".bak-%1.txt").arg(j);
        // Newest older version first: with retain 2, .bak-1 holds "version 3", .bak-2 holds
        // "version 2", and .bak-3 must not exist.
        if (j <= retain)
            QCOMPARE(readFile(version), "version " + QByteArray::number(4 - j));
        else
            QVERIFY(!QFile::exists(version));
    }
    // No temporary file may be left next to the copy.
    QVERIFY(!QFile::exists(base + QStringLiteral(".txt.tmp")));
    if (retain >= 2)
        QVERIFY(m_out.contains(" (+2)"));
}

void TestDirsentryE2E::missingVolumeKeepsFilesOverSigterm()
{
    const QString task = m_tmp->filePath(QStringLiteral("task.buj"));
    // The destination names a volume that does not exist, so every pass must keep the file
    // pending.
    WriteTaskFile(task, {QStringLiteral(":NoSuchVolume4711:/bak"), {m_src}, {}, {}});
    writeSettings({{task, m_src, 0}}, 1, false);
    QVERIFY2(start(), qPrintable(out()));
    writeFile(m_src + QStringLiteral("/keep.txt"), "keep me");
    // A pass with the file pending finds no volume of that name.
    QVERIFY2(waitFor([&] { return m_out.contains("01: Drive \"NoSuchVolume4711\" not ready!"); }), qPrintable(out()));
    // Stops with SIGTERM; the program must exit normally and save the pending file as File000 of
    // Monitor00.
    stop();
    QCOMPARE(m_proc->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_proc->exitCode(), 0);
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(m_config + QStringLiteral("/Quorvane6/Dirsentry.ini"));
    QCOMPARE(ini.ReadString(QStringLiteral("Monitor00"), QStringLiteral("File000"), QString()), QStringLiteral("keep.txt"));
    // The next start, now with a reachable destination, copies the file it took up.
    WriteTaskFile(task, {m_dest, {m_src}, {}, {}});
    // Cleared so that start() waits for the second run's "Monitoring " and not the first one's.
    m_out.clear();
    QVERIFY2(start(), qPrintable(out()));
    QVERIFY2(waitFor([&] { return readFile(m_dest + m_src + QStringLiteral("/keep.txt")) == "keep me"; }), qPrintable(out()));
}

QTEST_GUILESS_MAIN(TestDirsentryE2E)
#include "tst_dirsentry_e2e.moc"
