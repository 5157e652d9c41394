/*
 * Tests the backup worker thread one pass at a time. Each test builds a source tree and an
 * existing destination inside a temporary folder and fills a Job. It runs the worker with a
 * FakeCopier or the real engine, then checks the Report lines, the FileDone names, FailedFiles and
 * the files left on disk. Copies land in a folder that mirrors the absolute source path under the
 * destination root. The cases cover version rotation, temporary names, failed copies, skipping
 * copies that are already current, and removal of leftovers.
 */
#include "copyengine/tempname.h"
#include "dirsentry/backupthread.h"
#include "dirsentry/enginecopier.h"
#include "fakecopier.h"
#include "tasks/copyoptions.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Creates missing parent folders first, so paths such as sub/f000.txt work. A failed QVERIFY here
// only leaves this helper: the test is marked failed, but the caller goes on.
void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// A file that cannot be opened reads as "<missing>", so data rows can expect absence as a content
// value, for example "a.bak-1.txt=<missing>".
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The file is opened read-write because setFileTime acts on an open QFile.
void setModified(const QString &path, const QDateTime &when)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
}

// The real engine, counting its copies.
class CountingEngineCopier : public EngineCopier {
public:
    // Counts each call before handing it to the real engine, so a test can tell whether a second
    // pass copied again.
    int Copy(const QString &source, const QString &dest, quint16 options, QString *sysMsg) override
    {
        ++calls;
        return EngineCopier::Copy(source, dest, options, sysMsg);
    }
    int calls = 0;
};

} // namespace

// Each slot builds its own temporary folder, so rows and tests share no files.
class TestBackupThread : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rotation_data();
    void rotation();
    void lostVersionIsReported();
    void failedCopyLeavesNoTemporaryFile();
    void reportsEveryFileInOrder();
    void errorLineCarriesSystemText();
    void reportsFilesThatNeedNoFurtherCopy();
    void everyCopyUsesATemporaryName_data();
    void everyCopyUsesATemporaryName();
    void upToDateCopyIsNotRotatedAgain_data();
    void upToDateCopyIsNotRotatedAgain();
    void sameLengthSaveWithinASecond_data();
    void sameLengthSaveWithinASecond();
    void removesLeftoversOfEndedProcesses();

private:
    // Runs one job to its end and returns its Report lines. It optionally hands back the failed
    // and completed file names.
    QStringList runJob(TBackupThread::Job job, FakeCopier *copier, QStringList *failed = nullptr,
                       QStringList *done = nullptr);
};

QStringList TestBackupThread::runJob(TBackupThread::Job job, FakeCopier *copier, QStringList *failed,
                                     QStringList *completed)
{
    // The no-op deleter lets the worker share the caller's stack copier without ever freeing it.
    auto shared = std::shared_ptr<FakeCopier>(copier, [](FakeCopier *) {});
    // The clock callback always returns "T", so each log line begins with a fixed "T - " prefix.
    TBackupThread worker(std::move(job), shared, [] { return QStringLiteral("T"); });
    QStringList lines;
    // The worker emits from its own thread while this object lives in the test thread, so Report
    // and FileDone arrive queued. They only land when events are processed.
    connect(&worker, &TBackupThread::Report, this, [&](const QString &line) { lines.append(line); });
    if (completed)
        connect(&worker, &TBackupThread::FileDone, this,
                [completed](const QString &file) { completed->append(file); });
    QSignalSpy done(&worker, &QThread::finished);
    worker.start();
    // The worker may be done before the spy waits: wait() only counts later emissions.
    if (done.isEmpty() && !done.wait(10000))
        qWarning("worker did not finish");
    // Delivers the queued Report and FileDone signals before the lines are returned; without it
    // the lists could still be empty.
    QCoreApplication::processEvents();
    // FailedFiles is read only after the thread has finished.
    if (failed)
        *failed = worker.FailedFiles();
    return lines;
}

