/*
 * Runs the qvtool binary's watch subcommand as a child process and checks what it prints, its exit
 * code and its stderr messages. Tests that keep a watcher running first wait for "# ready" on
 * stderr before touching the folder, so no change happens before the watcher is listening.
 */
#include "common/testutil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// qvtool watch as scripts and benchmarks use it.
class TestWatchCmd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void printsChangesAndStopsAfterCount()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sub")));
        QFile f(dir.filePath(QStringLiteral("sub/old name.txt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QProcess p;
        p.start(qvtest::binPath(QStringLiteral("qvtool")),
                {QStringLiteral("watch"), QStringLiteral("--count"), QStringLiteral("2"), dir.path()});
        QVERIFY(p.waitForStarted());
        QByteArray err;
        // Stderr is added up across polls because readAllStandardError drains what it returns, and
        // one read might catch only part of the marker.
        QTRY_VERIFY_WITH_TIMEOUT((err += p.readAllStandardError()).contains("# ready"), 10000);
        // Only changes inside the watched tree count, so the file sits in a subfolder and is
        // renamed there.
        QVERIFY(QFile::rename(f.fileName(), dir.filePath(QStringLiteral("sub/new name.txt"))));
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("sub/new name.txt"))));
        const bool finished = p.waitForFinished(10000);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        // The output goes into the failure message, so a watcher that never finished shows what it
        // had printed.
        QVERIFY2(finished, qPrintable(out));
        QCOMPARE(p.exitCode(), 0);
        // A rename shows as two tab-separated lines, old then new, with paths relative to the
        // watched folder. With --count 2 the output ends after them, so the remove is not in it.
        QCOMPARE(out, QStringLiteral("renamed-old\tsub/old name.txt\nrenamed-new\tsub/new name.txt\n"));
    }

    void missingDirectoryFails()
    {
        QTemporaryDir dir;
        const qvtest::RunResult r =
            qvtest::qvtool({QStringLiteral("watch"), dir.filePath(QStringLiteral("missing"))});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.err.contains("Error trying to create file handle for"));
    }

    void exitsWhenDirectoryIsDeleted()
    {
        QTemporaryDir parent;
        const QString path = parent.filePath(QStringLiteral("w"));
        QVERIFY(QDir().mkpath(path));
        QProcess p;
        p.start(qvtest::binPath(QStringLiteral("qvtool")), {QStringLiteral("watch"), path});
        QVERIFY(p.waitForStarted());
        QByteArray err;
        QTRY_VERIFY_WITH_TIMEOUT((err += p.readAllStandardError()).contains("# ready"), 10000);
        QVERIFY(QDir(path).removeRecursively());
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 1);
        // Stderr read during polling is joined with what is left after exit, since polling already
        // consumed part of it.
        QVERIFY((err + p.readAllStandardError()).contains("was deleted"));
    }
};

QTEST_GUILESS_MAIN(TestWatchCmd)
#include "tst_watchcmd.moc"
