// Runs the real dirsentry program headless inside a user and mount namespace of its
// own, with its destination on a tmpfs "stick" mounted below /media there; takes the
// stick away and brings it back while the program runs.
#include "common/testutil.h"
#include "foundation/system/destinations.h"
#include "foundation/unicodeinifile.h"
#include "taskfile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

namespace {

// Both the folder name and the tmpfs source name used in start() are USBSTICK; the not-ready
// message the test waits for names that drive.
const QString kMountFolder = QStringLiteral("/media/USBSTICK");
// The destination lies inside the stick. With the stick unmounted, this path falls into the bare
// folder on the namespace's /media tmpfs, which the test checks stays empty.
const QString kDestination = QStringLiteral("/media/USBSTICK/Backup");

// Makes parent folders first so nested source paths work. A failed QVERIFY here returns only from
// this helper.
void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // An unreadable or missing file gives an empty array, so waitFor conditions comparing content
    // simply stay false.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs a command and gives its exit code (-1 when it did not run to its end).
int runCommand(const QString &program, const QStringList &args, QByteArray *output = nullptr)
{
    QProcess p;
    // Merged channels put stderr into the output, which the skip message in initTestCase shows.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // After 30 s the command is killed and waited for, so it is reaped before the QProcess is
    // destroyed.
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (output)
        *output = p.readAll();
    // A crash gives -1 instead of a meaningless exit code.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

// Each test gets a fresh temporary home in init(), and cleanup() stops the program before that
// folder is removed. m_out collects the program's merged output across waitFor() and stop().
class TestNotReadyE2E : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void stickAwayIsNotReadyAndNothingLandsUnderItsMountFolder();

private:
    bool start();
    void stop();
    // Polls condition every 25 ms for up to ms milliseconds, and drains the running program's
    // output into m_out meanwhile, which conditions on out() depend on.
    bool waitFor(const std::function<bool()> &condition, int ms = 20000);
    // Runs a command in the program's namespaces (mount and unmount the stick).
    int inNamespace(const QStringList &command);
    // The program's view of a path (its mount namespace is not ours).
    QString seen(const QString &path) const
    {
        // /proc/<pid>/root resolves paths through that process's root in its own mount namespace,
        // so the test can reach the tmpfs mounts that only the program sees. This needs
        // processId() to be dirsentry's own pid, which the exec in start() provides.
        return QStringLiteral("/proc/%1/root%2").arg(m_proc->processId()).arg(path);
    }
    QString out() const { return QString::fromUtf8(m_out); }

    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<QProcess> m_proc;
    // Only grows while the program runs; cleared in init().
    QByteArray m_out;
    QString m_config;
    QString m_src;
};

void TestNotReadyE2E::initTestCase()
{
    // unshare starts the namespaces and nsenter joins them to mount and unmount the stick; without
    // either the test is skipped.
    for (const QString &tool : {QStringLiteral("unshare"), QStringLiteral("nsenter")}) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            QSKIP(qPrintable(tool + QStringLiteral(" (util-linux) is not installed")));
    }
    if (!QFileInfo(QStringLiteral("/media")).isDir())
        QSKIP("this system has no /media folder to mount below");
    QByteArray output;
    // -U, -r and -m give a new user namespace with the caller mapped to root, plus a mount
    // namespace. The script performs the same tmpfs mounts and nested unmount that the test needs,
    // so a system that forbids them skips instead of failing.
    const int rc = runCommand(QStringLiteral("unshare"),
                              {QStringLiteral("-Urm"), QStringLiteral("sh"), QStringLiteral("-c"),
                               QStringLiteral("mount -t tmpfs media /media && mkdir /media/x && "
                                              "mount -t tmpfs x /media/x && umount /media/x")},
                              &output);
    if (rc != 0)
        QSKIP(qPrintable(QStringLiteral("user namespaces with tmpfs mounts are not available here "
                                        "(unshare -Urm: %1)")
                             .arg(QString::fromLocal8Bit(output).trimmed())));
}

void TestNotReadyE2E::init()
{
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
    m_config = m_tmp->filePath(QStringLiteral("config"));
    m_src = m_tmp->filePath(QStringLiteral("src"));
    // Dirsentry.ini is written here, and Destinations.ini and the log are read from here.
    QVERIFY(QDir().mkpath(m_config + QStringLiteral("/Quorvane6")));
    QVERIFY(QDir().mkpath(m_src));
    m_out.clear();
}

