/*
 * Tests QueueJournal, the file that records queued files as lines beside the settings file.
 * PathFor gives the journal path for a settings path, and the static Read parses a journal, skips
 * damaged lines and reports how many it skipped. A QueueJournal object is given a path with
 * SetPath, then collects Added and Removed records in memory. It writes them as a batch after the
 * SetDelay time, on Flush, or when the object is destroyed; Reset empties both the file and the
 * unwritten batch. In the format the tests use, "=id\ttask\tdir" defines an id, and "+id\tfile" or
 * "-id\tfile" lines refer to it.
 */
#include "dirsentry/queuejournal.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// "+task|dir|file" per record, for short comparisons.
QStringList shortForm(const QList<QueueJournal::Record> &records)
{
    // Turns each record into one string, op first, e.g. op '+', task "/t.buj", dir "/src", file
    // "a.txt" gives "+/t.buj|/src|a.txt".
    QStringList out;
    for (const auto &r : records)
        out.append(QLatin1Char(r.op) + r.task + QLatin1Char('|') + r.dir + QLatin1Char('|') + r.file);
    return out;
}

} // namespace

class TestQueueJournal : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pathBesideSettings_data();
    void pathBesideSettings();
    void damagedLinesAreSkipped_data();
    void damagedLinesAreSkipped();
    void writesInBatchesAndReadsBack();
    void awkwardNamesSurvive();
    void resetEmptiesTheFile();
    void continuesAfterACutLine();
};

void TestQueueJournal::pathBesideSettings_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("journal");
    // The extension is replaced by ".queue".
    QTest::newRow("ini") << QStringLiteral("/c/Quorvane6/Dirsentry.ini")
                         << QStringLiteral("/c/Quorvane6/Dirsentry.queue");
    // An empty settings path gives an empty journal path.
    QTest::newRow("none") << QString() << QString();
    // The dot in the folder name "q.d" is not an extension, so ".queue" is appended to the bare
    // file name.
    QTest::newRow("no extension") << QStringLiteral("/c/q.d/Dirsentry")
                                  << QStringLiteral("/c/q.d/Dirsentry.queue");
}

void TestQueueJournal::pathBesideSettings()
{
    QFETCH(QString, ini);
    QFETCH(QString, journal);
    QCOMPARE(QueueJournal::PathFor(ini), journal);
}

void TestQueueJournal::damagedLinesAreSkipped_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<int>("skipped");
    // Defines id 1 as task "/t.buj" with folder "/src"; each row's records refer to it.
    const QByteArray head = "=1\t/t.buj\t/src\n";
    QTest::newRow("empty") << QByteArray() << QStringList() << 0;
    QTest::newRow("plain") << head + "+1\ta.txt\n-1\ta.txt\n+1\td/b.txt\n"
                           << QStringList{QStringLiteral("+/t.buj|/src|a.txt"),
                                          QStringLiteral("-/t.buj|/src|a.txt"),
                                          QStringLiteral("+/t.buj|/src|d/b.txt")}
                           << 0;
    // The last line has no newline, so it counts as cut and is skipped, while the complete line
    // before it is kept.
    QTest::newRow("cut last line") << head + "+1\ta.txt\n+1\tb.t"
                                   << QStringList{QStringLiteral("+/t.buj|/src|a.txt")} << 1;
    // Id 2 was never defined, so its line is skipped and the next line still reads.
    QTest::newRow("unknown id") << head + "+2\ta.txt\n+1\tb.txt\n"
                                << QStringList{QStringLiteral("+/t.buj|/src|b.txt")} << 1;
    // Five bad lines: no op and id, no id, no tab, a non-numeric id, and the unknown op '*'. Only
    // c.txt survives.
    QTest::newRow("garbage") << head + "xyz\n+\n+1\n+one\ta\n*1\ta\n+1\tc.txt\n"
                             << QStringList{QStringLiteral("+/t.buj|/src|c.txt")} << 5;
    // The length 20 is given because the literal holds zero bytes. The name "a\0b" and the line of
    // zero bytes are skipped: 7 + 4 + 9 bytes.
    QTest::newRow("zero bytes") << head + QByteArray("+1\ta\0b\n\0\0\0\n+1\tc.txt\n", 20)
                                << QStringList{QStringLiteral("+/t.buj|/src|c.txt")} << 2;
    // A name that is not valid UTF-8 is skipped rather than read with replacement characters.
    QTest::newRow("bad utf-8") << head + "+1\t\xff\xfe.txt\n+1\tc.txt\n"
                               << QStringList{QStringLiteral("+/t.buj|/src|c.txt")} << 1;
    // The file holds "a\q", an unknown escape, which is skipped, and "c\\d", which decodes to one
    // backslash.
    QTest::newRow("bad escape") << head + "+1\ta\\q\n+1\tc\\\\d\n"
                                << QStringList{QStringLiteral("+/t.buj|/src|c\\d")} << 1;
    // Redefining an id is not damage: lines after the new definition use the new task and folder.
    QTest::newRow("redefined id") << head + "+1\ta\n=1\t/u.buj\t/other\n+1\tb\n"
                                  << QStringList{QStringLiteral("+/t.buj|/src|a"),
                                                 QStringLiteral("+/u.buj|/other|b")}
                                  << 0;
    // A definition without its folder field is damaged, so id 1 stays unknown and the line using
    // it is skipped too, giving 2.
    QTest::newRow("cut definition") << QByteArray("=1\t/t.buj\n+1\ta\n") << QStringList() << 2;
}

