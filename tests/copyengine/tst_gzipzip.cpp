/*
 * Runs TWinCopyThread copies into gz, zip, AES zip and encrypted-copy form and checks the result
 * byte by byte against the gzip and zip layouts. Where gzip, unzip or 7z are installed, it also
 * checks that they accept the output. Each test writes a source into one shared temporary
 * directory and copies it with the copy helper. An optional setup hook installs progress handlers
 * before the thread starts. Later tests damage output during verification, cancel a copy, fill a
 * tiny file system and cross the zip64 threshold. They check the error code for each format and
 * that no partial output is left behind.
 */
#include "copyengine/encryption.h"
#include "copyengine/fileprops.h"
#include "copyengine/storedcopyinfo.h"
#include "copyengine/wincopythread.h"
#include "copyengine/zipformat.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/mount.h>
#include <unistd.h>
#include <zlib.h>

// gz, zip and encrypted copies: their bytes, what gzip, unzip and 7z say about them,
// and verification catching damage.
class TestGzipZip : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    static QByteArray mixedData(int n)
    {
        // The fixed seed keeps the data the same on every run. Each piece is a decimal offset and
        // a fixed phrase followed by 16 random bytes, so deflate shrinks it without reducing it to
        // almost nothing.
        QByteArray b;
        QRandomGenerator gen(7);
        while (b.size() < n) {
            b += QByteArray::number(b.size()) + " lorem ipsum dolor sit amet\n";
            for (int i = 0; i < 16; ++i)
                b += char(gen.bounded(256));
        }
        // The last piece may overshoot, so the result is cut to exactly n bytes.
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
    // Runs a peer program; returns its exit code and fills its output.
    static int peer(const QString &program, const QStringList &args, QByteArray *out = nullptr)
    {
        // -2 means the program is not found on PATH and lets callers skip. -1 means it did not
        // exit normally.
        if (QStandardPaths::findExecutable(program).isEmpty())
            return -2;
        QProcess p;
        // Merged channels put both stdout and stderr into the text QVERIFY2 prints on failure.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        p.waitForFinished(120000);
        if (out)
            *out = p.readAll();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    static int copy(const QString &src, const QString &dst, TCopyOptions options,
                    TEncryption *crypt = nullptr, const std::function<void(TWinCopyThread &)> &setup = {},
                    int bufSize = 65536)
    {
        // Removing the old target first keeps a stale file from passing for output of this copy.
        QFile::remove(dst);
        TWinCopyThread t(src, dst, crypt, options, true, bufSize);
        // The hook runs before Start, so handlers it installs see the whole copy.
        if (setup)
            setup(t);
        t.Start();
        t.WaitDone();
        return t.ErrorCode();
    }
    static void flipByte(const QString &p, qint64 offset)
    {
        QFile f(p);
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.seek(offset);
        char c = 0;
        f.getChar(&c);
        f.seek(offset);
        // XOR with a nonzero mask always changes the byte, so the damage is never a no-op.
        f.putChar(char(c ^ 0x55));
    }

private Q_SLOTS:
    void gzLayoutAndPeers_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("empty") << 0;
        QTest::newRow("small") << 1000;
        QTest::newRow("a few buffers, streamed") << 150000;
        QTest::newRow("several buffers, split over the cores") << 400000;
    }
    void gzLayoutAndPeers()
    {
        QFETCH(int, size);
        const QByteArray data = mixedData(size);
        const QString src = path(QStringLiteral("data.txt")), dst = path(QStringLiteral("data.txt.gz"));
        writeFile(src, data);
        TFileTimestamps ts;
        ts.Valid = true;
        ts.LastWriteTime = ts.LastAccessTime = UnixToFileTime(1700000000);
        // A fixed modification time lets the gzip MTIME field at offset 4 be compared exactly.
        QCOMPARE(SetFileTimestamps(src, ts, false, true, false), 0);

        QFile::remove(dst);
        TWinCopyThread t(src, dst, nullptr, {coCompress, coVerify, coTimeStamp}, true, 65536);
        t.Start();
        t.WaitDone();
        QCOMPARE(t.ErrorCode(), 0);
        const QByteArray gz = readFile(dst);
        const quint32 crc =
            quint32(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
        QCOMPARE(t.Crc(), crc);
        // gzip magic and method 8 (deflate), with flags FEXTRA|FNAME: an extra field and a stored
        // name follow, and there is no comment or header CRC.
        QCOMPARE(uchar(gz[0]), uchar(0x1F));
        QCOMPARE(uchar(gz[1]), uchar(0x8B));
        QCOMPARE(int(gz[2]), 8);
        QCOMPARE(int(gz[3]), 0x04 | 0x08);
        QCOMPARE(GetLE32(gz.constData() + 4), 1700000000u);
        QCOMPARE(int(gz[9]), 0);
        // XLEN 20 holds one subfield: two ID bytes, compared here as 1, a length of 16, then two
        // 64-bit values. The fixed part therefore ends at 12 + 20 = 32.
        QCOMPARE(GetLE16(gz.constData() + 10), quint16(20));
        QCOMPARE(GetLE16(gz.constData() + 12), quint16(1));
        QCOMPARE(GetLE16(gz.constData() + 14), quint16(16));
        const qint64 headerLen = 32 + 9; // fixed part, "data.txt" and its zero
        QCOMPARE(gz.mid(32, 9), QByteArray("data.txt\0", 9));
        // The first 64-bit value is the deflate stream length: the file minus the 41-byte header
        // and the 8-byte trailer. The second is the original size.
        QCOMPARE(qint64(GetLE64(gz.constData() + 16)), gz.size() - headerLen - 8);
        QCOMPARE(qint64(GetLE64(gz.constData() + 24)), qint64(size));
        // The trailer holds the CRC-32 and the length of the uncompressed data, as RFC 1952
        // requires.
        QCOMPARE(GetLE32(gz.constData() + gz.size() - 8), crc);
        QCOMPARE(GetLE32(gz.constData() + gz.size() - 4), quint32(size));
        if (size > 0)
            QCOMPARE(t.Ratio(), int(qRound64((gz.size() - headerLen - 8) * 1000.0 / size)));

        QByteArray out;
        // gzip -t must accept the file, and gzip -dc must then give back the exact input.
        const int rc = peer(QStringLiteral("gzip"), {QStringLiteral("-t"), dst}, &out);
        if (rc == -2)
            QSKIP("gzip is not installed");
        QVERIFY2(rc == 0, out.constData());
        QCOMPARE(peer(QStringLiteral("gzip"), {QStringLiteral("-dc"), dst}, &out), 0);
        QCOMPARE(out, data);
    }

    void zipLayoutAndPeers_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("deflate");
        QTest::newRow("empty") << 0 << true;
        QTest::newRow("stored") << 5000 << false;
        QTest::newRow("deflated in one go") << 20000 << true;
        QTest::newRow("deflated, streamed") << 150000 << true;
        QTest::newRow("deflated, split over the cores") << 300000 << true;
    }
    void zipLayoutAndPeers()
    {
        QFETCH(int, size);
        QFETCH(bool, deflate);
        const QByteArray data = mixedData(size);
        const QString src = path(QStringLiteral("z.txt")), dst = path(QStringLiteral("z.txt.zip"));
        writeFile(src, data);
        TCopyOptions o{coZipCompress, coVerify, coTimeStamp};
        if (deflate)
            o << coCompress;
        QCOMPARE(copy(src, dst, o), 0);
        const QByteArray z = readFile(dst);
        const quint32 crc =
            quint32(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
        // Empty input is expected stored, so deflate flags and method 8 apply only when there is
        // data.
        const bool deflated = deflate && size > 0;
        // Local header fields: version 20 at 4, flags at 6, method at 8, CRC at 14, compressed
        // size at 18, size at 22, name length 5 for z.txt and no extra field.
        QCOMPARE(GetLE32(z.constData()), kZipLocalSig);
        QCOMPARE(GetLE16(z.constData() + 4), quint16(20));
        QCOMPARE(GetLE16(z.constData() + 6), quint16(deflated ? 0x0082 : 0x0080));
        QCOMPARE(GetLE16(z.constData() + 8), quint16(deflated ? 8 : 0));
        QCOMPARE(GetLE32(z.constData() + 14), crc);
        QCOMPARE(GetLE32(z.constData() + 22), quint32(size));
        QCOMPARE(GetLE16(z.constData() + 26), quint16(5));
        QCOMPARE(GetLE16(z.constData() + 28), quint16(0));
        const qint64 csize = GetLE32(z.constData() + 18);
        // The central record starts right after the data, so no data descriptor lies between them.
        const qint64 cd = 30 + 5 + csize;
        QCOMPARE(GetLE32(z.constData() + cd), kZipCentralSig);
        QCOMPARE(GetLE32(z.constData() + cd + 16), crc);
        QCOMPARE(GetLE32(z.constData() + cd + 38), 0x20u);
        // A central record is 46 bytes plus the 5-byte name. The 22-byte end record that closes
        // the file holds the directory size 51 at offset 12 and its start at 16.
        const qint64 end = cd + 46 + 5;
        QCOMPARE(z.size(), end + 22);
        QCOMPARE(GetLE32(z.constData() + end), kZipEndSig);
        QCOMPARE(GetLE32(z.constData() + end + 12), 51u);
        QCOMPARE(qint64(GetLE32(z.constData() + end + 16)), cd);

        QByteArray out;
        // unzip and 7z each test the archive, then unzip -p extracts it to stdout for a
        // byte-for-byte compare.
        int rc = peer(QStringLiteral("unzip"), {QStringLiteral("-t"), dst}, &out);
        if (rc == -2)
            QSKIP("unzip is not installed");
        QVERIFY2(rc == 0, out.constData());
        rc = peer(QStringLiteral("7z"), {QStringLiteral("t"), dst}, &out);
        QVERIFY2(rc == 0 && out.contains("Everything is Ok"), out.constData());
        QCOMPARE(peer(QStringLiteral("unzip"), {QStringLiteral("-p"), dst}, &out), 0);
        QCOMPARE(out, data);
    }

    void entryNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("zipUtf8");
        QTest::addColumn<QByteArray>("zipBytes");
        QTest::addColumn<int>("gzOs");
        QTest::newRow("ascii") << QStringLiteral("plain.txt") << false << QByteArray("plain.txt") << 0;
        // Ä is 0x8E in code page 437, so this name is stored in that code page without the UTF-8
        // flag.
        QTest::newRow("umlaut in code page 437")
            << QStringLiteral("Ärger.txt") << false << QByteArray("\x8Erger.txt") << 0;
        // Names expected in UTF-8 set flag bit 0x0800. The last column fixes the gzip OS byte each
        // name's gz copy must carry.
        QTest::newRow("greek as utf-8")
            << QStringLiteral("αβγ.txt") << true << QStringLiteral("αβγ.txt").toUtf8() << 11;
        QTest::newRow("section sign as utf-8")
            << QStringLiteral("§1.txt") << true << QStringLiteral("§1.txt").toUtf8() << 0;
        QTest::newRow("a acute as utf-8")
            << QStringLiteral("á.txt") << true << QStringLiteral("á.txt").toUtf8() << 0;
    }
    void entryNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, zipUtf8);
        QFETCH(QByteArray, zipBytes);
        QFETCH(int, gzOs);
        const QString src = path(name);
        writeFile(src, "content");
        QCOMPARE(copy(src, src + QStringLiteral(".zip"), {coZipCompress, coCompress}), 0);
        const QByteArray z = readFile(src + QStringLiteral(".zip"));
        QCOMPARE(bool(GetLE16(z.constData() + 6) & 0x0800), zipUtf8);
        QCOMPARE(z.mid(30, GetLE16(z.constData() + 26)), zipBytes);
        // ZipNameFromBytes must turn the stored bytes back into the name for either flag value.
        QCOMPARE(ZipNameFromBytes(zipBytes, zipUtf8), name);
        QCOMPARE(copy(src, src + QStringLiteral(".gz"), {coCompress}), 0);
        QCOMPARE(int(readFile(src + QStringLiteral(".gz"))[9]), gzOs);
        QByteArray out;
        if (peer(QStringLiteral("unzip"), {QStringLiteral("-t"), src + QStringLiteral(".zip")}, &out) == -2)
            QSKIP("unzip is not installed");
    }

    void aesZipPassesSevenZip_data()
    {
        QTest::addColumn<int>("keyMode");
        QTest::addColumn<int>("size");
        for (int mode = 1; mode <= 3; ++mode) {
            QTest::addRow("AE-2, key mode %d", mode) << mode << 19;
            QTest::addRow("AE-1, key mode %d", mode) << mode << 200000;
        }
        QTest::newRow("AE-1, compressed in one go") << 3 << 30000;
        QTest::newRow("empty") << 3 << 0;
    }
    void aesZipPassesSevenZip()
    {
        QFETCH(int, keyMode);
        QFETCH(int, size);
        const QByteArray data = mixedData(size);
        const QString src = path(QStringLiteral("secret.txt")), dst = path(QStringLiteral("secret.zip"));
        writeFile(src, data);
        TEncryption crypt("PASSWORD", keyMode, 0x10000);
        QCOMPARE(copy(src, dst, {coZipCompress, coVerify}, &crypt), 0);
        const QByteArray z = readFile(dst);
        // Entries under 20 bytes are expected as AE-2, whose CRC fields are zero, and larger ones
        // as AE-1, which keeps the real CRC.
        const bool ae2 = size < 20;
        const quint32 crc =
            quint32(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
        // Version 51, flag bit 0x0001 for encryption and method 99 mark the AES entry. The real
        // method is kept in the extra field.
        QCOMPARE(GetLE16(z.constData() + 4), quint16(51));
        QCOMPARE(GetLE16(z.constData() + 6), quint16(0x0081));
        QCOMPARE(GetLE16(z.constData() + 8), quint16(99));
        QCOMPARE(GetLE32(z.constData() + 14), ae2 ? 0u : crc);
        QCOMPARE(GetLE16(z.constData() + 28), quint16(11));
        // The AES extra field follows the 10-byte name secret.txt. It holds the ID, data size 7,
        // the AE-1 or AE-2 version, the letters AE, the key mode, and the real method: 8, or 0 for
        // empty data.
        const char *aes = z.constData() + 30 + 10;
        QCOMPARE(GetLE16(aes), kAesExtraId);
        QCOMPARE(GetLE16(aes + 2), quint16(7));
        QCOMPARE(GetLE16(aes + 4), quint16(ae2 ? 2 : 1));
        QCOMPARE(QByteArray(aes + 6, 2), QByteArray("AE"));
        QCOMPARE(int(aes[8]), keyMode);
        QCOMPARE(GetLE16(aes + 9), quint16(size > 0 ? 8 : 0));
        // Local header, name, 11-byte extra field and compressed size together give the central
        // record's offset.
        const qint64 cd = 30 + 10 + 11 + GetLE32(z.constData() + 18);
        QCOMPARE(GetLE32(z.constData() + cd + 16), ae2 ? 0u : crc);

        QByteArray out;
        int rc = peer(QStringLiteral("7z"), {QStringLiteral("t"), QStringLiteral("-pPASSWORD"), dst}, &out);
        if (rc == -2)
            QSKIP("7z is not installed");
        QVERIFY2(rc == 0 && out.contains("Everything is Ok"), out.constData());
        // 7z must reject the archive when given a wrong password.
        rc = peer(QStringLiteral("7z"), {QStringLiteral("t"), QStringLiteral("-pWRONG"), dst}, &out);
        QVERIFY2(rc != 0, out.constData());
    }

    // Salts and keys are made ahead in the background; each file still gets its own salt.
    void manyFilesOneKeySetFreshSalts()
    {
        TEncryption crypt("PASSWORD", 3, 0x10000);
        QSet<QByteArray> salts;
        for (int i = 0; i < 6; ++i) {
            const QString src = path(QStringLiteral("many%1.txt").arg(i));
            const QString dst = src + QStringLiteral(".zip");
            writeFile(src, mixedData(3000 + i));
            QCOMPARE(copy(src, dst, {coZipCompress, coCompress}, &crypt), 0);
            const QByteArray z = readFile(dst);
            const int nameLen = GetLE16(z.constData() + 26);
            // The salt starts right after the 11-byte AES extra field and is 16 bytes for key mode
            // 3. Six distinct entries in the set show that no salt repeats.
            salts.insert(z.mid(30 + nameLen + 11, 16));
            QByteArray out;
            const int rc =
                peer(QStringLiteral("7z"), {QStringLiteral("t"), QStringLiteral("-pPASSWORD"), dst}, &out);
            if (rc == -2)
                QSKIP("7z is not installed");
            QVERIFY2(rc == 0 && out.contains("Everything is Ok"), out.constData());
        }
        QCOMPARE(salts.size(), 6);
    }

    void encryptedCopyHeader()
    {
        const QString src = path(QStringLiteral("plain.bin")), dst = path(QStringLiteral("plain.zke"));
        const QByteArray data = mixedData(100000);
        writeFile(src, data);
        TEncryption crypt("pw", 3, 0x8000);
        QCOMPARE(copy(src, dst, {coVerify, coTimeStamp}, &crypt), 0);
        const QByteArray z = readFile(dst);
        // The encrypted copy is a 10-byte header starting with this signature, then 16 salt bytes,
        // 2 check bytes, the data at its own size and a 10-byte trailer.
        QCOMPARE(z.left(4), QByteArray("ZKE\x5B"));
        QCOMPARE(GetLE16(z.constData() + 8), quint16(0x20));
        QCOMPARE(z.size(), 10 + 16 + 2 + data.size() + 10);
    }

    // Damage done between writing and verifying is found, with the format's own code.
    void verificationCatchesDamage_data()
    {
        QTest::addColumn<int>("kind"); // 0 plain, 1 gz, 2 zip, 3 encrypted copy, 4 AES zip
        QTest::addColumn<int>("code");
        QTest::newRow("plain") << 0 << 0x110C;
        QTest::newRow("gz") << 1 << 0x210C;
        QTest::newRow("zip") << 2 << 0x410C;
        QTest::newRow("encrypted copy") << 3 << 0x510C;
        QTest::newRow("AES zip") << 4 << 0x410C;
    }
    void verificationCatchesDamage()
    {
        QFETCH(int, kind);
        QFETCH(int, code);
        const QString src = path(QStringLiteral("v.bin")), dst = path(QStringLiteral("v.out"));
        writeFile(src, mixedData(200000));
        TEncryption crypt("pw", 2, 0x8000);
        TCopyOptions o{coVerify};
        // Kinds 2 and 4 both zip with deflate, and kind 4 adds the engine. An AES zip therefore
        // reports the zip code 0x410C, not an encrypt code.
        if (kind == 1)
            o << coCompress;
        if (kind == 2 || kind == 4)
            o << coZipCompress << coCompress;
        bool flipped = false;
        const int rc = copy(src, dst, o, kind >= 3 ? &crypt : nullptr, [&](TWinCopyThread &t) {
            t.SetOnProgress([&](TFileAction a, qint64 c, bool) {
                // A negative count reported with acVerify is where the hook strikes: it damages
                // the written output at offset 1000, and only once.
                if (a == acVerify && c < 0 && !flipped) {
                    flipByte(dst, 1000);
                    flipped = true;
                }
            });
        });
        // flipped proves the hook ran, so the expected code cannot come from a verification that
        // never saw the damage.
        QVERIFY(flipped);
        // The error-text test renders 0x210C as Verification failed (-> gzip), and the other rows
        // follow the same form per format.
        QCOMPARE(rc, code);
    }

    void cancelAndFullDisk()
    {
        const QString src = path(QStringLiteral("c.bin")), dst = path(QStringLiteral("c.gz"));
        writeFile(src, mixedData(1 << 20));
        const int rc = copy(src, dst, {coCompress}, nullptr, [](TWinCopyThread &t) {
            t.SetOnProgress([&t](TFileAction, qint64 c, bool) {
                // Cancelling on the first positive progress count must end the copy with 0x2080
                // and remove the partial .gz file.
                if (c > 0)
                    t.CancelThread();
            });
        });
        QCOMPARE(rc, 0x2080);
        QVERIFY(!QFile::exists(dst));

        if (geteuid() != 0)
            QSKIP("mounting a small file system needs root");
        QTemporaryDir mnt;
        // A 64 KiB tmpfs cannot hold 1 MiB of random noise, which deflate cannot shrink, so every
        // format runs out of space.
        if (mount("tmpfs", QFile::encodeName(mnt.path()).constData(), "tmpfs", 0, "size=64k") != 0)
            QSKIP("tmpfs cannot be mounted here");
        QByteArray noise(1 << 20, '\0');
        QRandomGenerator gen(3);
        for (char &c : noise)
            c = char(gen.bounded(256));
        writeFile(src, noise);
        TEncryption crypt("pw", 1, 0x8000);
        const struct {
            TCopyOptions options;
            TEncryption *crypt;
            int code;
        } cases[] = {{{coCompress}, nullptr, 0x2107},
                     {{coZipCompress}, nullptr, 0x4107},
                     {{coZipCompress}, &crypt, 0x4107},
                     {{}, &crypt, 0x5107}};
        for (const auto &c : cases) {
            const QString full = mnt.filePath(QStringLiteral("out"));
            // Each format reports its own code ending in 107, which the error-text test renders as
            // Low disk space, and must leave no partial file.
            QCOMPARE(copy(src, full, c.options, c.crypt), c.code);
            QVERIFY(!QFile::exists(full));
        }
        // MNT_DETACH detaches the mount even if something still holds it open.
        umount2(QFile::encodeName(mnt.path()).constData(), MNT_DETACH);
    }

    // The largest source without zip64 fields is 0xFF000000 bytes; one more byte switches.
    void zip64StoredEntry()
    {
        // A sparse source; the copy goes to memory when there is room, which keeps this quick.
        QString folder = m_dir.path();
        const QStorageInfo shm(QStringLiteral("/dev/shm"));
        // /dev/shm is used only when it has more than 0x120000000 bytes free, enough for the
        // multi-gigabyte output.
        if (shm.isValid() && shm.bytesAvailable() > 0x120000000LL)
            folder = QStringLiteral("/dev/shm");
        QTemporaryDir out(folder + QStringLiteral("/qv-zip64-XXXXXX"));
        const QString src = path(QStringLiteral("sparse.bin"));
        QFile f(src);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // resize creates a sparse file one byte over the limit, so the source takes almost no disk
        // space.
        QVERIFY(f.resize(0xFF000001LL));
        f.close();
        const QString dst = out.filePath(QStringLiteral("sparse.zip"));
        // No coCompress, so the entry is stored. The 1 MiB buffer keeps the number of passes low.
        QCOMPARE(copy(src, dst, {coZipCompress}, nullptr, {}, 0x100000), 0);
        QFile z(dst);
        QVERIFY(z.open(QIODevice::ReadOnly));
        const QByteArray head = z.read(30 + 10 + 20);
        // Version 45, with both 32-bit sizes set to 0xFFFFFFFF, sends readers to the zip64 field
        // after the 10-byte name. That field holds the ID, then the real size and the compressed
        // size at 44 and 52, 20 bytes in all.
        QCOMPARE(GetLE16(head.constData() + 4), quint16(45));
        QCOMPARE(GetLE32(head.constData() + 18), 0xFFFFFFFFu);
        QCOMPARE(GetLE32(head.constData() + 22), 0xFFFFFFFFu);
        QCOMPARE(GetLE16(head.constData() + 28), quint16(20));
        QCOMPARE(GetLE16(head.constData() + 40), kZip64ExtraId);
        QCOMPARE(GetLE64(head.constData() + 44), quint64(0xFF000001LL));
        QCOMPARE(GetLE64(head.constData() + 52), quint64(0xFF000001LL));
        z.close();
        // The size a later pass compares with comes from the zip64 field.
        TStoredCopyInfo info;
        // The stored size is read back through the zip64 field, so info.size must be the full
        // 0xFF000001.
        QVERIFY(ReadStoredCopyInfo(dst, 2, &info));
        QCOMPARE(info.size, 0xFF000001LL);
        QByteArray log;
        const int rc = peer(QStringLiteral("7z"), {QStringLiteral("t"), dst}, &log);
        // Both large files are removed before a possible skip, so they do not outlive the test.
        QFile::remove(dst);
        QFile::remove(src);
        if (rc == -2)
            QSKIP("7z is not installed");
        QVERIFY2(rc == 0 && log.contains("Everything is Ok"), log.constData());
    }
};

QTEST_GUILESS_MAIN(TestGzipZip)
#include "tst_gzipzip.moc"
