// Runs of the backup engine, with the stub engine of tests/peers in its place.
#include "quillbox/enginerun.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// init gives each test a fresh temporary folder with the stub script copied in as bin/quorvane.
// The stub writes what it received into the folder named by QV_STUB_ENGINE_DIR, and cleanup clears
// every variable that steers it, so one row cannot affect the next.
class TestEngineRun : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void argumentsFolderAndTask();
    void results_data();
    void results();
    void notStartable_data();
    void notStartable();
    void outputIsInherited();

private:
    // Returns "<missing>" when the stub wrote no such file, which notStartable uses to show that
    // the engine never ran.
    QString record(const QString &name) const;

    // The unique_ptr lets init replace the folder before each test; the old folder is deleted when
    // the pointer is reassigned.
    std::unique_ptr<QTemporaryDir> m_tmp;
    QString m_engine;
    QString m_jobDir;
    QString m_task;
};

void TestEngineRun::init()
{
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
    m_engine = m_tmp->filePath(u"bin/quorvane"_s);
    QVERIFY(QDir().mkpath(m_tmp->filePath(u"bin"_s)));
    QVERIFY(QFile::copy(QStringLiteral(QV_SOURCE_DIR "/tests/peers/stub-engine.sh"), m_engine));
    // The stub starts out runnable by its owner only; notStartable takes away the execute bit for
    // one row.
    QVERIFY(QFile::setPermissions(m_engine, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // The blank in the folder name checks that paths with spaces reach the engine and the working
    // folder whole.
    m_jobDir = m_tmp->filePath(u"tasks with blank"_s);
    QVERIFY(QDir().mkpath(m_jobDir));
    m_task = m_jobDir + u"/tb-john.doe.buj"_s;
    QFile task(m_task);
    QVERIFY(task.open(QIODevice::WriteOnly));
    // The quotes in the task make the byte-for-byte compare of the stub's "task" record
    // meaningful.
    task.write("[Global]\nName=john \"doe\"\n");
    task.close();
    qputenv("QV_STUB_ENGINE_DIR", m_tmp->filePath(u"record"_s).toLocal8Bit());
}

void TestEngineRun::cleanup()
{
    qunsetenv("QV_STUB_ENGINE_DIR");
    qunsetenv("QV_STUB_ENGINE_EXIT");
    qunsetenv("QV_STUB_ENGINE_SIGNAL");
    qunsetenv("QV_STUB_ENGINE_SAY");
}

QString TestEngineRun::record(const QString &name) const
{
    QFile f(m_tmp->filePath(u"record/"_s + name));
    if (!f.open(QIODevice::ReadOnly))
        return u"<missing>"_s;
    return QString::fromUtf8(f.readAll());
}

void TestEngineRun::argumentsFolderAndTask()
{
    EngineRun run;
    QSignalSpy running(&run, &EngineRun::runningChanged);
    // Arguments reach the engine as they are: no shell splits or expands them.
    const QStringList options{u"/startapp:quillbox"_s, u"/prompt:wait"_s, u"/logdir:/tmp/a b;$HOME"_s,
                              u"/force"_s};
    // Run returns only after the engine has ended. That is why the records can be read at once and
    // IsRunning is already false.
    QCOMPARE(run.Run(m_engine, m_task, options), 0);
    QCOMPARE(run.Message(), QString());
    // The stub writes one argument per line: the task path first, then the options unchanged,
    // including the blank, ";" and "$HOME".
    QCOMPARE(record(u"argv"_s), (QStringList{m_task} + options).join(u'\n') + u'\n');
    // Canonical paths are compared on both sides, since the temporary folder may lie behind a
    // symbolic link. By default the working folder is the task's folder.
    QCOMPARE(record(u"cwd"_s).trimmed(), QFileInfo(m_jobDir).canonicalFilePath());
    QCOMPARE(record(u"task"_s), u"[Global]\nName=john \"doe\"\n"_s);
    // runningChanged fires twice per run, first true and then false.
    QCOMPARE(running.size(), 2);
    QCOMPARE(running.at(0).at(0).toBool(), true);
    QCOMPARE(running.at(1).at(0).toBool(), false);
    QVERIFY(!run.IsRunning());

    // Another working folder when the caller names one.
    QCOMPARE(run.Run(m_engine, m_task, {}, m_tmp->path()), 0);
    QCOMPARE(record(u"cwd"_s).trimmed(), QFileInfo(m_tmp->path()).canonicalFilePath());
}

// exitCode and signal reach the stub through the environment, and an empty value leaves that
// behaviour unset. Codes 1 and 5 have their own texts, and 42 falls back to "Unexpected error!".
// Death by a signal gives 8 with the signal's name and description.
void TestEngineRun::results_data()
{
    QTest::addColumn<QByteArray>("exitCode");
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");
    QTest::newRow("success") << "0"_ba
                             << ""_ba << 0 << QString();
    QTest::newRow("task not found") << "1"_ba
                                    << ""_ba << 1 << u"Error reported by Quorvane: Task not found!"_s;
    QTest::newRow("aborted")
        << "5"_ba
        << ""_ba << 5
        << u"Error reported by Quorvane: The backup was aborted by the user or due to an error!"_s;
    QTest::newRow("unknown code") << "42"_ba
                                  << ""_ba << 42 << u"Error reported by Quorvane: Unexpected error!"_s;
    QTest::newRow("killed") << ""_ba
                            << "KILL"_ba << 8 << u"Error on executing Quorvane: SIGKILL (Killed)"_s;
    QTest::newRow("terminated") << ""_ba
                                << "TERM"_ba << 8 << u"Error on executing Quorvane: SIGTERM (Terminated)"_s;
}

void TestEngineRun::results()
{
    QFETCH(QByteArray, exitCode);
    QFETCH(QByteArray, signal);
    QFETCH(int, result);
    QFETCH(QString, message);
    qputenv("QV_STUB_ENGINE_EXIT", exitCode);
    qputenv("QV_STUB_ENGINE_SIGNAL", signal);
    EngineRun run;
    QSignalSpy finished(&run, &EngineRun::finished);
    // The return value, Result(), Message() and the single finished signal must all agree.
    QCOMPARE(run.Run(m_engine, m_task, {u"/force"_s}), result);
    QCOMPARE(run.Result(), result);
    QCOMPARE(run.Message(), message);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), result);
    QCOMPARE(finished.at(0).at(1).toString(), message);
}