// Each row gives how many older versions to keep, which versions exist before the pass
// (name=content), the expected end of the log line and the expected folder afterwards. Versions
// are named a.bak-N.txt, with 1 the newest.
void TestBackupThread::rotation_data()
{
    QTest::addColumn<int>("retain");
    QTest::addColumn<QStringList>("present"); // versions before the pass
    QTest::addColumn<QString>("shifted");     // end of the log line
    QTest::addColumn<QStringList>("after");   // name=content after the pass
    // With retain 0 the old copy is simply replaced, no version is made, and the log line has no
    // shift count.
    QTest::newRow("retain 0") << 0 << QStringList{QStringLiteral("a.txt=v1")} << QStringLiteral("")
                              << QStringList{QStringLiteral("a.txt=new"),
                                             QStringLiteral("a.bak-1.txt=<missing>")};
    QTest::newRow("retain 1 first") << 1 << QStringList{} << QStringLiteral("")
                                    << QStringList{QStringLiteral("a.txt=new"),
                                                   QStringLiteral("a.bak-1.txt=<missing>")};
    // The existing copy becomes a.bak-1.txt and the line ends with " (+1)".
    QTest::newRow("retain 1 second") << 1 << QStringList{QStringLiteral("a.txt=v1")}
                                     << QStringLiteral(" (+1)")
                                     << QStringList{QStringLiteral("a.txt=new"),
                                                    QStringLiteral("a.bak-1.txt=v1")};
    // With every slot full, each version moves down one, the oldest (v1) drops out, and two names
    // shift, giving " (+2)".
    QTest::newRow("retain 2 full") << 2
                                   << QStringList{QStringLiteral("a.txt=v3"),
                                                  QStringLiteral("a.bak-1.txt=v2"),
                                                  QStringLiteral("a.bak-2.txt=v1")}
                                   << QStringLiteral(" (+2)")
                                   << QStringList{QStringLiteral("a.txt=new"),
                                                  QStringLiteral("a.bak-1.txt=v3"),
                                                  QStringLiteral("a.bak-2.txt=v2")};
    // Only two versions exist, so both move down by one. a.bak-3.txt is not created, because there
    // is nothing to put in it.
    QTest::newRow("retain 3 gap") << 3
                                  << QStringList{QStringLiteral("a.txt=v2"), QStringLiteral("a.bak-1.txt=v1")}
                                  << QStringLiteral(" (+2)")
                                  << QStringList{QStringLiteral("a.txt=new"),
                                                 QStringLiteral("a.bak-1.txt=v2"),
                                                 QStringLiteral("a.bak-2.txt=v1"),
                                                 QStringLiteral("a.bak-3.txt=<missing>")};
    // Killed after the current copy was kept as the first version ("@": a second name of that
    // file) but before the new copy replaced it: no further rotation, v2 stays.
    QTest::newRow("retain 2 after an interrupted replace")
        << 2
        << QStringList{QStringLiteral("a.txt=v3"), QStringLiteral("a.bak-1.txt=@a.txt"),
                       QStringLiteral("a.bak-2.txt=v2")}
        << QStringLiteral("")
        << QStringList{QStringLiteral("a.txt=new"), QStringLiteral("a.bak-1.txt=v3"),
                       QStringLiteral("a.bak-2.txt=v2")};
}

