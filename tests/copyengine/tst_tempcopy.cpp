/*
 * Runs TWinCopyThread with coTempName and checks what the destination folder holds. While progress
 * is reported during a successful copy, the final name must not appear and a temporary name (as
 * IsTempCopyName judges it) must show up at least once. Afterwards only the final name may remain,
 * with the source's time and read-only mode. Failures are made through the progress callback
 * (cancelling while writing or verifying, or altering the temporary file before verification) or
 * come from a full tmpfs; they must leave the folder empty and report a fixed error code. An
 * existing destination is kept unless coOverwrite is set, and a name created by someone else
 * during the copy is left alone.
 */
#include "copyengine/encryption.h"
#include "copyengine/fileprops.h"
#include "copyengine/tempname.h"
#include "copyengine/wincopythread.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

// New copies written under a temporary name: the final name appears only for a complete,
// verified copy, and nothing is left behind when a copy fails.
class TestTempCopy : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    TEncryption m_crypt{"pw", 1, 0x8000};

    // Seed 5 fixes the bytes. Two of every three are letters a to f, and each third (i % 3 == 0)
    // is any byte, so the data compresses only partly.
    static QByteArray someData(int n)
    {
        QByteArray b(n, '\0');
        QRandomGenerator gen(5);
        for (int i = 0; i < n; ++i)
            b[i] = i % 3 ? char('a' + gen.bounded(6)) : char(gen.bounded(256));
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
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Names in a folder, hidden ones included.
    static QStringList names(const QString &folder)
    {
        // Sorted by name so that the result can be compared with a literal QStringList.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    static QStringList tempNames(const QString &folder)
    {
        QStringList out;
        for (const QString &n : names(folder))
            if (IsTempCopyName(n))
                out << n;
        return out;
    }
    static TCopyOptions optionsFor(const QString &format)
    {
        // Every format writes under a temporary name and copies time and attributes. Zip needs
        // coCompress beside coZipCompress, and any other text, such as "plain", adds nothing.
        TCopyOptions o{coTempName, coTimeStamp, coAttributes};
        if (format == QLatin1String("gz"))
            o << coCompress;
        if (format == QLatin1String("zip"))
            o << coZipCompress << coCompress;
        return o;
    }

private Q_SLOTS:
    void completeCopyGetsItsNameLast_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("encrypt");
        QTest::addColumn<bool>("verify");
        // Twelve rows, one for every mix of the three formats, encryption and verification, tagged
        // like "gz, encrypted, verified".
        for (const char *format : {"plain", "gz", "zip"})
            for (bool encrypt : {false, true})
                for (bool verify : {false, true})
                    QTest::addRow("%s%s%s", format, encrypt ? ", encrypted" : "", verify ? ", verified" : "")
                        << QString::fromLatin1(format) << encrypt << verify;
    }
    void completeCopyGetsItsNameLast()
    {
        QFETCH(QString, format);
        QFETCH(bool, encrypt);
        QFETCH(bool, verify);
        QTemporaryDir out;
        const QString src = m_dir.filePath(QStringLiteral("source.dat"));
        const QByteArray data = someData(300000);
        writeFile(src, data);
        TFileTimestamps ts;
        ts.Valid = true;
        ts.LastWriteTime = ts.LastAccessTime = UnixToFileTime(1650000000);
        QCOMPARE(SetFileTimestamps(src, ts, false, true, false), 0);
        // A read-only source: with coAttributes the copy must end up read-only too, as the last
        // check requires.
        QVERIFY(::chmod(QFile::encodeName(src).constData(), 0444) == 0);

        const QString dst = out.filePath(QStringLiteral("copy.out"));
        TCopyOptions o = optionsFor(format);
        if (verify)
            o << coVerify;
        TWinCopyThread t(src, dst, encrypt ? &m_crypt : nullptr, o, true, 65536);
        QStringList seenWhileWriting;
        bool finalSeenEarly = false;
        // Called during the copy. It records which temporary names exist at that moment and
        // whether the final name has already appeared.
        t.SetOnProgress([&](TFileAction, qint64, bool) {
            seenWhileWriting << tempNames(out.path());
            finalSeenEarly = finalSeenEarly || QFileInfo::exists(dst);
        });
        t.RunHere();
        ::chmod(QFile::encodeName(src).constData(), 0644);
        QCOMPARE(t.ErrorCode(), 0);
        QVERIFY(!finalSeenEarly);
        // At least one progress call must have seen a temporary name, so the copy really went
        // through one.
        QVERIFY(!seenWhileWriting.isEmpty());
        // Only the final name remains, with no temporary file left beside it.
        QCOMPARE(names(out.path()), QStringList{QStringLiteral("copy.out")});
        // Only an unencrypted plain copy holds the source bytes as they are; the other formats
        // store transformed bytes.
        if (format == QLatin1String("plain") && !encrypt)
            QCOMPARE(readFile(dst), data);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(dst).constData(), &st), 0);
        QCOMPARE(qint64(st.st_mtim.tv_sec), qint64(1650000000));
        QCOMPARE(st.st_mode & 0222, 0u); // read-only like its source
    }

    // Failures at every stage: no final name and no temporary.
    void failedCopyLeavesNothing_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("code");
        for (const char *format : {"plain", "gz", "zip"}) {
            // The expected code combines a per-format value, picked by the format's first letter,
            // with one value per failure. For example, a zip copy damaged before verification
            // expects 0x4000 | 0x10C = 0x410C.
            const int action = format[0] == 'p' ? 0x1000 : format[0] == 'g' ? 0x2000 : 0x4000;
            QTest::addRow("%s, cancelled while writing", format)
                << QString::fromLatin1(format) << QStringLiteral("cancel") << (action | 0x80);
            QTest::addRow("%s, cancelled while verifying", format)
                << QString::fromLatin1(format) << QStringLiteral("cancel verify") << (action | 0x80);
            QTest::addRow("%s, damaged before verification", format)
                << QString::fromLatin1(format) << QStringLiteral("damage") << (action | 0x10C);
        }
    }
    void failedCopyLeavesNothing()
    {
        QFETCH(QString, format);
        QFETCH(QString, failure);
        QFETCH(int, code);
        QTemporaryDir out;
        const QString src = m_dir.filePath(QStringLiteral("fail.dat"));
        // 1 MiB with a 65536-byte buffer gives many progress calls, so each failure has a point at
        // which to strike.
        writeFile(src, someData(1 << 20));
        const QString dst = out.filePath(QStringLiteral("fail.out"));
        TWinCopyThread t(src, dst, nullptr, optionsFor(format) << coVerify, true, 65536);
        bool done = false;
        t.SetOnProgress([&](TFileAction a, qint64 c, bool) {
            // done keeps the callback from acting twice, since one cancel or one change is the
            // whole test.
            if (done)
                return;
            // Both acVerify and acUnCompress count as the verifying stage; every other action
            // counts as writing.
            const bool verifying = a == acVerify || a == acUnCompress;
            if (failure == QLatin1String("cancel") && !verifying && c > 0) {
                t.CancelThread();
                done = true;
            } else if (failure == QLatin1String("cancel verify") && verifying && c > 0) {
                t.CancelThread();
                done = true;
            } else if (failure == QLatin1String("damage") && verifying && c < 0) {
                // The written copy changes under the verification's feet.
                const QStringList temps = tempNames(out.path());
                QCOMPARE(temps.size(), 1);
                QFile f(out.filePath(temps.first()));
                QVERIFY(f.open(QIODevice::ReadWrite));
                // Reads the middle byte and writes it back XORed with 0x5A. The second seek is
                // needed because getChar moved the position one byte on.
                f.seek(f.size() / 2);
                char ch = 0;
                f.getChar(&ch);
                f.seek(f.size() / 2);
                f.putChar(char(ch ^ 0x5A));
                done = true;
            }
        });
        t.RunHere();
        // Proves that the failure was actually injected; otherwise the row would test nothing.
        QVERIFY(done);
        QCOMPARE(t.ErrorCode(), code);
        QCOMPARE(names(out.path()), QStringList());
    }

    void fullDiskLeavesNothing()
    {
        if (geteuid() != 0)
            QSKIP("mounting a small file system needs root");
        QTemporaryDir mnt;
        // A 64 KiB tmpfs is far smaller than the 1 MiB source, and random bytes barely compress,
        // so the gz and zip copies overflow it as well.
        if (mount("tmpfs", QFile::encodeName(mnt.path()).constData(), "tmpfs", 0, "size=64k") != 0)
            QSKIP("tmpfs cannot be mounted here");
        const QString src = m_dir.filePath(QStringLiteral("big.dat"));
        QByteArray noise(1 << 20, '\0');
        QRandomGenerator gen(9);
        for (char &c : noise)
            c = char(gen.bounded(256));
        writeFile(src, noise);
        // One mount serves all three formats. The empty-folder check after each one shows that the
        // previous failure cleaned up before the next copy starts.
        for (const char *format : {"plain", "gz", "zip"}) {
            const QString dst = mnt.filePath(QStringLiteral("out"));
            TWinCopyThread t(src, dst, nullptr, optionsFor(QString::fromLatin1(format)), true, 65536);
            t.RunHere();
            // Masking with 0xFFF drops the per-format part of the code, so all three formats must
            // report the same 0x107.
            QCOMPARE(t.ErrorCode() & 0xFFF, 0x107);
            QCOMPARE(names(mnt.path()), QStringList());
        }
        // MNT_DETACH unmounts lazily, so the mount is removed even if something still holds it.
        umount2(QFile::encodeName(mnt.path()).constData(), MNT_DETACH);
    }

    void existingDestination_data()
    {
        QTest::addColumn<bool>("overwrite");
        QTest::newRow("kept without overwrite") << false;
        QTest::newRow("replaced with overwrite") << true;
    }
    void existingDestination()
    {
        QFETCH(bool, overwrite);
        QTemporaryDir out;
        const QString src = m_dir.filePath(QStringLiteral("new.dat")),
                      dst = out.filePath(QStringLiteral("there"));
        writeFile(src, "new content");
        writeFile(dst, "old");
        TCopyOptions o{coTempName};
        if (overwrite)
            o << coOverwrite;
        // coTempName without coOverwrite must refuse an existing destination (error 0x1101) and
        // keep its old content. In both rows no temporary file may be left.
        TWinCopyThread t(src, dst, nullptr, o, true, 0);
        t.RunHere();
        QCOMPARE(t.ErrorCode(), overwrite ? 0 : 0x1101);
        QCOMPARE(readFile(dst), overwrite ? QByteArray("new content") : QByteArray("old"));
        QCOMPARE(names(out.path()), QStringList{QStringLiteral("there")});
    }

    // A name taken by someone else while the copy ran is not overwritten.
    void nameTakenMeanwhileIsKept()
    {
        QTemporaryDir out;
        const QString src = m_dir.filePath(QStringLiteral("race.dat")),
                      dst = out.filePath(QStringLiteral("race"));
        writeFile(src, someData(200000));
        // A 4096-byte buffer over 200000 bytes gives many progress calls between the first write
        // and the end.
        TWinCopyThread t(src, dst, nullptr, {coTempName}, true, 4096);
        bool written = false;
        t.SetOnProgress([&](TFileAction, qint64 c, bool) {
            // On the first call with a positive count, another writer creates the final name while
            // the copy is still running.
            if (c > 0 && !written) {
                writeFile(dst, "someone else");
                written = true;
            }
        });
        t.RunHere();
        // The copy fails with 0x1114 instead of replacing that file, and its temporary file is
        // gone too.
        QCOMPARE(t.ErrorCode(), 0x1114);
        QCOMPARE(readFile(dst), QByteArray("someone else"));
        QCOMPARE(names(out.path()), QStringList{QStringLiteral("race")});
    }
};

QTEST_GUILESS_MAIN(TestTempCopy)
#include "tst_tempcopy.moc"