void TestNotReadyE2E::cleanup()
{
    stop();
    m_tmp.reset();
}

bool TestNotReadyE2E::waitFor(const std::function<bool()> &condition, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (condition())
            return true;
        // While the program runs, waitForReadyRead serves as the 25 ms pause and returns early
        // when output arrives.
        if (m_proc && m_proc->state() != QProcess::NotRunning) {
            m_proc->waitForReadyRead(25);
            m_out += m_proc->readAll();
        } else {
            QThread::msleep(25);
        }
    }
    // One last check, so a condition that became true at the deadline still counts.
    return condition();
}

bool TestNotReadyE2E::start()
{
    m_proc = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // HOME and XDG_CONFIG_HOME point into the temporary folder so the program uses the test's
    // settings. The offscreen platform lets it run with no display.
    env.insert(QStringLiteral("HOME"), m_tmp->path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_proc->setProcessEnvironment(env);
    m_proc->setProcessChannelMode(QProcess::MergedChannels);
    // unshare and sh hand their process on to dirsentry (exec): its id is the one we know.
    const QString script = QStringLiteral("mount -t tmpfs media /media && mkdir %1 && "
                                          "mount -t tmpfs USBSTICK %1 && exec \"$0\" /force /hide")
                               .arg(kMountFolder);
    // The binary path after the script becomes $0 of sh. The new tmpfs on /media hides the host's
    // /media only inside the namespace.
    m_proc->start(QStringLiteral("unshare"),
                  {QStringLiteral("-Urm"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                   qvtest::binPath(QStringLiteral("dirsentry"))});
    if (!m_proc->waitForStarted(10000))
        return false;
    // Ready once "Monitoring " is printed; on timeout start() returns false and the caller prints
    // the output so far.
    return waitFor([this] { return m_out.contains("Monitoring "); });
}

void TestNotReadyE2E::stop()
{
    if (!m_proc || m_proc->state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(m_proc->processId()), SIGTERM);
    // Gives the program 15 s to exit on SIGTERM before it is killed hard; then reads its last
    // output.
    if (!m_proc->waitForFinished(15000)) {
        m_proc->kill();
        m_proc->waitForFinished();
    }
    m_out += m_proc->readAll();
}

int TestNotReadyE2E::inNamespace(const QStringList &command)
{
    // -t with -U and -m joins the program's user and mount namespaces, so mounts made here are
    // seen by the program and not by the host. Returns the command's exit code, and 0 is expected.
    return runCommand(QStringLiteral("nsenter"),
                      QStringList{QStringLiteral("-t"), QString::number(m_proc->processId()),
                                  QStringLiteral("-U"), QStringLiteral("-m")} +
                          command);
}

void TestNotReadyE2E::stickAwayIsNotReadyAndNothingLandsUnderItsMountFolder()
{
    const QString task = m_tmp->filePath(QStringLiteral("task.buj"));
    // One source folder, m_src, backed up to kDestination.
    WriteTaskFile(task, {kDestination, {m_src}, {}, {}});
    {
        TUnicodeIniFile ini =
            TUnicodeIniFile::CreateForWrite(m_config + QStringLiteral("/Quorvane6/Dirsentry.ini"), false);
        const QString c = QStringLiteral("Config");
        ini.WriteInteger(c, QStringLiteral("Interval"), 1);
        ini.WriteBool(c, QStringLiteral("WriteLog"), true);
        // Count 1 matches the single Monitor00 section.
        ini.WriteInteger(c, QStringLiteral("Count"), 1);
        ini.WriteString(QStringLiteral("Monitor00"), QStringLiteral("BackupTask"), task);
        ini.WriteString(QStringLiteral("Monitor00"), QStringLiteral("Directory"), m_src);
        ini.WriteBool(QStringLiteral("Monitor00"), QStringLiteral("Enabled"), true);
        ini.Save();
    }
    QVERIFY2(start(), qPrintable(out()));

    // With the stick there, a pass copies and ties the destination to the stick.
    writeFile(m_src + QStringLiteral("/a.txt"), "first");
    // The copy keeps the full source path below the destination, and it is read through the
    // program's root.
    const QString copyA = seen(kDestination + m_src + QStringLiteral("/a.txt"));
    QVERIFY2(waitFor([&] { return readFile(copyA) == "first"; }), qPrintable(out()));
    qv::DestinationStore store(m_config + QStringLiteral("/Quorvane6/Destinations.ini"));
    qv::FilesystemIdentity recorded;
    // Polled, because the record can be written after the copy appears.
    QVERIFY(waitFor([&] { return store.Lookup(kDestination, &recorded); }));
    QCOMPARE(recorded.mountPoint, kMountFolder);
    QCOMPARE(recorded.fsType, QStringLiteral("tmpfs"));

    // The stick is taken away: the changed file waits, nothing is written below the bare folder.
    QCOMPARE(inNamespace({QStringLiteral("umount"), kMountFolder}), 0);
    // The copy vanished with the unmounted tmpfs.
    QVERIFY(!QFile::exists(copyA));
    writeFile(m_src + QStringLiteral("/b.txt"), "second");
    // The regex matches a line starting " *** " that ends in the drive message, with an optional
    // CR for CRLF output. MultilineOption makes ^ and $ match each line.
    const QRegularExpression notReady(
        QStringLiteral("^ \\*\\*\\* .+ - 01: Drive \"USBSTICK\" not ready!\\r?$"),
        QRegularExpression::MultilineOption);
    // Waiting for two reports rather than one gives a pass that might have copied b.txt time to
    // run.
    QVERIFY2(waitFor([&] { return out().count(notReady) >= 2; }), qPrintable(out()));
    QVERIFY2(!m_out.contains("b.txt => "), qPrintable(out()));
    // Nothing, hidden entries included, was created in the bare mount folder.
    QCOMPARE(QDir(seen(kMountFolder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
    const QString log = m_config + QStringLiteral("/Quorvane6/Dirsentry ") +
                        QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".log");
    // The log file ends its lines with CRLF.
    QVERIFY(waitFor([&] { return readFile(log).contains("01: Drive \"USBSTICK\" not ready!\r\n"); }));
    // The file stays queued in the settings file.
    QVERIFY(waitFor([&] {
        // The queued name stays in the settings as File000 of Monitor00.
        const TUnicodeIniFile ini =
            TUnicodeIniFile::CreateForRead(m_config + QStringLiteral("/Quorvane6/Dirsentry.ini"));
        return ini.ReadString(QStringLiteral("Monitor00"), QStringLiteral("File000"), QString()) ==
               QLatin1String("b.txt");
    }));

    // Another medium in the stick's place is not the destination either.
    QCOMPARE(inNamespace({QStringLiteral("mount"), QStringLiteral("-t"), QStringLiteral("tmpfs"),
                          QStringLiteral("OTHERSTICK"), kMountFolder}),
             0);
    // A tmpfs with another source name at the same place must produce two more not-ready reports
    // and stay empty.
    const qsizetype before = out().count(notReady);
    QVERIFY2(waitFor([&] { return out().count(notReady) >= before + 2; }), qPrintable(out()));
    QCOMPARE(QDir(seen(kMountFolder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
    // Unmounted first, so the stick below comes back as a new, empty tmpfs.
    QCOMPARE(inNamespace({QStringLiteral("umount"), kMountFolder}), 0);

    // The stick comes back: the next pass copies the waiting file onto it.
    QCOMPARE(inNamespace({QStringLiteral("mount"), QStringLiteral("-t"), QStringLiteral("tmpfs"),
                          QStringLiteral("USBSTICK"), kMountFolder}),
             0);
    const QString copyB = seen(kDestination + m_src + QStringLiteral("/b.txt"));
    QVERIFY2(waitFor([&] { return readFile(copyB) == "second"; }), qPrintable(out()));
    // The program reports the copy as "<source>/b.txt => <destination>...".
    QVERIFY2(waitFor([&] { return m_out.contains(m_src.toUtf8() + "/b.txt => " + kDestination.toUtf8()); }),
             qPrintable(out()));
    stop();
    // SIGTERM led to a normal exit, not a crash.
    QCOMPARE(m_proc->exitStatus(), QProcess::NormalExit);
    const TUnicodeIniFile ini =
        TUnicodeIniFile::CreateForRead(m_config + QStringLiteral("/Quorvane6/Dirsentry.ini"));
    // After the copy and exit, the queue entry is gone.
    QCOMPARE(ini.ReadString(QStringLiteral("Monitor00"), QStringLiteral("File000"), QString()), QString());
}

QTEST_GUILESS_MAIN(TestNotReadyE2E)
#include "tst_notready_e2e.moc"
