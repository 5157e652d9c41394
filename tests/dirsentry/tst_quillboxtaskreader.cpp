// Dirsentry watches the folders of the backup tasks Quillbox writes: it must accept them and
// read the same destination, compression and file selection. The task is the one Quillbox's
// tests compare their output with.
#include "dirsentry/montask.h"
#include "dirsentry/taskreader.h"
#include "foundation/unicodeinifile.h"
#include "tasks/backuptask.h"

#include <QDir>
#include <QtTest>

class TestQuillboxTaskReader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dirsentryAcceptsQuillboxTask();
};

void TestQuillboxTaskReader::dirsentryAcceptsQuillboxTask()
{
    QFile golden(QStringLiteral(QV_TEST_FIXTURES "/quillbox/new.buj.txt"));
    QVERIFY(golden.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(golden.readAll());
    QTemporaryDir tmp;
    const QString profile = tmp.filePath(QStringLiteral("k2x9.default-release"));
    const QString dest = tmp.filePath(QStringLiteral("Backup"));
    QVERIFY(QDir().mkpath(profile + QStringLiteral("/calendar-data")));
    text.replace(QStringLiteral("/home/alex/.thunderbird/k2x9.default-release"), profile);
    text.replace(QStringLiteral("/media/alex/Backup/Mail"), dest);
    const QString file = tmp.filePath(QStringLiteral("tb-alex.buj"));
    {
        TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(file, true);
        ini.SetText(text);
        ini.Save();
    }

    const TaskReader reader(QStringLiteral("Drv?"), QStringLiteral("gz"));
    QList<TaskReader::SourceDir> dirs;
    QCOMPARE(reader.CheckTask(file, &dirs), int(TaskReader::Usable));
    QCOMPARE(dirs.size(), 2);
    QCOMPARE(dirs.at(0).source, profile);
    QCOMPARE(dirs.at(1).index, 1);

    TMonTask entry(file, profile);
    QCOMPARE(reader.ReadTaskSettings(entry), 0);
    QCOMPARE(entry.DestDir, dest + QLatin1Char('/'));
    QCOMPARE(entry.Compress, 2); // zip
    QCOMPARE(entry.NoCompCommaText, BackupTask::DefaultNoCompTypes());
    QCOMPARE(entry.DrvId, QStringLiteral("Drv?"));
    const TMonFilter &f = entry.MonFilter;
    QVERIFY(!f.IncludeExts);
    // What the profile backup leaves out, Dirsentry leaves out too.
    QVERIFY(f.Passes(QStringLiteral("Mail/Local Folders/Inbox")));
    QVERIFY(f.Passes(QStringLiteral("prefs.js")));
    QVERIFY(!f.Passes(QStringLiteral("parent.lock")));
    QVERIFY(!f.Passes(QStringLiteral("places.sqlite-wal")));
    QVERIFY(!f.Passes(QStringLiteral("cache2/entries/x")));
    QVERIFY(!f.Passes(QStringLiteral("old/x")));

    // An encrypted task is no task for direct backups.
    text.replace(QStringLiteral("\nEncrypt=0\nFixPassword"), QStringLiteral("\nEncrypt=1\nFixPassword"));
    {
        TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(file, true);
        ini.SetText(text);
        ini.Save();
    }
    QCOMPARE(reader.CheckTask(file), int(TaskReader::Unsuitable));
}

QTEST_GUILESS_MAIN(TestQuillboxTaskReader)
#include "tst_quillboxtaskreader.moc"
