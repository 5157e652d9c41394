/*
 * Runs the qvtool program through qvtest::qvtool as a script would, checking exit codes, the text
 * on stderr and stdout, and the files left behind. initTestCase writes one text source into the
 * fixture's temporary folder; most slots copy it, with gzip, zip or a password, then verify or
 * extract the copy. That folder is shared by all slots, so those writing fixed names into it
 * remove old copies first or build them once. As the slots expect, exit code 0 means success, 1 a
 * failed operation and 2 too few arguments.
 */
#include "common/testutil.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/mount.h>
#include <unistd.h>

// qvtool copy, verify, extract and errtext as a script would use them.
class TestCopyCmd : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Source file and its contents, set once in initTestCase and read by the slots.
    QString m_src;
    QByteArray m_data;

    QString path(const QString &name) const { return m_dir.filePath(name); }
    // An unreadable file gives empty data, so a comparison fails instead of the test stopping.
    static QByteArray readFile(const QString &p)
    {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void writeFile(const QString &p, const QByteArray &data)
    {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
    }
    // XOR with 0x55 always changes the byte, written back at the offset it was read from.
    static void flipByte(const QString &p, qint64 offset)
    {
        QFile f(p);
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.seek(offset);
        char c = 0;
        f.getChar(&c);
        f.seek(offset);
        f.putChar(char(c ^ 0x55));
    }
    // Looks the program up on PATH.
    static bool have(const char *program)
    {
        return !QStandardPaths::findExecutable(QString::fromUtf8(program)).isEmpty();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The fixed seed 11 gives the same text each run: 20000 numbers below 1000, a newline
        // after every seventh, about 78 KB.
        QRandomGenerator gen(11);
        for (int i = 0; i < 20000; ++i)
            m_data += QByteArray::number(gen.bounded(1000)) + (i % 7 ? " " : "\n");
        m_src = path(QStringLiteral("report.txt"));
        writeFile(m_src, m_data);
    }

    void copyIntoFolderNamesTheCopies_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("name");
        // Copied into a folder, the file keeps its name and gains .gz or .zip.
        QTest::newRow("plain") << QStringList() << QStringLiteral("report.txt");
        QTest::newRow("gz") << QStringList{QStringLiteral("--gz")} << QStringLiteral("report.txt.gz");
        QTest::newRow("zip") << QStringList{QStringLiteral("--zip"), QStringLiteral("--compress")}
                             << QStringLiteral("report.txt.zip");
    }
    void copyIntoFolderNamesTheCopies()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, name);
        QTemporaryDir out;
        const auto r = qvtest::qvtool(QStringList{QStringLiteral("copy"), QStringLiteral("--verify")} +
                                      options + QStringList{m_src, out.path()});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(QFileInfo::exists(out.filePath(name)));
        const auto v =
            qvtest::qvtool({QStringLiteral("extract"), out.filePath(name), path(QStringLiteral("back.txt"))});
        // Compressed copies are extracted back and compared with the source; the plain copy is
        // compared directly and its extract result is not checked.
        if (!options.isEmpty()) {
            QCOMPARE(v.exitCode, 0);
            QCOMPARE(readFile(path(QStringLiteral("back.txt"))), m_data);
            // gz keeps whole seconds, zip even ones
            QVERIFY(qAbs(QFileInfo(path(QStringLiteral("back.txt"))).lastModified().toSecsSinceEpoch() -
                         QFileInfo(m_src).lastModified().toSecsSinceEpoch()) <= 2);
        } else {
            QCOMPARE(readFile(out.filePath(name)), m_data);
        }
    }

    // A flipped byte is found, with the code of the format that holds it.
    void verifyFindsDamage_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<QByteArray>("code");
        const QStringList pw{QStringLiteral("--password"), QStringLiteral("pw")};
        // Offset 2000 lands in the stored data, offsets 0 and 1 in the header, which gives a
        // different code for the same format.
        QTest::newRow("gz data") << QStringList{QStringLiteral("--gz")} << qint64(2000)
                                 << QByteArray("0x210c");
        QTest::newRow("gz identification")
            << QStringList{QStringLiteral("--gz")} << qint64(1) << QByteArray("0x2008");
        QTest::newRow("zip data") << QStringList{QStringLiteral("--zip"), QStringLiteral("--compress")}
                                  << qint64(2000) << QByteArray("0x410c");
        QTest::newRow("stored zip data")
            << QStringList{QStringLiteral("--zip")} << qint64(2000) << QByteArray("0x410c");
        QTest::newRow("zip signature")
            << QStringList{QStringLiteral("--zip")} << qint64(0) << QByteArray("0x4008");
        QTest::newRow("AES zip") << QStringList{QStringLiteral("--zip")} + pw << qint64(2000)
                                 << QByteArray("0x410c");
        QTest::newRow("encrypted gz")
            << QStringList{QStringLiteral("--gz")} + pw << qint64(2000) << QByteArray("0x210c");
        QTest::newRow("encrypted copy") << pw << qint64(2000) << QByteArray("0x510c");
    }
    void verifyFindsDamage()
    {
        QFETCH(QStringList, options);
        QFETCH(qint64, offset);
        QFETCH(QByteArray, code);
        // The copy name gets the format's suffix; a plain or password-only copy has none.
        const QString suffix = options.contains(QStringLiteral("--gz"))    ? QStringLiteral(".gz")
                               : options.contains(QStringLiteral("--zip")) ? QStringLiteral(".zip")
                                                                           : QString();
        const QString copy = path(QStringLiteral("damaged") + suffix);
        // Earlier rows may have left this name in the shared folder.
        QFile::remove(copy);
        QCOMPARE(
            qvtest::qvtool(QStringList{QStringLiteral("copy")} + options + QStringList{m_src, copy}).exitCode,
            0);
        // verify and extract get the password only where copy had one.
        QStringList pw;
        if (options.contains(QStringLiteral("--password")))
            pw = {QStringLiteral("--password"), QStringLiteral("pw")};
        // The undamaged copy must verify first, so the later failure comes from the flipped byte.
        QCOMPARE(qvtest::qvtool(QStringList{QStringLiteral("verify")} + pw + QStringList{copy}).exitCode, 0);
        flipByte(copy, offset);
        const auto r = qvtest::qvtool(QStringList{QStringLiteral("verify")} + pw + QStringList{copy});
        // Damage gives exit 1, with stderr starting with the row's code.
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.startsWith(code), r.err.constData());
        // Extraction of a damaged copy leaves nothing behind.
        const QString back = path(QStringLiteral("damaged.out"));
        QCOMPARE(
            qvtest::qvtool(QStringList{QStringLiteral("extract")} + pw + QStringList{copy, back}).exitCode,
            1);
        QVERIFY(!QFileInfo::exists(back));
    }

    void wrongPasswordFails()
    {
        const QString copy = path(QStringLiteral("secret.zip"));
        QFile::remove(copy);
        QCOMPARE(qvtest::qvtool({QStringLiteral("copy"), QStringLiteral("--zip"),
                                 QStringLiteral("--password"), QStringLiteral("right"),
                                 QStringLiteral("--key-mode"), QStringLiteral("1"), m_src, copy})
                     .exitCode,
                 0);
        // A wrong password reports the same code as damaged zip data, and no password fails as
        // well.
        const auto r = qvtest::qvtool(
            {QStringLiteral("verify"), QStringLiteral("--password"), QStringLiteral("wrong"), copy});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.err.startsWith("0x410c"));
        QCOMPARE(qvtest::qvtool({QStringLiteral("verify"), copy}).exitCode, 1);
    }

    void sevenZipAesArchiveVerifiesAndExtracts()
    {
        // Skipped where 7z is not on PATH.
        if (!have("7z"))
            QSKIP("7z is not installed");
        const QString archive = path(QStringLiteral("seven.zip"));
        QFile::remove(archive);
        QProcess p;
        // 7z writes a zip encrypted with AES-256 under password PW.
        p.start(QStringLiteral("7z"),
                {QStringLiteral("a"), QStringLiteral("-tzip"), QStringLiteral("-mem=AES256"),
                 QStringLiteral("-pPW"), archive, m_src});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(qvtest::qvtool(
                     {QStringLiteral("verify"), QStringLiteral("--password"), QStringLiteral("PW"), archive})
                     .exitCode,
                 0);
        // Passwords are case-sensitive: pw fails where PW passes.
        QCOMPARE(qvtest::qvtool(
                     {QStringLiteral("verify"), QStringLiteral("--password"), QStringLiteral("pw"), archive})
                     .exitCode,
                 1);
        QTemporaryDir out;
        const auto r = qvtest::qvtool({QStringLiteral("extract"), QStringLiteral("--password"),
                                       QStringLiteral("PW"), archive, out.path()});
        QCOMPARE(r.exitCode, 0);
        // Extracted into a folder, the entry comes out under the source's file name.
        QCOMPARE(readFile(out.filePath(QStringLiteral("report.txt"))), m_data);
    }

    void failuresPrintTheCodeAndText()
    {
        QDir(m_dir.path()).mkdir(QStringLiteral("folder"));
        // A folder as source cannot be opened as a file and a missing source gets its own code;
        // each message starts with the code, then Error - and the text.
        const auto r = qvtest::qvtool(
            {QStringLiteral("copy"), path(QStringLiteral("folder")), path(QStringLiteral("x"))});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.startsWith("0x1102 Error - Could not open file: \""), r.err.constData());
        const auto m = qvtest::qvtool(
            {QStringLiteral("copy"), path(QStringLiteral("missing")), path(QStringLiteral("x"))});
        QCOMPARE(m.exitCode, 1);
        QVERIFY2(m.err.startsWith("0x110e Error - File not found"), m.err.constData());
        // A copy with no destination is a command-line error, exit 2.
        QCOMPARE(qvtest::qvtool({QStringLiteral("copy"), m_src}).exitCode, 2);
    }

    void fullDestination()
    {
        // Mounting needs root; the slot is skipped otherwise, or where tmpfs cannot be mounted.
        if (geteuid() != 0)
            QSKIP("mounting a small file system needs root");
        QTemporaryDir mnt;
        // A 16 KB tmpfs is smaller than the source, and both the plain and the gz copy are
        // expected to run out of room.
        if (mount("tmpfs", QFile::encodeName(mnt.path()).constData(), "tmpfs", 0, "size=16k") != 0)
            QSKIP("tmpfs cannot be mounted here");
        for (const QStringList &opts : {QStringList(), QStringList{QStringLiteral("--gz")}}) {
            const auto r =
                qvtest::qvtool(QStringList{QStringLiteral("copy")} + opts + QStringList{m_src, mnt.path()});
            QCOMPARE(r.exitCode, 1);
            // Low disk space gives 0x1107 for a plain copy and 0x2107 for gz, and no file, hidden
            // temporary included, may remain.
            QVERIFY2(r.err.startsWith(opts.isEmpty() ? "0x1107" : "0x2107"), r.err.constData());
            QCOMPARE(QDir(mnt.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        }
        // MNT_DETACH unmounts lazily, so handles still open do not block it.
        umount2(QFile::encodeName(mnt.path()).constData(), MNT_DETACH);
    }

    // A destination that cannot be written is named together with the file it came from.
    void destinationFailureNamesBothFiles_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("start");
        // SRC, GZ, MISSING and OUT are placeholders the slot replaces with real paths in both the
        // arguments and the expected text.
        QTest::newRow("copy")
            << QStringList{QStringLiteral("copy"), QStringLiteral("SRC"), QStringLiteral("/nonexistent/out")}
            << QByteArray("0x1101 Error - Could not create file: \"/nonexistent/out\" (from \"SRC\")");
        QTest::newRow("gz copy")
            << QStringList{QStringLiteral("copy"), QStringLiteral("--gz"), QStringLiteral("SRC"),
                           QStringLiteral("/nonexistent/out.gz")}
            << QByteArray("0x2101 Error - Could not create file: \"/nonexistent/out.gz\" (from \"SRC\")");
        // Here the expected text has no code; the slot looks for it anywhere in stderr, so this
        // still matches.
        QTest::newRow("extract") << QStringList{QStringLiteral("extract"), QStringLiteral("GZ"),
                                                QStringLiteral("/nonexistent/out")}
                                 << QByteArray(
                                        "Error - Could not create file: \"/nonexistent/out\" (from \"GZ\")");
        QTest::newRow("missing source")
            << QStringList{QStringLiteral("copy"), QStringLiteral("MISSING"), QStringLiteral("OUT")}
            << QByteArray("0x110e Error - File not found: \"MISSING\" (to \"OUT\")");
    }
    void destinationFailureNamesBothFiles()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, start);
        const QString gz = path(QStringLiteral("named.gz"));
        // The gz source is made once and reused by later rows.
        if (!QFileInfo::exists(gz))
            QCOMPARE(qvtest::qvtool({QStringLiteral("copy"), QStringLiteral("--gz"), m_src, gz}).exitCode, 0);
        const QString missing = path(QStringLiteral("missing.txt")), out = path(QStringLiteral("never.txt"));
        args.replaceInStrings(QStringLiteral("SRC"), m_src);
        args.replaceInStrings(QStringLiteral("GZ"), gz);
        args.replaceInStrings(QStringLiteral("MISSING"), missing);
        args.replaceInStrings(QStringLiteral("OUT"), out);
        start.replace("SRC", m_src.toUtf8()).replace("GZ", gz.toUtf8()).replace("MISSING", missing.toUtf8());
        start.replace("OUT", out.toUtf8());
        const auto r = qvtest::qvtool(args);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(start), r.err.constData());
        // No row may leave never.txt behind.
        QVERIFY(!QFileInfo::exists(out));
    }

    // Killed in the middle, a copy never leaves a truncated file under its final name.
    void killedCopyLeavesOnlyATemporary()
    {
        QTemporaryDir out;
        const QString big = path(QStringLiteral("big.bin"));
        {
            // 96 chunks of 1 MiB make a source large enough that the level 9 gz copy is still
            // running while the folder is polled.
            QByteArray chunk(1 << 20, '\0');
            QRandomGenerator gen(21);
            QFile f(big);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            for (int i = 0; i < 96; ++i) {
                for (qsizetype j = 0; j < chunk.size(); j += 4)
                    *reinterpret_cast<quint32 *>(chunk.data() + j) = gen.generate() & 0x3F3F3F3F;
                QCOMPARE(f.write(chunk), chunk.size());
            }
        }
        const QString dst = out.filePath(QStringLiteral("big.bin.gz"));
        QProcess p;
        p.start(qvtest::binPath(QStringLiteral("qvtool")),
                {QStringLiteral("copy"), QStringLiteral("--gz"), QStringLiteral("--level"),
                 QStringLiteral("9"), QStringLiteral("--buffer"), QStringLiteral("65536"), big, dst});
        QVERIFY(p.waitForStarted());
        // Temporary names are hidden: a dot, the name, .qv, six lower-case letters or digits, then
        // .part.
        const QRegularExpression tempName(QStringLiteral("^\\..*\\.qv[a-z0-9]{6}\\.part$"));
        QString temp;
        QElapsedTimer clock;
        clock.start();
        // Polls every 5 ms, for at most 60 s, until a temporary larger than 1 MiB appears, so the
        // copy is killed mid-write.
        while (temp.isEmpty() && p.state() == QProcess::Running && clock.elapsed() < 60000) {
            for (const QFileInfo &fi : QDir(out.path()).entryInfoList(QDir::Files | QDir::Hidden))
                if (tempName.match(fi.fileName()).hasMatch() && fi.size() > (1 << 20))
                    temp = fi.fileName();
            QThread::msleep(5);
        }
        p.kill();
        p.waitForFinished();
        // The 96 MiB source is removed before any check can return early.
        QFile::remove(big);
        // If the copy finished first there is nothing to check.
        if (temp.isEmpty())
            QSKIP("the copy ended before it could be interrupted");
        // Only the temporary remains; the final name was never created.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{temp});
        QVERIFY(!QFileInfo::exists(dst));
    }

    // Without temporary names the copy is written in place; the result is the same.
    void noTempWritesInPlace()
    {
        QTemporaryDir out;
        const QString dst = out.filePath(QStringLiteral("direct.txt"));
        QCOMPARE(qvtest::qvtool({QStringLiteral("copy"), QStringLiteral("--no-temp"),
                                 QStringLiteral("--verify"), m_src, dst})
                     .exitCode,
                 0);
        QCOMPARE(readFile(dst), m_data);
        // The listing includes hidden files, so a leftover temporary would show.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("direct.txt")});
    }

    void errtext_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("text");
        // A code and a file name give the message, the quoted name and, in parentheses, the part
        // that failed.
        QTest::newRow("hex with file") << QStringList{QStringLiteral("0x210C"), QStringLiteral("a.txt")}
                                       << QByteArray("Error - Verification failed: \"a.txt\" (-> gzip)\n");
        // 4224 equals 0x1080; errtext takes decimal as well as hex, and upper-case hex too.
        QTest::newRow("decimal") << QStringList{QStringLiteral("4224")}
                                 << QByteArray("Terminated by user (-> Copy)\n");
        // A third argument appears in parentheses after the quoted file.
        QTest::newRow("file and info")
            << QStringList{QStringLiteral("0x1107"), QStringLiteral("f"), QStringLiteral("i")}
            << QByteArray("Error - Low disk space: \"f\" (i) (-> Copy)\n");
    }
    void errtext()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, text);
        const auto r = qvtest::qvtool(QStringList{QStringLiteral("errtext")} + args);
        QCOMPARE(r.exitCode, 0);
        // stdout must match exactly, trailing newline included.
        QCOMPARE(r.out, text);
    }
};

QTEST_GUILESS_MAIN(TestCopyCmd)
#include "tst_copycmd.moc"
