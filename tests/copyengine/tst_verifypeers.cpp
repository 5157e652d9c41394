/*
 * Compares TCopyReader::Verify with gzip, unzip and 7z on damaged files. initTestCase makes one gz
 * and one zip copy of the same text with TWinCopyThread and records field offsets inside them. The
 * data functions, which QtTest runs after initTestCase, build rows from those members by flipping,
 * cutting or padding bytes. damagedFiles and byteFlipSweep require that Verify accepts nothing the
 * other tools reject. engineVerificationChecksTheStructure damages a copy in the middle of the
 * engine's own verification, and files written by the usual tools must still pass.
 */
#include "copyengine/copyreader.h"
#include "copyengine/wincopythread.h"
#include "copyengine/zipformat.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <zlib.h>

// Verification says OK only for copies that gzip, unzip and 7-Zip read too.
class TestVerifyPeers : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Copies of the same text made by initTestCase; every data function and the sweep start from
    // these bytes.
    QByteArray m_zip, m_gz;
    qint64 m_cd = 0, m_end = 0; // central directory and end record of m_zip
    qint64 m_gzNameEnd = 0;     // first byte after the gz header's name

    QString path(const QString &name) const { return m_dir.filePath(name); }

    static QByteArray someText(int n)
    {
        QByteArray b;
        QRandomGenerator gen(3);
        while (b.size() < n)
            b += QByteArray::number(gen.bounded(100000)) + (gen.bounded(5) ? " " : "\n");
        b.truncate(n);
        return b;
    }
    static void writeFile(const QString &p, const QByteArray &data)
    {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(data), data.size());
    }
    static QByteArray readFile(const QString &p)
    {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static bool have(const char *program)
    {
        return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty();
    }
    static int run(const QString &program, const QStringList &args, QByteArray *out)
    {
        QProcess p;
        // Merged channels, so that out holds both the tool's normal output and its messages.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        p.waitForFinished(60000);
        *out = p.readAll();
        // A crash counts as -1, so it can never look like exit code 0.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    // What the other programs say: true when all of them accept the file.
    static bool peersAccept(const QString &file, bool zip, QByteArray *log)
    {
        QByteArray out;
        bool ok = true;
        if (zip) {
            // Both zip readers must accept: unzip -tqq must exit 0, and 7z must exit 0 and print
            // "Everything is Ok".
            const int u = run(QStringLiteral("unzip"), {QStringLiteral("-tqq"), file}, &out);
            // The log keeps the exit codes and the first 300 bytes of output for the failure
            // message.
            log->append("unzip -t: " + QByteArray::number(u) + " " + out.left(300));
            ok = ok && u == 0;
            const int z = run(QStringLiteral("7z"), {QStringLiteral("t"), file}, &out);
            log->append("; 7z t: " + QByteArray::number(z));
            ok = ok && z == 0 && out.contains("Everything is Ok");
        } else {
            const int g = run(QStringLiteral("gzip"), {QStringLiteral("-t"), file}, &out);
            log->append("gzip -t: " + QByteArray::number(g) + " " + out.left(300));
            // gzip -t must exit 0 and also print nothing, so a message on its own counts as a
            // rejection.
            ok = ok && g == 0 && out.isEmpty();
            const int z = run(QStringLiteral("7z"), {QStringLiteral("t"), file}, &out);
            log->append("; 7z t: " + QByteArray::number(z));
            ok = ok && z == 0 && out.contains("Everything is Ok");
        }
        return ok;
    }
    static bool weAccept(const QString &file)
    {
        TCopyReader reader;
        return reader.Verify(file) == 0;
    }
    static QByteArray flipped(QByteArray b, qint64 offset, char mask = 0x55)
    {
        // XOR with the default 0x55 changes four bits of one byte. b is taken by value, so the
        // stored original stays unchanged.
        b[offset] = char(b[offset] ^ mask);
        return b;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Without all three tools the comparison means nothing, so the whole test case is skipped.
        if (!have("unzip") || !have("gzip") || !have("7z"))
            QSKIP("gzip, unzip and 7z are needed");
        const QString src = path(QStringLiteral("z.txt"));
        writeFile(src, someText(3000));
        for (const bool zip : {true, false}) {
            const QString dst = path(zip ? QStringLiteral("good.zip") : QStringLiteral("good.gz"));
            // Made with coVerify, so both files have passed the engine's own check before any row
            // damages them.
            TCopyOptions o{coCompress, coVerify};
            if (zip)
                o << coZipCompress;
            TWinCopyThread t(src, dst, nullptr, o, true, 65536);
            t.RunHere();
            QCOMPARE(t.ErrorCode(), 0);
            (zip ? m_zip : m_gz) = readFile(dst);
        }
        // The zip layout assumed here is a 30-byte local header, a 5-byte name (z.txt) and no
        // extra field, then the compressed data, whose size sits at offset 18; the central
        // directory follows. The end record is taken to be its 22-byte minimum, with no comment.
        m_cd = 30 + 5 + GetLE32(m_zip.constData() + 18);
        m_end = m_zip.size() - 22;
        // The signature checks confirm the computed offsets before any row relies on them.
        QCOMPARE(GetLE32(m_zip.constData() + m_cd), kZipCentralSig);
        QCOMPARE(GetLE32(m_zip.constData() + m_end), kZipEndSig);
        // 32 bytes come before the name, plus 6 for z.txt and its closing zero; the next line
        // checks that the byte before m_gzNameEnd is that zero.
        m_gzNameEnd = 32 + 6;
        QCOMPARE(m_gz.at(m_gzNameEnd - 1), '\0');
    }

    void damagedFiles_data()
    {
        QTest::addColumn<bool>("zip");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("sound");
        const QByteArray z = m_zip, g = m_gz;
        const qint64 cd = m_cd, end = m_end;
        QTest::newRow("zip as written") << true << z << true;
        // Each offset lands inside the named field: local header fields count from the file start,
        // central ones from cd and end-record ones from end. Every such flip must be rejected.
        const struct {
            const char *name;
            qint64 offset;
        } zipFlips[] = {
            {"local signature", 1},
            {"local version needed", 4},
            {"local flags", 6},
            {"local method", 8},
            {"local time", 11},
            {"local CRC", 15},
            {"local compressed size", 18},
            {"local size", 22},
            {"local name length", 26},
            {"local extra length", 28},
            {"local name", 31},
            {"data", 500},
            {"central signature", cd + 1},
            {"central version needed", cd + 6},
            {"central flags", cd + 8},
            {"central method", cd + 10},
            {"central time", cd + 12},
            {"central CRC", cd + 17},
            {"central compressed size", cd + 20},
            {"central size", cd + 24},
            {"central name length", cd + 28},
            {"central extra length", cd + 30},
            {"central comment length", cd + 32},
            {"central disk start", cd + 34},
            {"central local header offset", cd + 42},
            {"central name", cd + 47},
            {"end signature", end + 2},
            {"end disk", end + 4},
            {"end directory disk", end + 6},
            {"end entries on disk", end + 8},
            {"end entries", end + 10},
            {"end directory size", end + 12},
            {"end directory offset", end + 16},
            {"end comment length", end + 20},
        };
        for (const auto &f : zipFlips)
            QTest::newRow(qPrintable(QStringLiteral("zip, ") + QLatin1String(f.name)))
                << true << flipped(z, f.offset) << false;
        QTest::newRow("zip, end record cut") << true << z.left(z.size() - 10) << false;
        QTest::newRow("zip, no end record") << true << z.left(end) << false;
        QTest::newRow("zip, no central directory") << true << z.left(cd) << false;
        // Removing the central directory keeps the end record, which still gives the directory's
        // old offset and size.
        QTest::newRow("zip, central directory removed") << true << z.left(cd) + z.mid(end) << false;
        // Four inserted bytes shift the directory away from the offset the end record gives.
        QTest::newRow("zip, bytes before the directory") << true << z.left(cd) + "xxxx" + z.mid(cd) << false;
        QTest::newRow("zip, bytes after the end record") << true << z + "trailing" << false;

        QTest::newRow("gz as written") << false << g << true;
        QByteArray method9 = g;
        method9[2] = 9;
        QTest::newRow("gz, method 9") << false << method9 << false;
        for (const int bit : {0x20, 0x40, 0x80}) {
            QByteArray reserved = g;
            reserved[3] = char(reserved[3] | bit);
            QTest::addRow("gz, reserved flag 0x%x", bit) << false << reserved << false;
        }
        // A header CRC after the name: right, then wrong.
        QByteArray withCrc = g.left(m_gzNameEnd);
        // Flag 0x02 is set before the CRC is computed, so the CRC covers the header as it will be
        // stored, name included.
        withCrc[3] = char(withCrc[3] | 0x02);
        const quint32 crc =
            quint32(crc32(0, reinterpret_cast<const Bytef *>(withCrc.constData()), uInt(withCrc.size())));
        QByteArray good = withCrc;
        // In the gzip format the header CRC is the low 16 bits of this CRC-32, stored
        // little-endian right after the name.
        PutLE16(good, crc & 0xFFFF);
        good += g.mid(m_gzNameEnd);
        QTest::newRow("gz, right header CRC") << false << good << true;
        // Flipping the first CRC byte, at m_gzNameEnd, makes the header CRC wrong.
        QTest::newRow("gz, wrong header CRC") << false << flipped(good, m_gzNameEnd) << false;
        QTest::newRow("gz, identification") << false << flipped(g, 1) << false;
        QTest::newRow("gz, data") << false << flipped(g, 500) << false;
        // Counting from the end, size - 7 lies in the trailer's CRC-32 and size - 3 in its length
        // field, the last four bytes.
        QTest::newRow("gz, trailer CRC") << false << flipped(g, g.size() - 7) << false;
        QTest::newRow("gz, trailer size") << false << flipped(g, g.size() - 3) << false;
        QTest::newRow("gz, compressed size in the header") << false << flipped(g, 17) << false;
        QTest::newRow("gz, size in the header") << false << flipped(g, 25) << false;
        QTest::newRow("gz, extra length") << false << flipped(g, 10) << false;
        QTest::newRow("gz, trailer cut") << false << g.left(g.size() - 3) << false;
        QTest::newRow("gz, trailing bytes") << false << g + "garbage" << false;
    }
    void damagedFiles()
    {
        QFETCH(bool, zip);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, sound);
        const QString file = path(zip ? QStringLiteral("case.zip") : QStringLiteral("case.gz"));
        writeFile(file, bytes);
        QByteArray log;
        const bool peers = peersAccept(file, zip, &log);
        const bool ours = weAccept(file);
        // Verify must decide as the row's sound column says; the log shows what the tools said.
        QVERIFY2(ours == sound, log.constData());
        // Never more lenient than the others.
        QVERIFY2(!ours || peers, log.constData());
    }

    // The copy engine's own verification checks the same structures: a copy damaged
    // between writing and verifying fails.
    void engineVerificationChecksTheStructure_data()
    {
        QTest::addColumn<bool>("zip");
        QTest::addColumn<qint64>("offset"); // negative: from the end
        QTest::addColumn<int>("code");
        // These are the same field offsets as in damagedFiles_data, but here they are changed in
        // the engine's temporary file instead of in a finished copy.
        QTest::newRow("zip, central CRC") << true << (m_cd + 17) << 0x410C;
        QTest::newRow("zip, central name") << true << (m_cd + 47) << 0x410C;
        QTest::newRow("zip, end entries") << true << (m_end + 10) << 0x410C;
        QTest::newRow("zip, end directory offset") << true << (m_end + 16) << 0x410C;
        QTest::newRow("gz, method") << false << qint64(2) << 0x2008;
        QTest::newRow("gz, reserved flag") << false << qint64(3) << 0x2008;
        QTest::newRow("gz, compressed size in the header") << false << qint64(17) << 0x210C;
    }
    void engineVerificationChecksTheStructure()
    {
        QFETCH(bool, zip);
        QFETCH(qint64, offset);
        QFETCH(int, code);
        QTemporaryDir out;
        const QString dst = out.filePath(QStringLiteral("v.out"));
        TCopyOptions o{coCompress, coVerify, coTempName};
        if (zip)
            o << coZipCompress;
        TWinCopyThread t(path(QStringLiteral("z.txt")), dst, nullptr, o, true, 65536);
        bool damaged = false;
        t.SetOnProgress([&](TFileAction a, qint64 c, bool) {
            // Acts once, on the first acVerify call with a negative count.
            if (a != acVerify || c >= 0 || damaged)
                return;
            // With coTempName, the only file in the folder is the temporary copy being verified.
            const QStringList temps = QDir(out.path()).entryList(QDir::Files | QDir::Hidden);
            QCOMPARE(temps.size(), 1);
            QFile f(out.filePath(temps.first()));
            QVERIFY(f.open(QIODevice::ReadWrite));
            // On the flag byte, 0x55 would flip several flags at once; 0x80 flips the single high
            // bit, one of the reserved flags tested in damagedFiles_data.
            const char mask = offset == 3 ? char(0x80) : char(0x55);
            f.seek(offset);
            char ch = 0;
            f.getChar(&ch);
            f.seek(offset);
            f.putChar(char(ch ^ mask));
            damaged = true;
        });
        t.RunHere();
        QVERIFY(damaged);
        QCOMPARE(t.ErrorCode(), code);
        // The failed verification must leave no file under the final name.
        QVERIFY(!QFileInfo::exists(dst));
    }

    // What the usual tools write passes too: streamed entries, zip64 fields, extra fields.
    void otherToolsFilesPass_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("output");
        QTest::newRow("zip") << QStringLiteral("zip -q OUT z.txt") << QStringLiteral("a.zip");
        QTest::newRow("zip, stored") << QStringLiteral("zip -q -0 OUT z.txt") << QStringLiteral("b.zip");
        QTest::newRow("zip from a pipe (data descriptor)")
            << QStringLiteral("cat z.txt | zip -q - - > OUT") << QStringLiteral("c.zip");
        QTest::newRow("7z zip") << QStringLiteral("7z a -tzip -bd OUT z.txt > /dev/null")
                                << QStringLiteral("d.zip");
        QTest::newRow("pigz zip (zip64 descriptor)")
            << QStringLiteral("pigz -K -c z.txt > OUT") << QStringLiteral("e.zip");
        QTest::newRow("gzip") << QStringLiteral("gzip -c z.txt > OUT") << QStringLiteral("f.gz");
        QTest::newRow("gzip from a pipe")
            << QStringLiteral("cat z.txt | gzip > OUT") << QStringLiteral("g.gz");
        QTest::newRow("pigz") << QStringLiteral("pigz -c z.txt > OUT") << QStringLiteral("h.gz");
        QTest::newRow("7z gzip") << QStringLiteral("7z a -tgzip -bd OUT z.txt > /dev/null")
                                 << QStringLiteral("i.gz");
    }
    void otherToolsFilesPass()
    {
        QFETCH(QString, command);
        QFETCH(QString, output);
        // The program to look for is the first word, or the fourth for a "cat z.txt | X" pipe;
        // "cat z.txt | gzip > OUT" yields gzip.
        const QString program = command.section(QLatin1Char(' '), 0, 0) == QLatin1String("cat")
                                    ? command.section(QLatin1Char(' '), 3, 3)
                                    : command.section(QLatin1Char(' '), 0, 0);
        if (!have(program.toLatin1().constData()))
            QSKIP("the tool is not installed");
        const QString out = path(output);
        QFile::remove(out);
        QProcess p;
        p.setWorkingDirectory(m_dir.path());
        // sh -c runs the pipes and redirections. OUT becomes the full output path, and the working
        // folder lets the tools find z.txt from initTestCase.
        p.start(QStringLiteral("sh"),
                {QStringLiteral("-c"), QString(command).replace(QStringLiteral("OUT"), out)});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        TCopyReader reader;
        // SysErrorMsg is printed when Verify refuses a tool's file.
        QVERIFY2(reader.Verify(out) == 0, qPrintable(reader.SysErrorMsg()));
    }

    // Only single-entry zips are checked whole; more entries are not passed as sound.
    void moreEntriesAreNotPassed()
    {
        if (!have("zip"))
            QSKIP("zip is not installed");
        const QString out = path(QStringLiteral("two.zip"));
        QFile::remove(out);
        writeFile(path(QStringLiteral("second.txt")), "second");
        QProcess p;
        p.setWorkingDirectory(m_dir.path());
        // Two entries, z.txt and second.txt, go into one archive that zip wrote itself; Verify
        // must still refuse it.
        p.start(QStringLiteral("zip"),
                {QStringLiteral("-q"), out, QStringLiteral("z.txt"), QStringLiteral("second.txt")});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(!weAccept(out));
    }

    // Every single-byte change of a small zip and gz: whatever we accept, the others accept.
    void byteFlipSweep_data()
    {
        QTest::addColumn<bool>("zip");
        QTest::newRow("zip") << true;
        QTest::newRow("gz") << false;
    }
    void byteFlipSweep()
    {
        QFETCH(bool, zip);
        const QByteArray original = zip ? m_zip : m_gz;
        const QString file = path(zip ? QStringLiteral("sweep.zip") : QStringLiteral("sweep.gz"));
        int accepted = 0;
        QStringList lenient;
        for (qint64 i = 0; i < original.size(); ++i) {
            // Inside the deflate data a flip is the CRC's business; a stride keeps it quick there.
            const qint64 dataStart = zip ? 35 : m_gzNameEnd, dataEnd = zip ? m_cd : original.size() - 8;
            // Bytes within 16 of either edge of the data are all tried, and inside only every
            // 37th. For zip, offsets 35 to 50 are all flipped, then 74, 111 and so on.
            if (i >= dataStart + 16 && i < dataEnd - 16 && i % 37 != 0)
                continue;
            writeFile(file, flipped(original, i));
            // Rejected flips are fine; only files that Verify accepts are handed to the other
            // tools.
            if (!weAccept(file))
                continue;
            ++accepted;
            QByteArray log;
            if (!peersAccept(file, zip, &log))
                lenient << QStringLiteral("byte %1: %2").arg(i).arg(QString::fromUtf8(log));
        }
        // The count is for information only; only a non-empty lenient list fails the test.
        qInfo("%d of %lld changed files accepted (they differ only where readers do not look)", accepted,
              qint64(original.size()));
        QVERIFY2(lenient.isEmpty(), qPrintable(lenient.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestVerifyPeers)
#include "tst_verifypeers.moc"