// Rotation is checked on real files; the FakeCopier only writes the new bytes.
void TestBackupThread::rotation()
{
    QFETCH(int, retain);
    QFETCH(QStringList, present);
    QFETCH(QString, shifted);
    QFETCH(QStringList, after);
    QTemporaryDir tmp;
    const QString src = tmp.filePath(QStringLiteral("src"));
    const QString dest = tmp.filePath(QStringLiteral("dest"));
    writeFile(src + QStringLiteral("/a.txt"), "new");
    // For example, source /tmp/x/src gives the copy folder dest/tmp/x/src.
    const QString destFolder = dest + src;
    for (const QString &p : present) {
        const QString name = destFolder + QLatin1Char('/') + p.section(QLatin1Char('='), 0, 0);
        const QString value = p.section(QLatin1Char('='), 1);
        // An "@" value is made as a hard link, so both names point at one file, as a pass cut off
        // mid-replace leaves them.
        if (value.startsWith(QLatin1Char('@')))
            QCOMPARE(::link(QFile::encodeName(destFolder + QLatin1Char('/') + value.mid(1)).constData(),
                            QFile::encodeName(name).constData()),
                     0);
        else
            writeFile(name, value.toUtf8());
    }

    FakeCopier copier;
    TBackupThread::Job job;
    job.id = 3;
    job.dest = dest;
    job.base = src;
    job.drv = QStringLiteral("Drv?");
    job.files = {QStringLiteral("a.txt")};
    job.retain = retain;
    const QStringList lines = runJob(job, &copier);
    // A pass reports exactly one line per file.
    QCOMPARE(lines.size(), 1);
    // Job id 3 is printed as "03". The line names the source file and the destination root, then
    // the shift count, for example "…/dest/ (+2)".
    QCOMPARE(lines.at(0), QStringLiteral("T - 03: ") + src + QStringLiteral("/a.txt => ") + dest +
                              QLatin1Char('/') + shifted);
    for (const QString &a : after)
        QCOMPARE(readFile(destFolder + QLatin1Char('/') + a.section(QLatin1Char('='), 0, 0)),
                 a.section(QLatin1Char('='), 1).toUtf8());
    // The temporary name used for the replacement must be gone after the pass.
    QVERIFY(!QFile::exists(destFolder + QStringLiteral("/a.txt.tmp")));
}

// A name whose version name is too long for the file system cannot keep an older version:
// the new copy still takes the name, and the log line says what was given up.
void TestBackupThread::lostVersionIsReported()
{
    QTemporaryDir tmp;
    const QString src = tmp.filePath(QStringLiteral("src"));
    const QString dest = tmp.filePath(QStringLiteral("dest"));
    // 251 letters plus ".txt" make 255 characters. Adding ".bak-1" makes the version name 261,
    // which the file system refuses as too long.
    const QString name = QString(251, QLatin1Char('n')) + QStringLiteral(".txt"); // 255 bytes
    writeFile(src + QLatin1Char('/') + name, "new");
    const QString destFolder = dest + src;
    writeFile(destFolder + QLatin1Char('/') + name, "old");

    FakeCopier copier;
    TBackupThread::Job job;
    job.id = 1;
    job.dest = dest;
    job.base = src;
    job.files = {name};
    job.retain = 1;
    const QStringList lines = runJob(job, &copier);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.at(0).contains(QStringLiteral("\r\n  *** The previous version could not be kept as \"")),
             qPrintable(lines.at(0)));
    // The line ends with the system's own text for a too-long name, in the local encoding.
    QVERIFY(lines.at(0).endsWith(QString::fromLocal8Bit(std::strerror(ENAMETOOLONG))));
    QCOMPARE(readFile(destFolder + QLatin1Char('/') + name), QByteArray("new"));
}

