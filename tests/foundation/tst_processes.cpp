/*
 * Checks the process helpers in two ways. Most cases put a FakeProcessControl on the stack, and
 * StartProcess, WaitForProcess and IsProgramRunning then work against it: its children, startError
 * and running fields script the outcomes, and its started and closed lists record the calls. The
 * real* cases have no fake and run actual shell commands. readsFakeProcTree points a
 * LinuxProcessControl at a hand-built proc folder, installs it with SetProcesses and puts the
 * previous control back afterwards. WaitForProcess gives 0 on success and otherwise the exit code
 * ORed with the 0x20000000 bit.
 */
#include "foundation/system/fakeprocesscontrol.h"
#include "foundation/system/linuxprocesscontrol.h"
#include "foundation/system/processes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cerrno>

using namespace qv;
using namespace Qt::StringLiterals;

namespace {

// Creates any missing parent folders first, since entries such as 42/stat sit in folders that do
// not exist yet. Returns true only when the whole buffer was written.
bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

} // namespace

class TestProcesses : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row maps a child's exit code to the result of WaitForProcess. 0 stays 0, and any other
    // code n becomes 0x20000000 | n; for example 6 gives 0x20000006 and 255 gives 0x200000FF.
    void exitCodeRules_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<quint32>("result");
        QTest::newRow("success") << 0 << quint32(0);
        QTest::newRow("one") << 1 << quint32(0x20000001);
        QTest::newRow("task not found") << 6 << quint32(0x20000006);
        QTest::newRow("255") << 255 << quint32(0x200000FF);
    }
    void exitCodeRules()
    {
        QFETCH(int, exitCode);
        QFETCH(quint32, result);
        FakeProcessControl fake;
        fake.children = {{exitCode, 2}};
        const TProcessHandle handle = StartProcess(u"quorvane /edit"_s);
        // A wait without a timeout also closes the handle, so the fake records exactly this one
        // handle as closed.
        QCOMPARE(WaitForProcess(handle), result);
        QCOMPARE(fake.closed, QList<TProcessHandle>{handle});
    }

    void splitsCommandLine()
    {
        FakeProcessControl fake;
        // Double quotes group words that contain blanks and are then removed. The first word
        // becomes the program, and the second argument becomes the child's working folder.
        StartProcess(uR"("/opt/my app/quorvane" "/home/anna/task 1.buj" /hide /prompt:wait)"_s, u"/tmp"_s);
        QCOMPARE(fake.started.size(), 1);
        QCOMPARE(fake.started[0].program, u"/opt/my app/quorvane"_s);
        QCOMPARE(fake.started[0].arguments,
                 QStringList({u"/home/anna/task 1.buj"_s, u"/hide"_s, u"/prompt:wait"_s}));
        QCOMPARE(fake.started[0].workDir, u"/tmp"_s);
    }

    void startFailureRaises()
    {
        FakeProcessControl fake;
        // The fake fails the start with this errno. StartProcess turns it into an EProcessError
        // that carries the errno as code() and the system's message text.
        fake.startError = ENOENT;
        try {
            StartProcess(u"missing-program"_s);
            QFAIL("no exception");
        } catch (const EProcessError &e) {
            QCOMPARE(e.message(), u"No such file or directory"_s);
            QCOMPARE(e.code(), ENOENT);
        }
        // An empty command line also throws, even with no startError scripted.
        QVERIFY_THROWS_EXCEPTION(EProcessError, StartProcess(QString()));
    }

    void timeOutKeepsHandleOpen()
    {
        FakeProcessControl fake;
        // With this entry the child is still running after 50 ms, as the first wait asserts.
        fake.children = {{0, -1}};
        const TProcessHandle handle = StartProcess(u"quorvane"_s);
        // With false as the third argument, a timed-out wait returns kWaitTimeout and leaves the
        // handle open. With true it closes the handle and reports kStillActive ORed with
        // kExitCodeFlag.
        QCOMPARE(WaitForProcess(handle, 50, false), kWaitTimeout);
        QVERIFY(fake.closed.isEmpty());
        QCOMPARE(WaitForProcess(handle, 50, true), kStillActive | kExitCodeFlag);
        QCOMPARE(fake.closed, QList<TProcessHandle>{handle});
    }

    void unknownHandleGivesError()
    {
        FakeProcessControl fake;
        // A handle that StartProcess never returned gives ECHILD as the result rather than an
        // exception.
        QCOMPARE(WaitForProcess(4711), quint32(ECHILD));
    }

    // Rows check name matching against the three fake entries. A trailing .exe and letter case are
    // ignored, and a script is found by its kernel name although its executable is an interpreter.
    // With fullPath true only the exact executable path matches, so a bare name fails.
    void matchesRunningPrograms_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("fullPath");
        QTest::addColumn<bool>("running");
        QTest::newRow("windows name") << u"Thunderbird.exe"_s << false << true;
        QTest::newRow("plain") << u"thunderbird"_s << false << true;
        QTest::newRow("other") << u"firefox"_s << false << false;
        QTest::newRow("script by kernel name") << u"quorvane-engine"_s << false << true;
        QTest::newRow("full path") << u"/usr/lib/thunderbird/thunderbird"_s << true << true;
        QTest::newRow("full path other") << u"/usr/bin/thunderbird"_s << true << false;
        QTest::newRow("name is no full path") << u"thunderbird"_s << true << false;
    }
    void matchesRunningPrograms()
    {
        QFETCH(QString, name);
        QFETCH(bool, fullPath);
        QFETCH(bool, running);
        FakeProcessControl fake;
        fake.running = {{1, u"systemd"_s, QString(), u"/sbin/init"_s},
                        {20, u"thunderbird"_s, u"/usr/lib/thunderbird/thunderbird"_s, u"thunderbird"_s},
                        {30, u"quorvane-engine"_s, u"/usr/bin/python3.11"_s, u"python3"_s}};
        QCOMPARE(IsProgramRunning(name, fullPath), running);
    }

    void readsFakeProcTree()
    {
        QTemporaryDir dir;
        const QString proc = dir.path();
        QVERIFY(writeFile(proc + u"/1/stat"_s, "1 (systemd) S 0 1 1 0 -1\n"));
        // Parentheses inside the name check that the name is read up to the last ')' of the stat
        // line. The cmdline parts are NUL-separated, and the explicit length of 17 keeps the
        // embedded NULs in the buffer.
        QVERIFY(writeFile(proc + u"/42/stat"_s, "42 (my (odd) name) R 1 42 42 0\n"));
        QVERIFY(writeFile(proc + u"/42/cmdline"_s, QByteArray("/opt/odd/bin\0--x\0", 17)));
        // A zombie process, state Z, must be left out of the list.
        QVERIFY(writeFile(proc + u"/43/stat"_s, "43 (quorvane) Z 1 43 43 0\n"));
        QVERIFY(QDir().mkpath(proc + u"/44"_s)); // ended while we looked
        // A folder whose name is not a number must be skipped.
        QVERIFY(QDir().mkpath(proc + u"/self"_s));
        QVERIFY(writeFile(proc + u"/45/stat"_s, "45 (quorvane) S 1 45 45 0\n"));
        // The exe link target ends in " (deleted)", and that ending is stripped from exePath, as
        // list[2] shows.
        QVERIFY(QFile::link(u"/opt/Quorvane/quorvane (deleted)"_s, proc + u"/45/exe"_s));

        LinuxProcessControl control(proc);
        QList<ProcessEntry> list = control.processes();
        // Sorting by pid gives a fixed order of 1, 42 and 45, because 43, 44 and self drop out.
        std::sort(list.begin(), list.end(), [](const auto &a, const auto &b) { return a.pid < b.pid; });
        QCOMPARE(list.size(), 3);
        QCOMPARE(list[1].name, u"my (odd) name"_s);
        QCOMPARE(list[1].argv0, u"/opt/odd/bin"_s);
        QCOMPARE(list[2].exePath, u"/opt/Quorvane/quorvane"_s);

        // SetProcesses returns the control it replaces, which is put back at the end. Matching
        // ignores case and the .exe ending, and "odd", which is only part of a name, does not
        // match.
        ProcessControl *previous = SetProcesses(&control);
        QVERIFY(IsProgramRunning(u"Quorvane.exe"_s));
        QVERIFY(IsProgramRunning(u"/opt/Quorvane/quorvane"_s, true));
        QVERIFY(!IsProgramRunning(u"odd"_s));
        SetProcesses(previous);
    }

    void realExitCodes_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<quint32>("result");
        // An absolute shell path and a bare name found on PATH both start.
        QTest::newRow("true") << u"/bin/sh -c \"exit 0\""_s << quint32(0);
        QTest::newRow("false") << u"sh -c \"exit 1\""_s << quint32(0x20000001);
        QTest::newRow("engine error") << u"sh -c \"exit 4\""_s << quint32(0x20000004);
        // A process killed by SIGTERM reports 128 + 15 = 143, so the result is 0x2000008F.
        QTest::newRow("killed") << u"sh -c \"kill -TERM $$\""_s << quint32(0x20000000 | (128 + 15));
    }
    void realExitCodes()
    {
        QFETCH(QString, command);
        QFETCH(quint32, result);
        QCOMPARE(WaitForProcess(StartProcess(command)), result);
    }

    void realWaitKeepsEventLoopRunning()
    {
        bool timerFired = false;
        // The 10 ms timer can fire during the 100 ms wait only if WaitForProcess keeps processing
        // events while it waits.
        QTimer::singleShot(10, this, [&timerFired] { timerFired = true; });
        const TProcessHandle handle = StartProcess(u"sleep 0.4"_s);
        QCOMPARE(WaitForProcess(handle, 100, false), kWaitTimeout);
        QVERIFY(timerFired);
        // The live child is found in the real process list, both by its bare name and by an
        // upper-case name with .exe.
        QVERIFY(IsProgramRunning(u"sleep"_s));
        QVERIFY(IsProgramRunning(u"SLEEP.EXE"_s));
        QCOMPARE(WaitForProcess(handle), quint32(0));
    }

    void realStartInFolderWithBlanks()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + u"/work dir"_s;
        QVERIFY(QDir().mkpath(folder));
        // A copy of the shell under a name with a blank checks that a quoted program path
        // containing blanks starts. The script writes its working folder to out.txt and exits with
        // 3, giving 0x20000003.
        QVERIFY(QFile::copy(u"/bin/sh"_s, folder + u"/my sh"_s));
        const QString command = u"\""_s + folder + u"/my sh\" -c \"pwd > out.txt; exit 3\""_s;
        QCOMPARE(WaitForProcess(StartProcess(command, folder)), quint32(0x20000003));
        QFile out(folder + u"/out.txt"_s);
        QVERIFY(out.open(QIODevice::ReadOnly));
        // The canonical path is compared because pwd prints the resolved folder, which can differ
        // from the temporary path through symlinks.
        QCOMPARE(QString::fromUtf8(out.readAll()).trimmed(), QDir(folder).canonicalPath());
    }

    void relativeProgramIsFoundFromCallersFolder()
    {
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.path() + u"/bin"_s));
        QVERIFY(QDir().mkpath(dir.path() + u"/elsewhere"_s));
        QVERIFY(QFile::copy(u"/bin/sh"_s, dir.path() + u"/bin/engine"_s));
        const QString old = QDir::currentPath();
        // A relative program path is resolved against the caller's current folder, not against the
        // child's working folder "elsewhere".
        QDir::setCurrent(dir.path());
        quint32 result = 1;
        // A start failure leaves result at 1, so the comparison below fails instead of an
        // exception ending the test before the current folder is restored.
        try {
            result =
                WaitForProcess(StartProcess(u"bin/engine -c \"exit 5\""_s, dir.path() + u"/elsewhere"_s));
        } catch (const EProcessError &) {
        }
        QDir::setCurrent(old);
        QCOMPARE(result, quint32(0x20000005));
    }

    void realStartFailures()
    {
        QVERIFY_THROWS_EXCEPTION(EProcessError, StartProcess(u"/nonexistent/program"_s));
        try {
            // A missing working folder also fails the start, with ENOENT.
            StartProcess(u"sh -c true"_s, u"/nonexistent/folder"_s);
            QFAIL("no exception");
        } catch (const EProcessError &e) {
            QCOMPARE(e.code(), ENOENT);
        }
    }
};

QTEST_GUILESS_MAIN(TestProcesses)
#include "tst_processes.moc"
