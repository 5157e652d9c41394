// Whether Thunderbird runs: from process trees laid out like /proc, and from real processes
// (a program started under the name thunderbird, a real POSIX lock held by another process).
#include "quillbox/linuxthunderbirdsystem.h"
#include "quillbox/thunderbirdrunning.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// User id the fake system is told is the current user's; specs with uid 1000 count as our own
// processes, while the rows' other uid, 2000, belongs to someone else.
constexpr qint64 kUser = 1000;

// Creates or truncates the file and writes the bytes; a failed open is recorded by QVERIFY, which
// returns only from this helper, so the calling test goes on.
void writeFile(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The link target is stored as text and need not exist, so the same helper makes exe links to real
// paths and lock links whose target is a host:+pid string.
void makeLink(const QString &target, const QString &link)
{
    QVERIFY(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0);
}

// Boot time written to the btime line of the fake stat file; process start ticks are counted from
// it.
constexpr qint64 kBootTime = 1600000000;
// Modification time given to every fake lock link; a spec's start offset is measured from this
// instant.
constexpr qint64 kLockTime = 1700000000;

// One process folder: "pid:comm:state:uid:exe:argv0[:start]", start in seconds relative to
// the time the profile's lock was made.
void makeProcess(const QString &root, const QString &spec)
{
    // Fields are split on colons, so an empty exe field gives an empty f[4], and the optional
    // seventh field falls back to its default through value().
    const QStringList f = spec.split(QLatin1Char(':'));
    const QString folder = root + QLatin1Char('/') + f[0];
    QVERIFY(QDir().mkpath(folder));
    // Start time in clock ticks since boot, as /proc reports it: with the default offset -3600 and
    // 100 ticks per second this is (1700000000 - 3600 - 1600000000) * 100 = 9999640000, an hour
    // before the lock.
    const qint64 ticks =
        (kLockTime + f.value(6, QStringLiteral("-3600")).toLongLong() - kBootTime) * ::sysconf(_SC_CLK_TCK);
    // Stat line in /proc layout: comm in parentheses, the state letter, then fixed fields placed
    // so that the computed ticks fall in the starttime position, the twenty-second field.
    writeFile(folder + QStringLiteral("/stat"),
              (f[0] + QStringLiteral(" (") + f[1] + QStringLiteral(") ") + f[2] +
               QStringLiteral(" 1 1 1 0 -1 4194560 0 0 0 0 5 2 0 0 20 0 1 0 ") + QString::number(ticks) +
               QStringLiteral(" 1000 100"))
                  .toUtf8());
    // The Uid line repeats the uid four times, filling the real, effective, saved and file-system
    // slots.
    writeFile(folder + QStringLiteral("/status"),
              QStringLiteral("Name:\t%1\nUid:\t%2\t%2\t%2\t%2\n").arg(f[1], f[3]).toUtf8());
    // An empty exe field leaves the exe link out, so only comm or argv0 can identify the process.
    if (!f[4].isEmpty())
        makeLink(f[4], folder + QStringLiteral("/exe"));
    // cmdline holds NUL-separated arguments; the explicit length 6 keeps the embedded NULs, which
    // a plain C string would cut at the first one.
    writeFile(folder + QStringLiteral("/cmdline"), f[5].toUtf8() + QByteArray("\0-P\0x\0", 6));
}

} // namespace

class TestThunderbirdRunning : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void names_data();
    void names();
    void fakeProc_data();
    void fakeProc();
    void realProcessNamedThunderbird();
    void realParentLock();
    void lockNamingOwnProcess();
};

// Only the last path part counts, and it must be exactly thunderbird or thunderbird-bin, so a
// trailing slash, another suffix, capitals or an empty name all fail.
void TestThunderbirdRunning::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("thunderbird");
    QTest::newRow("comm") << "thunderbird" << true;
    QTest::newRow("bin") << "thunderbird-bin" << true;
    QTest::newRow("path") << "/usr/lib/thunderbird/thunderbird-bin" << true;
    QTest::newRow("flatpak") << "/app/lib/thunderbird/thunderbird" << true;
    QTest::newRow("other") << "thunderbird-beta" << false;
    QTest::newRow("folder only") << "/usr/lib/thunderbird/" << false;
    QTest::newRow("case") << "Thunderbird" << false;
    QTest::newRow("empty") << "" << false;
}

void TestThunderbirdRunning::names()
{
    QFETCH(QString, name);
    QFETCH(bool, thunderbird);
    QCOMPARE(IsThunderbirdName(name), thunderbird);
}