// Copy failures must leave the destination as it was before the pass.
void TestBackupThread::failedCopyLeavesNoTemporaryFile()
{
    QTemporaryDir tmp;
    const QString src = tmp.filePath(QStringLiteral("src"));
    const QString dest = tmp.filePath(QStringLiteral("dest"));
    writeFile(src + QStringLiteral("/a.txt"), "new");
    writeFile(src + QStringLiteral("/b.txt"), "new");
    writeFile(dest + src + QStringLiteral("/a.txt"), "old");
    FakeCopier copier;
    // Both copies write their bytes and then return 0x1000 | 261 = 0x1105, which ErrorText prints
    // in hex as "error 1105".
    copier.failFor = {QStringLiteral("a.txt"), QStringLiteral("b.txt")};
    TBackupThread::Job job;
    job.id = 1;
    job.dest = dest;
    job.base = src;
    // gone.txt does not exist in the source, yet it still gets one of the three lines.
    job.files = {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("gone.txt")};
    job.retain = 1;
    QStringList failed;
    const QStringList lines = runJob(job, &copier, &failed);
    // Three lines for three files, and the first carries the error.
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines.at(0).contains(QStringLiteral("\r\n  *** error 1105")));
    // The old copy stays, neither temporary nor partial files remain.
    QCOMPARE(readFile(dest + src + QStringLiteral("/a.txt")), QByteArray("old"));
    QVERIFY(!QFile::exists(dest + src + QStringLiteral("/a.txt.tmp")));
    // The partly written b.txt must be removed, not left as if it were a complete copy.
    QVERIFY(!QFile::exists(dest + src + QStringLiteral("/b.txt")));
    // A failed replacement makes no version, so the old copy is not pushed aside.
    QVERIFY(!QFile::exists(dest + src + QStringLiteral("/a.bak-1.txt")));
    // Files that still exist are handed back for the next pass; a vanished one is not.
    QCOMPARE(failed, (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
}

// Fifty files are used so that any reordering across the worker's reports would show up.
void TestBackupThread::reportsEveryFileInOrder()
{
    QTemporaryDir tmp;
    const QString src = tmp.filePath(QStringLiteral("src"));
    QStringList files;
    for (int i = 0; i < 50; ++i) {
        const QString name = QStringLiteral("sub/f%1.txt").arg(i, 3, 10, QLatin1Char('0'));
        writeFile(src + QLatin1Char('/') + name, QByteArray::number(i));
        files.append(name);
    }
    FakeCopier copier;
    TBackupThread::Job job;
    job.id = 12;
    job.dest = tmp.filePath(QStringLiteral("dest"));
    job.base = src;
    job.files = files;
    // Compress 1 makes gz copies, so the destination name gains ".gz".
    job.compress = 1;
    const QStringList lines = runJob(job, &copier);
    QCOMPARE(lines.size(), 50);
    for (int i = 0; i < 50; ++i)
        QVERIFY(lines.at(i).contains(files.at(i)));
    // The first file is new, so the copier is given its final .gz name directly.
    QCOMPARE(copier.calls.at(0).dest, job.dest + src + QStringLiteral("/sub/f000.txt.gz"));
}

// The error line carries the code text, the system's message and the note that the file is queued
// again.
void TestBackupThread::errorLineCarriesSystemText()
{
    QTemporaryDir tmp;
    const QString src = tmp.filePath(QStringLiteral("src"));
    writeFile(src + QStringLiteral("/a.txt"), "new");
    FakeCopier copier;
    copier.failFor = {QStringLiteral("a.txt")};
    copier.failMessage = QStringLiteral("No space left on device");
    TBackupThread::Job job;
    job.id = 1;
    job.dest = tmp.filePath(QStringLiteral("dest"));
    job.base = src;
    job.files = {QStringLiteral("a.txt")};
    const QStringList lines = runJob(job, &copier);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.at(0).endsWith(QStringLiteral(
                 "\r\n  *** error 1105 - No space left on device - queued again for the next backup")),
             qPrintable(lines.at(0)));
}

// The owner drops a file from the saved queue as soon as it is reported done; a file that
// is queued again must not be reported.
void TestBackupThread::reportsFilesThatNeedNoFurtherCopy()
{
    // b.txt fails and is queued again, so it is missing from done. The vanished gone.txt counts as
    // done, since there is nothing left to copy.
    QTemporaryDir tmp;
    const QString src = tmp.filePath(QStringLiteral("src"));
    writeFile(src + QStringLiteral("/a.txt"), "a");
    writeFile(src + QStringLiteral("/b.txt"), "b");
    writeFile(src + QStringLiteral("/c.txt"), "c");
    FakeCopier copier;
    copier.failFor = {QStringLiteral("b.txt")};
    TBackupThread::Job job;
    job.id = 1;
    job.dest = tmp.filePath(QStringLiteral("dest"));
    job.base = src;
    job.files = {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("gone.txt"),
                 QStringLiteral("c.txt")};
    QStringList failed;
    QStringList done;
    runJob(job, &copier, &failed, &done);
    // done keeps the job's order, with b.txt left out.
    QCOMPARE(done,
             (QStringList{QStringLiteral("a.txt"), QStringLiteral("gone.txt"), QStringLiteral("c.txt")}));
    QCOMPARE(failed, QStringList{QStringLiteral("b.txt")});
}

