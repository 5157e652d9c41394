#include "dirsentry/backupthread.h"
#include "fakecopier.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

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
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class TestBackupThread : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rotation_data();
    void rotation();
    void failedCopyLeavesNoTemporaryFile();
    void reportsEveryFileInOrder();

private:
    QStringList runJob(TBackupThread::Job job, FakeCopier *copier, QStringList *failed = nullptr);
};

QStringList TestBackupThread::runJob(TBackupThread::Job job, FakeCopier *copier, QStringList *failed)
{
    auto shared = std::shared_ptr<FakeCopier>(copier, [](FakeCopier *) {});
    TBackupThread worker(std::move(job), shared, [] { return QStringLiteral("T"); });
    QStringList lines;
    connect(&worker, &TBackupThread::Report, this, [&](const QString &line) { lines.append(line); });
    QSignalSpy done(&worker, &QThread::finished);
    worker.start();
    if (!done.wait(10000))
        qWarning("worker did not finish");
    QCoreApplication::processEvents();
    if (failed)
        *failed = worker.FailedFiles();
    return lines;
}

void TestBackupThread::rotation_data()
{
    QTest::addColumn<int>("retain");
    QTest::addColumn<QStringList>("present"); // versions before the pass
    QTest::addColumn<QString>("shifted");     // end of the log line
    QTest::addColumn<QStringList>("after");   // name=content after the pass
    QTest::newRow("retain 0") << 0 << QStringList{QStringLiteral("a.txt=v1")} << QStringLiteral("") << QStringList{QStringLiteral("a.txt=new"), QStringLiteral("a.bak-1.txt=<missing>")};
    QTest::newRow("retain 1 first") << 1 << QStringList{} << QStringLiteral("") << QStringList{QStringLiteral("a.txt=new"), QStringLiteral("a.bak-1.txt=<missing>")};
    QTest::newRow("retain 1 second") << 1 << QStringList{QStringLiteral("a.txt=v1")} << QStringLiteral(" (+1)")
                                     << QStringList{QStringLiteral("a.txt=new"), QStringLiteral("a.bak-1.txt=v1")};
    QTest::newRow("retain 2 full") << 2 << QStringList{QStringLiteral("a.txt=v3"), QStringLiteral("a.bak-1.txt=v2"), QStringLiteral("a.bak-2.txt=v1")} << QStringLiteral(" (+2)")
                                   << QStringList{QStringLiteral("a.txt=new"), QStringLiteral("a.bak-1.txt=v3"), QStringLiteral("a.bak-2.txt=v2")};
    QTest::newRow("retain 3 gap") << 3 << QStringList{QStringLiteral("a.txt=v2"), QStringLiteral("a.bak-1.txt=v1")} << QStringLiteral(" (+2)")
                                  << QStringList{QStringLiteral("a.txt=new"), QStringLiteral("a.bak-1.txt=v2"), QStringLiteral("a.bak-2.txt=v1"), QStringLiteral("a.bak-3.txt=<missing>")};
}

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
    const QString destFolder = dest + src;
    for (const QString &p : present)
        writeFile(destFolder + QLatin1Char('/') + p.section(QLatin1Char('='), 0, 0), p.section(QLatin1Char('='), 1).toUtf8());

    FakeCopier copier;
    TBackupThread::Job job;
    job.id = 3;
    job.dest = dest;
    job.base = src;
    job.drv = QStringLiteral("Drv?");
    job.files = {QStringLiteral("a.txt")};
    job.retain = retain;
    const QStringList lines = runJob(job, &copier);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.at(0), QStringLiteral("T - 03: ") + src + QStringLiteral("/a.txt => ") + dest + QLatin1Char('/') + shifted);
    for (const QString &a : after)
        QCOMPARE(readFile(destFolder + QLatin1Char('/') + a.section(QLatin1Char('='), 0, 0)),
                 a.section(QLatin1Char('='), 1).toUtf8());
    QVERIFY(!QFile::exists(destFolder + QStringLiteral("/a.txt.tmp")));
}

void TestBackupThread::failedCopyLeavesNoTemporaryFile()
{
    QTemporaryDir tmp;
    const QString src = tmp.filePath(QStringLiteral("src"));
    const QString dest = tmp.filePath(QStringLiteral("dest"));
    writeFile(src + QStringLiteral("/a.txt"), "new");
    writeFile(src + QStringLiteral("/b.txt"), "new");
    writeFile(dest + src + QStringLiteral("/a.txt"), "old");
    FakeCopier copier;
    copier.failFor = {QStringLiteral("a.txt"), QStringLiteral("b.txt")};
    TBackupThread::Job job;
    job.id = 1;
    job.dest = dest;
    job.base = src;
    job.files = {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("gone.txt")};
    job.retain = 1;
    QStringList failed;
    const QStringList lines = runJob(job, &copier, &failed);
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines.at(0).contains(QStringLiteral("\r\n  *** error 1105")));
    // The old copy stays, neither temporary nor partial files remain.
    QCOMPARE(readFile(dest + src + QStringLiteral("/a.txt")), QByteArray("old"));
    QVERIFY(!QFile::exists(dest + src + QStringLiteral("/a.txt.tmp")));
    QVERIFY(!QFile::exists(dest + src + QStringLiteral("/b.txt")));
    QVERIFY(!QFile::exists(dest + src + QStringLiteral("/a.bak-1.txt")));
    // Files that still exist are handed back for the next pass; a vanished one is not.
    QCOMPARE(failed, (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
}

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
    job.compress = 1;
    const QStringList lines = runJob(job, &copier);
    QCOMPARE(lines.size(), 50);
    for (int i = 0; i < 50; ++i)
        QVERIFY(lines.at(i).contains(files.at(i)));
    QCOMPARE(copier.calls.at(0).dest, job.dest + src + QStringLiteral("/sub/f000.txt.gz"));
}

QTEST_GUILESS_MAIN(TestBackupThread)
#include "tst_backupthread.moc"