void TestQueueJournal::damagedLinesAreSkipped()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, records);
    QFETCH(int, skipped);
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("Dirsentry.queue"));
    writeFile(path, content);
    // Starts at -1 so the comparison shows that Read really set the count.
    int bad = -1;
    QCOMPARE(shortForm(QueueJournal::Read(path, &bad)), records);
    QCOMPARE(bad, skipped);
}

void TestQueueJournal::writesInBatchesAndReadsBack()
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("Dirsentry.queue"));
    QueueJournal journal;
    journal.SetPath(path);
    // The batch is written 200 ms after the records arrive, not on each call.
    journal.SetDelay(200);
    for (int i = 0; i < 1000; ++i)
        journal.Added(QStringLiteral("/t.buj"), QStringLiteral("/src"), QStringLiteral("f%1").arg(i));
    journal.Removed(QStringLiteral("/u.buj"), QStringLiteral("/src2"), QStringLiteral("x"));
    // Nothing is written line by line; the batch follows a moment later.
    QVERIFY(readFile(path).isEmpty());
    QVERIFY(journal.HasUnwritten());
    // QTRY keeps the event loop running for up to 5 s, which lets the delayed write happen.
    QTRY_VERIFY_WITH_TIMEOUT(!journal.HasUnwritten(), 5000);
    const QList<QueueJournal::Record> records = QueueJournal::Read(path);
    QCOMPARE(records.size(), 1001);
    QCOMPARE(shortForm(records).first(), QStringLiteral("+/t.buj|/src|f0"));
    QCOMPARE(shortForm(records).last(), QStringLiteral("-/u.buj|/src2|x"));
    // The entry is named once, not on every line.
    QCOMPARE(readFile(path).count("/t.buj"), 1);
}

void TestQueueJournal::awkwardNamesSurvive()
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("Dirsentry.queue"));
    // Tab and newline are the field and line separators, a backslash followed by t must not come
    // back as a tab, and a CR, non-ASCII text, a slash and edge spaces must keep their form. The
    // task and folder below also hold a tab and a newline.
    const QStringList names{QStringLiteral("tab\there"),      QStringLiteral("line\nbreak"),
                            QStringLiteral("back\\slash\\t"), QStringLiteral("cr\r"),
                            QStringLiteral("Grüße/日本.txt"), QStringLiteral(" space ")};
    {
        QueueJournal journal;
        journal.SetPath(path);
        for (const QString &n : names)
            journal.Added(QStringLiteral("/t\t1.buj"), QStringLiteral("/src\nx"), n);
        // Flush writes the batch at once and reports success.
        QVERIFY(journal.Flush());
    }
    int bad = -1;
    const QList<QueueJournal::Record> records = QueueJournal::Read(path, &bad);
    QCOMPARE(bad, 0);
    QStringList read;
    for (const auto &r : records) {
        QCOMPARE(r.task, QStringLiteral("/t\t1.buj"));
        QCOMPARE(r.dir, QStringLiteral("/src\nx"));
        read.append(r.file);
    }
    QCOMPARE(read, names);
}

void TestQueueJournal::resetEmptiesTheFile()
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("Dirsentry.queue"));
    QueueJournal journal;
    journal.SetPath(path);
    journal.Added(QStringLiteral("/t.buj"), QStringLiteral("/src"), QStringLiteral("a"));
    QVERIFY(journal.Flush());
    // This record is still only in memory when Reset runs.
    journal.Added(QStringLiteral("/t.buj"), QStringLiteral("/src"), QStringLiteral("b")); // not yet written
    QVERIFY(journal.Reset());
    // Reset truncates the file to zero bytes and also drops the unwritten record "b".
    QCOMPARE(QFileInfo(path).size(), 0);
    QVERIFY(!journal.HasUnwritten());
    // After the reset the entry is named again before its next line.
    journal.Added(QStringLiteral("/t.buj"), QStringLiteral("/src"), QStringLiteral("c"));
    QVERIFY(journal.Flush());
    // Read gives c its task and folder, so the journal wrote a new definition line after the
    // reset; without one the line would have an unknown id.
    QCOMPARE(shortForm(QueueJournal::Read(path)), QStringList{QStringLiteral("+/t.buj|/src|c")});
}

void TestQueueJournal::continuesAfterACutLine()
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("Dirsentry.queue"));
    // The file ends inside a line that has no newline.
    writeFile(path, "=1\t/t.buj\t/src\n+1\ta\n+1\tb-cut-of");
    {
        QueueJournal journal;
        journal.SetPath(path);
        journal.Added(QStringLiteral("/u.buj"), QStringLiteral("/src2"), QStringLiteral("c"));
    } // written when the journal ends
    int bad = -1;
    QCOMPARE(shortForm(QueueJournal::Read(path, &bad)),
             (QStringList{QStringLiteral("+/t.buj|/src|a"), QStringLiteral("+/u.buj|/src2|c")}));
    QCOMPARE(bad, 1);
}

QTEST_GUILESS_MAIN(TestQueueJournal)
#include "tst_queuejournal.moc"