// Compress 0 is a plain copy, 1 is gz and 2 is zip. "existing" says whether an older copy already
// sits at the final name.
void TestBackupThread::everyCopyUsesATemporaryName_data()
{
    QTest::addColumn<int>("retain");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<int>("compress");
    QTest::newRow("new file") << 1 << false << 0;
    QTest::newRow("new gz file") << 1 << false << 1;
    QTest::newRow("replaced, retain 0") << 0 << true << 0;
    QTest::newRow("replaced, retain 2") << 2 << true << 0;
    QTest::newRow("replaced zip, retain 1") << 1 << true << 2;
}

// Whatever the case, the copier is called once with the TempName option set.
void TestBackupThread::everyCopyUsesATemporaryName()
{
    QFETCH(int, retain);
    QFETCH(bool, existing);
    QFETCH(int, compress);
    QTemporaryDir tmp;
    const QString src = tmp.filePath(QStringLiteral("src"));
    const QString dest = tmp.filePath(QStringLiteral("dest"));
    // The final name gains the archive extension that matches the compress mode.
    const QString suffix = compress == 1   ? QStringLiteral(".gz")
                           : compress == 2 ? QStringLiteral(".zip")
                                           : QString();
    const QString final = dest + src + QStringLiteral("/a.txt") + suffix;
    writeFile(src + QStringLiteral("/a.txt"), "new");
    if (existing)
        writeFile(final, "old");
    FakeCopier copier;
    TBackupThread::Job job;
    job.id = 1;
    job.dest = dest;
    job.base = src;
    job.files = {QStringLiteral("a.txt")};
    job.retain = retain;
    job.compress = compress;
    runJob(job, &copier);
    QCOMPARE(copier.calls.size(), 1);
    QVERIFY(copier.calls.at(0).options & DsCopyOption::TempName);
    // When a copy already exists, the copier writes to a temporary name in the same folder, which
    // is then moved into place and no longer exists.
    if (existing) {
        // The replacement is complete before the versions move; until then it has a name of
        // its own that the next pass recognises as a leftover.
        QCOMPARE(QFileInfo(copier.calls.at(0).dest).absolutePath(), QFileInfo(final).absolutePath());
        QVERIFY(IsTempCopyName(QFileInfo(copier.calls.at(0).dest).fileName()));
        QVERIFY(!QFile::exists(copier.calls.at(0).dest));
    } else {
        // A file with no older copy is written straight to its final name, relying on the TempName
        // option alone.
        QCOMPARE(copier.calls.at(0).dest, final);
    }
    QCOMPARE(readFile(final), QByteArray("new"));
    const QStringList left = QDir(QFileInfo(final).absolutePath()).entryList(QDir::Files | QDir::Hidden);
    // Hidden files are listed too, so dot-named leftovers would be counted. An existing copy kept
    // with retain above 0 leaves the file and one version; any other case leaves just the file.
    QCOMPARE(left.size(), existing && retain > 0 ? 2 : 1);
}

// Each row gives the stored copy's content and its time offset from the source, and whether a copy
// is expected.
void TestBackupThread::upToDateCopyIsNotRotatedAgain_data()
{
    QTest::addColumn<QByteArray>("copy"); // content of the copy
    QTest::addColumn<int>("offsetMs");    // its modification time against the source's
    QTest::addColumn<bool>("copied");
    QTest::newRow("same") << QByteArray("new") << 0 << false;
    QTest::newRow("other size") << QByteArray("newer") << 0 << true;
    QTest::newRow("other time") << QByteArray("new") << 2000 << true;
    // Plain copies compare times to the millisecond, so a 1 ms offset already counts as changed.
    QTest::newRow("other millisecond") << QByteArray("new") << 1 << true;
}

