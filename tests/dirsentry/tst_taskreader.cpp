/*
 * Tests for TaskReader against task files built by the helper WriteTaskFile. CheckTask decides
 * whether a task can be monitored and lists its usable source directories. ReadTaskSettings fills
 * a TMonTask entry for one source directory, including its file filter. Each test writes a fresh
 * task into the shared temporary directory and builds a reader from a default drive id and a
 * default no-compress list. Return codes seen here are 0 for usable, 1 for a task refused because
 * of one of its settings, and 2 for a missing file or a directory the task does not list.
 */
#include "dirsentry/montask.h"
#include "dirsentry/taskreader.h"
#include "taskfile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using Keys = QMap<QString, QString>;

class TestTaskReader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void checkTask_data();
    void checkTask();
    void checkTaskMissingFile();
    void readSettings_data();
    void readSettings();
    void directoryNotInTask();
    void selection_data();
    void selection();

private:
    // One temporary directory serves the whole test object. Files such as src and t.buj are
    // rewritten by each row and each test function.
    QTemporaryDir m_tmp;
};

void TestTaskReader::checkTask_data()
{
    QTest::addColumn<QString>("destination");
    QTest::addColumn<Keys>("global");
    QTest::addColumn<int>("expected");
    // Every row uses the destination /bak plus the given global keys. An expected value of 1 means
    // the task is refused for monitoring.
    QTest::newRow("usable") << QStringLiteral("/bak") << Keys{} << 0;
    QTest::newRow("ftp") << QStringLiteral("/bak") << Keys{{QStringLiteral("FtpBackup"), QStringLiteral("1")}} << 1;
    // DestMode 2 is refused while DestMode 1 is accepted.
    QTest::newRow("dest mode 2") << QStringLiteral("/bak") << Keys{{QStringLiteral("DestMode"), QStringLiteral("2")}} << 1;
    QTest::newRow("dest mode 1") << QStringLiteral("/bak") << Keys{{QStringLiteral("DestMode"), QStringLiteral("1")}} << 0;
    QTest::newRow("encrypted") << QStringLiteral("/bak") << Keys{{QStringLiteral("Encrypt"), QStringLiteral("1")}} << 1;
    // %date% counts as a placeholder and refuses the task. The single percent sign in /bak/50%
    // does not.
    QTest::newRow("placeholder") << QStringLiteral("/bak/%date%") << Keys{} << 1;
    QTest::newRow("single percent") << QStringLiteral("/bak/50%") << Keys{} << 0;
    // A DirCount of 0 in the global keys refuses the task, even though two source paths are handed
    // to the helper.
    QTest::newRow("no directories") << QStringLiteral("/bak") << Keys{{QStringLiteral("DirCount"), QStringLiteral("0")}} << 1;
}

void TestTaskReader::checkTask()
{
    QFETCH(QString, destination);
    QFETCH(Keys, global);
    QFETCH(int, expected);
    const QString src = m_tmp.filePath(QStringLiteral("src"));
    QDir().mkpath(src);
    const QString task = m_tmp.filePath(QStringLiteral("t.buj"));
    // The sources are the existing src and a path that does not exist. When the task is usable,
    // only src comes back in dirs.
    WriteTaskFile(task, {destination, {src, QStringLiteral("/nonexistent/x")}, global, {}});
    // Drv? is the reader's default drive id. The second argument is the default no-compress list,
    // which readSettings sets to jpg,png.
    TaskReader reader(QStringLiteral("Drv?"), QString());
    QList<TaskReader::SourceDir> dirs;
    QCOMPARE(reader.CheckTask(task, &dirs), expected);
    if (expected == 0) {
        QCOMPARE(dirs.size(), 1);
        QCOMPARE(dirs.at(0).source, src);
    }
}

void TestTaskReader::checkTaskMissingFile()
{
    TaskReader reader(QStringLiteral("Drv?"), QString());
    // Called without a directory list, a missing task file gives 2.
    QCOMPARE(reader.CheckTask(m_tmp.filePath(QStringLiteral("missing.buj"))), 2);
}