// Each row gives fake processes in makeProcess's spec format, an optional lock target of the form
// host:+pid, and the reasons expected in order; @ stands for the profile folder, filled in by
// fakeProc.
void TestThunderbirdRunning::fakeProc_data()
{
    QTest::addColumn<QStringList>("processes");
    QTest::addColumn<QString>("lock"); // target of the profile's lock link; empty: none
    QTest::addColumn<QStringList>("reasons");
    const QString other = QStringLiteral("2000");
    QTest::newRow("nothing") << QStringList{u"10:bash:S:1000:/usr/bin/bash:bash"_s} << QString()
                             << QStringList();
    // Matching by both comm and exe still gives one reason, named by the comm.
    QTest::newRow("debian: comm thunderbird, exe thunderbird-bin")
        << QStringList{u"10:bash:S:1000:/usr/bin/bash:bash"_s,
                       u"42:thunderbird:S:1000:/usr/lib/thunderbird/thunderbird-bin:/usr/bin/thunderbird"_s}
        << QString() << QStringList{u"Thunderbird runs as process 42 (thunderbird)."_s};
    // With comm MainThread only the exe link matches, and the reason then names the exe's file
    // name.
    QTest::newRow("exe only")
        << QStringList{u"43:MainThread:R:1000:/usr/lib/thunderbird/thunderbird-bin:tb"_s} << QString()
        << QStringList{u"Thunderbird runs as process 43 (thunderbird-bin)."_s};
    // No exe link and an unrelated comm leave argv0's last path part as the only match.
    QTest::newRow("flatpak argv0 only")
        << QStringList{u"44:bwrap-child:S:1000::/app/lib/thunderbird/thunderbird"_s} << QString()
        << QStringList{u"Thunderbird runs as process 44 (thunderbird)."_s};
    // Process 46 matches by comm alone; both instances are reported, in the order of their ids.
    QTest::newRow("two instances") << QStringList{u"45:thunderbird:S:1000::thunderbird"_s,
                                                  u"46:thunderbird:S:1000::x"_s}
                                   << QString()
                                   << QStringList{u"Thunderbird runs as process 45 (thunderbird)."_s,
                                                  u"Thunderbird runs as process 46 (thunderbird)."_s};
    // Another uid's process is ignored even when named thunderbird.
    QTest::newRow("another user's") << QStringList{u"47:thunderbird:S:"_s + other + u"::thunderbird"_s}
                                    << QString() << QStringList();
    // State Z marks a zombie, which does not count as running.
    QTest::newRow("zombie") << QStringList{u"48:thunderbird:Z:1000::"_s} << QString() << QStringList();
    // The process named by the lock has no Thunderbird name; the lock alone makes it count.
    QTest::newRow("lock names a live process of ours")
        << QStringList{u"50:renamed:S:1000:/opt/tb/tb:tb"_s} << u"127.0.1.1:+50"_s
        << QStringList{u"The lock of \"@\" names the running process 50."_s};
    // Pid 51 has no folder, so the lock is stale and gives no reason.
    QTest::newRow("stale lock") << QStringList{u"10:bash:S:1000::bash"_s} << u"127.0.1.1:+51"_s
                                << QStringList();
    QTest::newRow("lock names another user's process")
        << QStringList{u"52:x:S:"_s + other + u"::x"_s} << u"127.0.1.1:+52"_s << QStringList();
    QTest::newRow("lock of a dead process")
        << QStringList{u"53:x:Z:1000::x"_s} << u"127.0.1.1:+53"_s << QStringList();
    // The process started 60 seconds after the lock was made, so it cannot have made it, and the
    // lock is ignored.
    QTest::newRow("lock older than its process: a reused id")
        << QStringList{u"55:renamed:S:1000::tb:+60"_s} << u"127.0.1.1:+55"_s << QStringList();
    // Started one second before the lock, pid 56 may be its maker and counts.
    QTest::newRow("lock made by a process started just before")
        << QStringList{u"56:renamed:S:1000::tb:-1"_s} << u"127.0.1.1:+56"_s
        << QStringList{u"The lock of \"@\" names the running process 56."_s};
    // Without the + before the pid the target does not parse and yields no reason.
    QTest::newRow("malformed lock") << QStringList{u"54:x:S:1000::x"_s} << u"127.0.1.1:54"_s << QStringList();
}

// Lays out a fake proc folder and one profile folder side by side, runs the check on that profile
// and compares the reasons exactly, order included.
void TestThunderbirdRunning::fakeProc()
{
    QFETCH(QStringList, processes);
    QFETCH(QString, lock);
    QFETCH(QStringList, reasons);
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/proc");
    const QString profile = dir.path() + QStringLiteral("/abc.default-release");
    QVERIFY(QDir().mkpath(root));
    QVERIFY(QDir().mkpath(profile));
    writeFile(root + QStringLiteral("/uptime"), "1.0 1.0\n"); // not a process
    // The btime line turns start ticks into wall time; other lines surround it, so the parser must
    // find it by name.
    writeFile(root + QStringLiteral("/stat"),
              "cpu  1 2 3\nbtime " + QByteArray::number(kBootTime) + "\nprocesses 9\n");
    for (const QString &p : processes)
        makeProcess(root, p);
    if (!lock.isEmpty()) {
        makeLink(lock, profile + QStringLiteral("/lock"));
        // AT_SYMLINK_NOFOLLOW sets the times of the link itself, whose target does not exist; both
        // times become kLockTime, the instant the start offsets are relative to.
        const struct timespec times[2] = {{kLockTime, 0}, {kLockTime, 0}};
        QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(profile + QStringLiteral("/lock")).constData(), times,
                            AT_SYMLINK_NOFOLLOW) == 0);
    }
    const LinuxThunderbirdSystem system(root, kUser);
    const TbRunningState state = ThunderbirdRunning({profile}, system);
    QStringList expected = reasons;
    // The temporary path is only known here, so @ is replaced now.
    expected.replaceInStrings(QStringLiteral("@"), profile);
    QCOMPARE(state.reasons, expected);
    // running must be set exactly when at least one reason exists.
    QCOMPARE(state.running, !expected.isEmpty());
}