// A pass interrupted after some copies takes up the whole list again: a copy that is already
// there must not push out the only older version.
void TestBackupThread::upToDateCopyIsNotRotatedAgain()
{
    // Only a copy that differs in size or time is replaced, and only a replacement moves a.txt
    // into a.bak-1.txt.
    QFETCH(QByteArray, copy);
    QFETCH(int, offsetMs);
    QFETCH(bool, copied);
    QTemporaryDir tmp;
    const QString src = tmp.filePath(QStringLiteral("src"));
    const QString dest = tmp.filePath(QStringLiteral("dest"));
    const QString folder = dest + src;
    // The same past moment is set on both files, so offsetMs alone separates their times.
    const QDateTime when = QDateTime::currentDateTime().addSecs(-100);
    writeFile(src + QStringLiteral("/a.txt"), "new");
    setModified(src + QStringLiteral("/a.txt"), when);
    writeFile(folder + QStringLiteral("/a.txt"), copy);
    setModified(folder + QStringLiteral("/a.txt"), when.addMSecs(offsetMs));
    writeFile(folder + QStringLiteral("/a.bak-1.txt"), "old");
    FakeCopier copier;
    TBackupThread::Job job;
    job.id = 1;
    job.dest = dest;
    job.base = src;
    job.files = {QStringLiteral("a.txt")};
    job.retain = 1;
    QStringList done;
    const QStringList lines = runJob(job, &copier, nullptr, &done);
    // The file is reported done and gets one line whether or not it was copied.
    QCOMPARE(done, QStringList{QStringLiteral("a.txt")});
    QCOMPARE(lines.size(), 1);
    QCOMPARE(copier.calls.size(), copied ? 1 : 0);
    QCOMPARE(readFile(folder + QStringLiteral("/a.txt")), QByteArray("new"));
    // A real copy pushes the stored copy into a.bak-1.txt, replacing "old". A skipped one leaves
    // "old" in place.
    QCOMPARE(readFile(folder + QStringLiteral("/a.bak-1.txt")), copied ? copy : QByteArray("old"));
    // The " (+1)" shift count appears only when a version was made.
    QCOMPARE(lines.at(0).endsWith(QStringLiteral(" (+1)")), copied);
}

// Each row gives the compress mode and the source content on the second pass. "count=1" and
// "count=2" have the same length.
void TestBackupThread::sameLengthSaveWithinASecond_data()
{
    QTest::addColumn<int>("compress");
    QTest::addColumn<QByteArray>("second"); // the source when the file is taken up again
    QTest::addColumn<bool>("copied");
    QTest::newRow("gz, same") << 1 << QByteArray("count=1") << false;
    QTest::newRow("gz, saved again") << 1 << QByteArray("count=2") << true;
    QTest::newRow("zip, same") << 2 << QByteArray("count=1") << false;
    QTest::newRow("zip, saved again") << 2 << QByteArray("count=2") << true;
}

// gz and zip copies keep whole seconds: a file saved again with the same length right after
// its copy was made must still be copied, while a copy that is already there is left alone.
void TestBackupThread::sameLengthSaveWithinASecond()
{
    // Runs two passes over one file with the real engine, 400 ms apart.
    QFETCH(int, compress);
    QFETCH(QByteArray, second);
    QFETCH(bool, copied);
    QTemporaryDir tmp;
    const QString src = tmp.filePath(QStringLiteral("src"));
    const QString file = src + QStringLiteral("/c.txt");
    const QDateTime when = QDateTime::currentDateTime().addSecs(-100);
    writeFile(file, "count=1");
    setModified(file, when);
    // The real engine produces the gz and zip files. One shared counter spans both passes.
    auto copier = std::make_shared<CountingEngineCopier>();
    TBackupThread::Job job;
    job.id = 1;
    job.dest = tmp.filePath(QStringLiteral("dest"));
    job.base = src;
    job.files = {QStringLiteral("c.txt")};
    job.retain = 1;
    job.compress = compress;
    // A fresh worker is made for each pass. A failed QVERIFY here only leaves the lambda.
    auto run = [&] {
        TBackupThread worker(job, copier, [] { return QStringLiteral("T"); });
        QSignalSpy done(&worker, &QThread::finished);
        worker.start();
        QVERIFY(!done.isEmpty() || done.wait(10000));
    };
    // The first pass finds no copy, so it must copy once.
    run();
    QCOMPARE(copier->calls, 1);
    writeFile(file, second);
    // 400 ms later, with the same length, an archive's whole-second time cannot show the change.
    // The test expects a copy exactly when the content changed.
    setModified(file, when.addMSecs(400));
    run();
    QCOMPARE(copier->calls, copied ? 2 : 1);
    const QString folder = job.dest + src;
    const QString suffix = compress == 1 ? QStringLiteral(".gz") : QStringLiteral(".zip");
    // A version exists only if the second pass replaced the first copy.
    QCOMPARE(QFile::exists(folder + QStringLiteral("/c.bak-1.txt") + suffix), copied);
}

