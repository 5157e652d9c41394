// A second dirsentry on the same settings refuses to start; one that died leaves no lock behind
// that blocks the next start.
#include "common/testutil.h"
#include "foundation/unicodeinifile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// Runs dirsentry processes against one shared settings folder and checks that they exclude each
// other.
class TestSingleInstanceE2E : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void secondInstanceRefuses();
};

namespace {

// One watched folder with a task made as a user would.
void prepare(const QTemporaryDir &home)
{
    // Makes the watched folder and a task through qvtool, as a user would. A failed QCOMPARE
    // returns only from this helper.
    const QString src = home.filePath(QStringLiteral("Documents"));
    QDir().mkpath(src);
    const QString task = home.filePath(QStringLiteral("Quorvane/Documents.buj"));
    QCOMPARE(qvtest::qvtool({QStringLiteral("backup-task"), QStringLiteral("new"), task, QStringLiteral("--source"), src,
                             QStringLiteral("--dest"), home.filePath(QStringLiteral("Backup"))})
                 .exitCode,
             0);
    TUnicodeIniFile ini =
        TUnicodeIniFile::CreateForWrite(home.filePath(QStringLiteral("config/Quorvane6/Dirsentry.ini")), false);
    // Count 1 matches the single Monitor00 section.
    ini.WriteInteger(QStringLiteral("Config"), QStringLiteral("Count"), 1);
    ini.WriteString(QStringLiteral("Monitor00"), QStringLiteral("BackupTask"), task);
    ini.WriteString(QStringLiteral("Monitor00"), QStringLiteral("Directory"), src);
    ini.Save();
}

QProcessEnvironment environmentFor(const QTemporaryDir &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Every instance gets the same HOME and config folder, so they share the settings and the lock
    // that goes with them.
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// Starts the program and waits until it has read its settings and runs.
bool startFirst(QProcess *p, const QProcessEnvironment &env)
{
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->start(qvtest::binPath(QStringLiteral("dirsentry")), {QStringLiteral("/force"), QStringLiteral("/hide")});
    if (!p->waitForStarted(10000))
        return false;
    QByteArray out;
    QDeadlineTimer deadline(15000);
    // Waits up to 15 s for "Monitoring ", then reports only whether the process still runs, not
    // whether the text came.
    while (!deadline.hasExpired() && !out.contains("Monitoring ")) {
        p->waitForReadyRead(50);
        out += p->readAll();
    }
    return p->state() == QProcess::Running;
}

} // namespace

void TestSingleInstanceE2E::secondInstanceRefuses()
{
    QTemporaryDir home;
    // The config folder is made before prepare() writes Dirsentry.ini into it.
    QDir().mkpath(home.filePath(QStringLiteral("config/Quorvane6")));
    prepare(home);
    const QProcessEnvironment env = environmentFor(home);
    QProcess first;
    QVERIFY(startFirst(&first, env));

    // The second instance may run up to 20 s. It must exit with code 1 and name the first one's
    // process id on stderr.
    const qvtest::RunResult second = qvtest::run(QStringLiteral("dirsentry"), {QStringLiteral("/force"), QStringLiteral("/hide")},
                                                 20000, env);
    QCOMPARE(second.exitCode, 1);
    QVERIFY2(second.err.contains("Dirsentry is already running"), second.err.constData());
    QVERIFY(second.err.contains(QByteArray::number(first.processId())));
    // The refused start leaves the first instance running.
    QCOMPARE(first.state(), QProcess::Running);

    // A killed program leaves its lock file; the next start takes it over.
    ::kill(pid_t(first.processId()), SIGKILL);
    // SIGKILL gives no chance to remove the lock file, so a stale lock is left.
    QVERIFY(first.waitForFinished(10000));
    QProcess third;
    // The third start must succeed despite that lock, then end normally on SIGTERM.
    QVERIFY(startFirst(&third, env));
    ::kill(pid_t(third.processId()), SIGTERM);
    QVERIFY(third.waitForFinished(15000));
}

QTEST_GUILESS_MAIN(TestSingleInstanceE2E)
#include "tst_singleinstance_e2e.moc"