// A symlink named thunderbird to sleep: the kernel takes an exec'd program's comm from the file
// name it was run by, so the process shows as thunderbird while running sleep for up to 60
// seconds.
void TestThunderbirdRunning::realProcessNamedThunderbird()
{
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    QVERIFY(!sleep.isEmpty());
    QTemporaryDir dir;
    const QString named = dir.path() + QStringLiteral("/thunderbird");
    makeLink(sleep, named);
    QProcess process;
    process.start(named, {QStringLiteral("60")});
    QVERIFY(process.waitForStarted());
    // Default construction reads the real process table for the current user.
    const LinuxThunderbirdSystem system;
    const QString reason =
        QStringLiteral("Thunderbird runs as process %1 (thunderbird).").arg(process.processId());
    // The new process shows its name once exec has happened.
    QTRY_VERIFY(ThunderbirdRunning({}, system).reasons.contains(reason));
    process.kill();
    // waitForFinished reaps the killed child, so its proc entry is gone before the second check.
    process.waitForFinished();
    QVERIFY(!ThunderbirdRunning({}, system).reasons.contains(reason));
}

// F_GETLK never reports locks the calling process holds itself, so a forked child must hold the
// lock for lockHolder to see it.
void TestThunderbirdRunning::realParentLock()
{
    QTemporaryDir dir;
    const QString lockFile = dir.path() + QStringLiteral("/.parentlock");
    writeFile(lockFile, QByteArray());
    const LinuxThunderbirdSystem system;
    QCOMPARE(system.lockHolder(lockFile), qint64(-1));

    const QByteArray lockPath = QFile::encodeName(lockFile);
    int ready[2];
    // The pipe lets the parent wait until the child has tried to lock.
    QVERIFY(::pipe(ready) == 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // Only system calls from here: hold the lock until killed.
        const int fd = ::open(lockPath.constData(), O_RDWR);
        // A zeroed flock has l_start and l_len 0, which covers the whole file.
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        // '1' reports a held lock, '0' a failed open or lock.
        const char ok = fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0 ? '1' : '0';
        (void)!::write(ready[1], &ok, 1);
        // Waits for signals forever; only the parent's SIGKILL ends it.
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char ok = 0;
    // Blocks until the child writes its byte; with the parent's write end closed, a child that
    // died first gives end of file instead of a hang.
    const ssize_t got = ::read(ready[0], &ok, 1);
    ::close(ready[0]);
    // All results are gathered before the child is killed and every check comes after, since a
    // failing QCOMPARE returns at once and would leave the child running.
    const qint64 holder = system.lockHolder(lockFile);
    const TbRunningState state = ThunderbirdRunning({dir.path()}, system);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    QCOMPARE(got, ssize_t(1));
    QCOMPARE(ok, '1');
    QCOMPARE(holder, qint64(child));
    QVERIFY(state.running);
    QVERIFY(state.reasons.contains(
        QStringLiteral("The profile lock of \"%1\" is held by process %2.").arg(dir.path()).arg(child)));
    // Released with the process.
    QCOMPARE(system.lockHolder(lockFile), qint64(-1));
    // With the lock released, no reason may mention the profile folder at all.
    QVERIFY(!ThunderbirdRunning({dir.path()}, system).reasons.join(u'\n').contains(dir.path()));
}

void TestThunderbirdRunning::lockNamingOwnProcess()
{
    QTemporaryDir dir;
    makeLink(QStringLiteral("10.0.0.1:+%1").arg(::getpid()), dir.path() + QStringLiteral("/lock"));
    const LinuxThunderbirdSystem system;
    const TbRunningState state = ThunderbirdRunning({dir.path()}, system);
    QVERIFY(state.running);
    QVERIFY(state.reasons.contains(
        QStringLiteral("The lock of \"%1\" names the running process %2.").arg(dir.path()).arg(::getpid())));
}

QTEST_GUILESS_MAIN(TestThunderbirdRunning)
#include "tst_thunderbirdrunning.moc"