// Checks which leftovers a pass removes in the folder it writes to.
void TestBackupThread::removesLeftoversOfEndedProcesses()
{
    QTemporaryDir tmp;
    const QString src = tmp.filePath(QStringLiteral("src"));
    const QString dest = tmp.filePath(QStringLiteral("dest"));
    const QString folder = dest + src;
    // An hour ago is well before the staleBefore cutoff of one minute ago set on the job.
    const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
    writeFile(src + QStringLiteral("/a.txt"), "new");
    // Because the source has its own e.txt.tmp, the destination's e.txt.tmp is that file's copy
    // and must stay.
    writeFile(src + QStringLiteral("/e.txt.tmp"), "user's"); // a source file with that name
    struct Leftover {
        QString name;
        bool stale;
        bool removed;
    };
    // Stale files are dated an hour back. Only those whose name and neighbours mark them as this
    // program's leftovers are expected to go.
    const QList<Leftover> files{
        {QStringLiteral(".a.txt.qvab12cd.part"), true, true},   // copy of an ended process
        {QStringLiteral(".b.txt.qvzz99zz.part"), false, false}, // may be running now
        {QStringLiteral("c.txt.tmp"), true, true},              // rotation left it beside c.txt
        {QStringLiteral("c.txt"), true, false},
        {QStringLiteral("d.txt.tmp"), true, true}, // beside d's first version
        {QStringLiteral("d.bak-1.txt"), true, false},
        {QStringLiteral("g.txt.gz.tmp"), true, true}, // beside a compressed version
        {QStringLiteral("g.bak-1.txt.gz"), true, false},
        {QStringLiteral("e.txt.tmp"), true, false}, // the copy of the user's file
        {QStringLiteral("e.txt"), true, false},
        {QStringLiteral("f.txt.tmp"), true, false}, // nothing says it is ours
    };
    // Every file holds "x". Only the stale ones get the old time, so the .part file of b stays
    // recent.
    for (const Leftover &f : files) {
        writeFile(folder + QLatin1Char('/') + f.name, "x");
        if (f.stale)
            setModified(folder + QLatin1Char('/') + f.name, old);
    }
    // A folder the pass does not write into is left alone.
    writeFile(dest + src + QStringLiteral("/other/.h.txt.qvab12cd.part"), "x");
    setModified(dest + src + QStringLiteral("/other/.h.txt.qvab12cd.part"), old);

    FakeCopier copier;
    TBackupThread::Job job;
    job.id = 1;
    job.dest = dest;
    job.base = src;
    job.files = {QStringLiteral("a.txt")};
    job.retain = 1;
    // Files modified before this moment count as left by processes that have ended.
    job.staleBefore = QDateTime::currentDateTime().addSecs(-60);
    runJob(job, &copier);
    for (const Leftover &f : files)
        QVERIFY2(QFile::exists(folder + QLatin1Char('/') + f.name) != f.removed, qPrintable(f.name));
    QVERIFY(QFile::exists(dest + src + QStringLiteral("/other/.h.txt.qvab12cd.part")));
    // The pass still copies a.txt normally alongside the cleanup.
    QCOMPARE(readFile(folder + QStringLiteral("/a.txt")), QByteArray("new"));
}

QTEST_GUILESS_MAIN(TestBackupThread)
#include "tst_backupthread.moc"