// {bin} is replaced by the stub's folder, and executable false takes the execute bit away before
// the run.
void TestEngineRun::notStartable_data()
{
    QTest::addColumn<QString>("program"); // {bin} = the folder of the stub
    QTest::addColumn<bool>("executable");
    QTest::newRow("not found") << u""_s << true;
    QTest::newRow("missing file") << u"{bin}/nothing"_s << true;
    QTest::newRow("not executable") << u"{bin}/quorvane"_s << false;
    QTest::newRow("relative name is not looked up") << u"quorvane"_s << true;
}

void TestEngineRun::notStartable()
{
    QFETCH(QString, program);
    QFETCH(bool, executable);
    if (!executable)
        QVERIFY(QFile::setPermissions(m_engine, QFile::ReadOwner | QFile::WriteOwner));
    // A "quorvane" in the current folder must not be taken for a relative name.
    const QString previous = QDir::currentPath();
    // bin holds a file named quorvane, so a bare name would start the stub here if it were looked
    // up in the current folder.
    QVERIFY(QDir::setCurrent(m_tmp->filePath(u"bin"_s)));
    EngineRun run;
    QSignalSpy running(&run, &EngineRun::runningChanged);
    const int result = run.Run(program.replace(u"{bin}"_s, m_tmp->filePath(u"bin"_s)), m_task, {});
    // The current folder is restored before the checks, so a failing check cannot leave the
    // process in bin.
    QDir::setCurrent(previous);
    QCOMPARE(result, EngineRun::kNotStartable);
    QVERIFY2(run.Message().startsWith(u"Error on starting Quorvane: "_s), qPrintable(run.Message()));
    QCOMPARE(record(u"argv"_s), u"<missing>"_s);
    // Even when the start fails, runningChanged fires twice, so listeners see an end for every
    // start.
    QCOMPARE(running.size(), 2);
    QVERIFY(!run.IsRunning());
}

void TestEngineRun::outputIsInherited()
{
    // The engine writes to our own stdout and stderr: catch both in a file meanwhile.
    const QString captured = m_tmp->filePath(u"out.txt"_s);
    const int file = ::open(captured.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    QVERIFY(file >= 0);
    // Flushing first keeps the test's own buffered output out of the capture file.
    fflush(stdout);
    fflush(stderr);
    // The real stdout and stderr are saved with dup so they can be put back after the run.
    const int savedOut = ::dup(1);
    const int savedErr = ::dup(2);
    ::dup2(file, 1);
    ::dup2(file, 2);
    qputenv("QV_STUB_ENGINE_SAY", "engine speaking");
    EngineRun run;
    const int result = run.Run(m_engine, m_task, {});
    ::dup2(savedOut, 1);
    ::dup2(savedErr, 2);
    ::close(savedOut);
    ::close(savedErr);
    ::close(file);
    QCOMPARE(result, 0);
    QFile f(captured);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The stub's text arrives once for each of the two redirected streams, so the engine wrote
    // into descriptors 1 and 2 inherited from this process.
    QCOMPARE(f.readAll(), "engine speaking\nengine speaking\n"_ba);
}

QTEST_GUILESS_MAIN(TestEngineRun)
#include "tst_enginerun.moc"