void TestTaskReader::readSettings_data()
{
    QTest::addColumn<Keys>("global");
    QTest::addColumn<Keys>("dir");
    QTest::addColumn<int>("compress");
    QTest::addColumn<QString>("noComp");
    QTest::addColumn<QString>("drvId");
    // With no keys the entry gets no compression, the reader's default list jpg,png and the
    // default drive id Drv?.
    QTest::newRow("defaults") << Keys{} << Keys{} << 0 << QStringLiteral("jpg,png") << QStringLiteral("Drv?");
    // NoCompTypes "#" leaves the no-compress list empty, so every type is compressed. Compress 1
    // alone gives mode 1.
    QTest::newRow("gz, compress everything")
        << Keys{{QStringLiteral("Compress"), QStringLiteral("1")}, {QStringLiteral("NoCompTypes"), QStringLiteral("#")}}
        << Keys{} << 1 << QString() << QStringLiteral("Drv?");
    // CompressAsZip raises the mode to 2, the task's own list replaces the default, and with
    // DestMode 1 the drive id comes back empty.
    QTest::newRow("zip, own list, full structure")
        << Keys{{QStringLiteral("Compress"), QStringLiteral("1")},
                {QStringLiteral("CompressAsZip"), QStringLiteral("1")},
                {QStringLiteral("NoCompTypes"), QStringLiteral("mp3")},
                {QStringLiteral("DestMode"), QStringLiteral("1")}}
        << Keys{} << 2 << QStringLiteral("mp3") << QString();
    // A DriveId in the task overrides the reader's default.
    QTest::newRow("task drive id") << Keys{{QStringLiteral("DriveId"), QStringLiteral("Disk")}} << Keys{} << 0
                                   << QStringLiteral("jpg,png") << QStringLiteral("Disk");
}

void TestTaskReader::readSettings()
{
    QFETCH(Keys, global);
    QFETCH(Keys, dir);
    QFETCH(int, compress);
    QFETCH(QString, noComp);
    QFETCH(QString, drvId);
    const QString src = m_tmp.filePath(QStringLiteral("src"));
    QDir().mkpath(src);
    const QString task = m_tmp.filePath(QStringLiteral("r.buj"));
    WriteTaskFile(task, {QStringLiteral("/bak"), {src}, global, dir});
    TaskReader reader(QStringLiteral("Drv?"), QStringLiteral("jpg,png"));
    TMonTask entry(task, src);
    // On success the entry is enabled and the destination gains a trailing slash: /bak becomes
    // /bak/.
    QCOMPARE(reader.ReadTaskSettings(entry), 0);
    QCOMPARE(entry.MonStatus, mtEnabled);
    QCOMPARE(entry.DestDir, QStringLiteral("/bak/"));
    QCOMPARE(entry.Compress, compress);
    QCOMPARE(entry.NoCompCommaText, noComp);
    QCOMPARE(entry.DrvId, drvId);
}

void TestTaskReader::directoryNotInTask()
{
    const QString src = m_tmp.filePath(QStringLiteral("src"));
    const QString other = m_tmp.filePath(QStringLiteral("other"));
    QDir().mkpath(src);
    QDir().mkpath(other);
    const QString task = m_tmp.filePath(QStringLiteral("n.buj"));
    WriteTaskFile(task, {QStringLiteral("/bak"), {src}, {}, {}});
    TaskReader reader(QStringLiteral("Drv?"), QString());
    QStringList lines;
    // The log callback collects every message so that the exact text can be compared.
    reader.SetLog([&](const QString &l) { lines.append(l); });
    TMonTask entry(task, other);
    // An entry for a directory the task does not list returns 2, marks the entry invalid and logs
    // one line naming both the directory and the task.
    QCOMPARE(reader.ReadTaskSettings(entry), 2);
    QCOMPARE(entry.MonStatus, mtInvalid);
    QCOMPARE(lines, QStringList{QStringLiteral("Directory \"%1\" not specified in %2!").arg(other, task)});

    // A folder whose name differs only in letter case is another folder.
    const QString upper = m_tmp.filePath(QStringLiteral("SRC"));
    QDir().mkpath(upper);
    lines.clear();
    TMonTask caseEntry(task, upper);
    QCOMPARE(reader.ReadTaskSettings(caseEntry), 2);
    // The logged path is the one given, in upper case.
    QCOMPARE(lines, QStringList{QStringLiteral("Directory \"%1\" not specified in %2!").arg(upper, task)});
    // A trailing slash does not make another directory: src/ matches the listed src.
    TMonTask sameEntry(task, src + QLatin1Char('/'));
    QCOMPARE(reader.ReadTaskSettings(sameEntry), 0);
}

void TestTaskReader::selection_data()
{
    QTest::addColumn<Keys>("dir");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("passes");
    // Types are given without dots and matched regardless of case, so a.TMP is excluded by tmp.
    // Files in subfolders are judged by type as well.
    const Keys excludeTmp{{QStringLiteral("Exclude"), QStringLiteral("tmp,bak")}};
    QTest::newRow("excluded type") << excludeTmp << QStringLiteral("a.TMP") << false;
    QTest::newRow("other type") << excludeTmp << QStringLiteral("sub/a.txt") << true;
    // BackupMode 0 together with Include keeps only the listed types.
    const Keys onlyTxt{{QStringLiteral("BackupMode"), QStringLiteral("0")}, {QStringLiteral("Include"), QStringLiteral("txt")}};
    QTest::newRow("included type") << onlyTxt << QStringLiteral("a.txt") << true;
    QTest::newRow("not included type") << onlyTxt << QStringLiteral("a.doc") << false;
    // The quoted relative name "sub" is matched without its quotes. /abs and C:\x are absolute
    // items and select nothing. Once folders are listed, files at the top level fail.
    const Keys subs{{QStringLiteral("IncludeDirs"), QStringLiteral("1")},
                    {QStringLiteral("SubCount"), QStringLiteral("3")},
                    {QStringLiteral("SubDir000"), QStringLiteral("\"sub\"")},
                    {QStringLiteral("SubDir001"), QStringLiteral("/abs")},
                    {QStringLiteral("SubDir002"), QStringLiteral("C:\\x")}};
    QTest::newRow("top level not selected") << subs << QStringLiteral("a.txt") << false;
    QTest::newRow("listed folder") << subs << QStringLiteral("sub/a.txt") << true;
    QTest::newRow("below listed folder") << subs << QStringLiteral("sub/deeper/a.txt") << true;
    // A listed folder is that folder, not every sibling that starts with its name.
    QTest::newRow("sibling with same start") << subs << QStringLiteral("subway/a.txt") << false;
    QTest::newRow("absolute item ignored") << subs << QStringLiteral("abs/a.txt") << false;
    // Folder masks apply at any depth and ignore case, so Cache2 below x matches *cache*.
    const Keys dirMasks{{QStringLiteral("DirFilter"), QStringLiteral("*cache*,log*")}};
    QTest::newRow("excluded folder") << dirMasks << QStringLiteral("x/Cache2/a.txt") << false;
    QTest::newRow("other folder") << dirMasks << QStringLiteral("x/data/a.txt") << true;
    // A leading # makes the folder filter a regular expression. Its anchors mean tmp12 matches but
    // tmpx does not.
    const Keys dirRegex{{QStringLiteral("DirFilter"), QStringLiteral("#^tmp[0-9]+$")}};
    QTest::newRow("regex folder") << dirRegex << QStringLiteral("tmp12/a.txt") << false;
    QTest::newRow("regex other") << dirRegex << QStringLiteral("tmpx/a.txt") << true;
    // FilterMode 2 makes Filter a list of patterns separated by '|' that exclude files, so *.part
    // drops x.part.
    const Keys fileFilter{{QStringLiteral("FilterMode"), QStringLiteral("2")}, {QStringLiteral("Filter"), QStringLiteral("~*|*.part")}};
    QTest::newRow("file filter excludes") << fileFilter << QStringLiteral("d/x.part") << false;
    QTest::newRow("file filter keeps") << fileFilter << QStringLiteral("d/x.txt") << true;
    // A stored match-all filter switches the filter off, whatever its mode.
    for (const char *text : {"*", "*.*"}) {
        const Keys all{{QStringLiteral("FilterMode"), QStringLiteral("2")}, {QStringLiteral("Filter"), QString::fromLatin1(text)}};
        // addRow formats the row name from the filter text, which keeps the two row names
        // distinct.
        QTest::addRow("exclude %s keeps all", text) << all << QStringLiteral("d/x.txt") << true;
    }
}

void TestTaskReader::selection()
{
    QFETCH(Keys, dir);
    QFETCH(QString, file);
    QFETCH(bool, passes);
    const QString src = m_tmp.filePath(QStringLiteral("src"));
    QDir().mkpath(src);
    const QString task = m_tmp.filePath(QStringLiteral("s.buj"));
    WriteTaskFile(task, {QStringLiteral("/bak"), {src}, {}, dir});
    TaskReader reader(QStringLiteral("Drv?"), QString());
    TMonTask entry(task, src);
    QCOMPARE(reader.ReadTaskSettings(entry), 0);
    // Paths given to Passes are relative to the source directory and use '/' separators.
    QCOMPARE(entry.MonFilter.Passes(file), passes);
}

QTEST_GUILESS_MAIN(TestTaskReader)
#include "tst_taskreader.moc"
