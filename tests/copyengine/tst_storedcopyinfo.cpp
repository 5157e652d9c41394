/*
 * Checks ReadStoredCopyInfo against copies made by TWinCopyThread. Each data row writes a source
 * with a known size and modification time, copies it as plain, gz or zip, with or without
 * encryption, and expects that size and time back from the copy. The same reader must refuse the
 * other form, a copy cut short and a set of hand-made broken files, and then leave the size at -1.
 * copy() removes any earlier destination, runs the thread and returns its error code, which the
 * rows expect to be 0.
 */
#include "copyengine/encryption.h"
#include "copyengine/fileprops.h"
#include "copyengine/storedcopyinfo.h"
#include "copyengine/wincopythread.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

// What a finished copy says about its original, read from its header alone.
class TestStoredCopyInfo : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    TEncryption m_crypt{"secret", 1, 0x8000};

    QString path(const QString &name) const { return m_dir.filePath(name); }

    static void writeFile(const QString &p, const QByteArray &data)
    {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(data), data.size());
    }
    // Seed 11 gives the same text on every run, and the repeated words make it compressible.
    // truncate cuts it to exactly n bytes, so n = 0 yields an empty file.
    static QByteArray someData(int n)
    {
        QByteArray b;
        QRandomGenerator gen(11);
        while (b.size() < n)
            b += QByteArray::number(gen.bounded(1000)) + " words that compress\n";
        b.truncate(n);
        return b;
    }
    static void setTime(const QString &p, qint64 seconds)
    {
        TFileTimestamps ts;
        ts.Valid = true;
        ts.LastWriteTime = ts.LastAccessTime = UnixToFileTime(seconds);
        QCOMPARE(SetFileTimestamps(p, ts, false, true, false), 0);
    }
    int copy(const QString &src, const QString &dst, TCopyOptions options, bool encrypt, int bufSize = 65536)
    {
        // Removed first so that a file left by the previous row cannot stand in for this row's
        // copy.
        QFile::remove(dst);
        TWinCopyThread t(src, dst, encrypt ? &m_crypt : nullptr, options, true, bufSize);
        t.RunHere();
        return t.ErrorCode();
    }

private Q_SLOTS:
    void copiesTellSizeAndTime_data()
    {
        QTest::addColumn<int>("compress");
        QTest::addColumn<bool>("deflate");
        QTest::addColumn<bool>("encrypt");
        QTest::addColumn<int>("size");
        QTest::newRow("plain") << 0 << false << false << 5000;
        QTest::newRow("gz") << 1 << true << false << 5000;
        QTest::newRow("gz, empty") << 1 << true << false << 0;
        QTest::newRow("gz, several buffers") << 1 << true << false << 400000;
        QTest::newRow("gz+AES") << 1 << true << true << 5000;
        QTest::newRow("zip") << 2 << true << false << 5000;
        QTest::newRow("zip, stored") << 2 << false << false << 5000;
        QTest::newRow("zip, empty") << 2 << true << false << 0;
        QTest::newRow("zip+AES") << 2 << true << true << 5000;
        QTest::newRow("zip+AES, tiny") << 2 << true << true << 10;
    }
    void copiesTellSizeAndTime()
    {
        QFETCH(int, compress);
        QFETCH(bool, deflate);
        QFETCH(bool, encrypt);
        QFETCH(int, size);
        const QString src = path(QStringLiteral("source.txt"));
        writeFile(src, someData(size));
        // An odd second: zip headers keep even seconds only.
        const qint64 mtime = 1700000001;
        setTime(src, mtime);
        TCopyOptions o{coTimeStamp};
        // compress picks the form and deflate the packing. Row "zip, stored" (2, false) gets
        // coZipCompress alone, while "zip" (2, true) also gets coCompress; gz rows get coCompress
        // through compress == 1.
        if (compress == 1 || deflate)
            o << coCompress;
        if (compress == 2)
            o << coZipCompress;
        const QString dst = path(QStringLiteral("copy"));
        QCOMPARE(copy(src, dst, o, encrypt), 0);

        TStoredCopyInfo info;
        // The second argument is the form the copy is expected to have, as in the compress column:
        // 0 plain, 1 gz, 2 zip.
        QVERIFY(ReadStoredCopyInfo(dst, compress, &info));
        QCOMPARE(info.size, qint64(size));
        // A two-second window covers the zip rounding of the odd second; plain and gz must return
        // it exactly.
        QVERIFY2(qAbs(info.modTime - mtime) <= 2, qPrintable(QString::number(info.modTime)));
        if (compress != 2)
            QCOMPARE(info.modTime, mtime);

        // The wrong form, or a copy cut short, says nothing.
        if (compress != 0) {
            TStoredCopyInfo other;
            // 3 - compress swaps the forms, asking for zip from a gz copy and for gz from a zip
            // copy.
            QVERIFY(!ReadStoredCopyInfo(dst, 3 - compress, &other));
            QFile f(dst);
            // Removes the copy's last 9 bytes, so only the start of the file is unchanged.
            QVERIFY(f.resize(f.size() - 9));
            QVERIFY(!ReadStoredCopyInfo(dst, compress, &other));
            // A failed read leaves size at -1, the value a caller can test.
            QCOMPARE(other.size, qint64(-1));
        }
    }

    void brokenFilesSayNothing_data()
    {
        // Each row is a file that neither gz nor zip reading may accept.
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("garbage") << QByteArray("this is not a copy at all, just some text");
        QTest::newRow("gz header only") << QByteArray("\x1f\x8b\x08\x04\0\0\0\0\0\0", 10);
        // Sizes still zero: the writer never finished.
        QTest::newRow("gz, sizes not patched") << QByteArray(
            "\x1f\x8b\x08\x04\x01\0\0\0\0\0\x14\0\x01\0\x10\0" + QByteArray(16, '\0') + QByteArray(40, 'x'));
        QTest::newRow("zip local header cut") << QByteArray("PK\x03\x04\x14\0\x80\0\x08\0", 10);
        QTest::newRow("zip, sizes not patched")
            << QByteArray("PK\x03\x04\x14\0\x82\0\x08\0\x21\x43\x65\x57" + QByteArray(12, '\0') +
                          QByteArray("\x01\0\0\0x", 5) + QByteArray(200, 'y'));
    }
    void brokenFilesSayNothing()
    {
        QFETCH(QByteArray, bytes);
        const QString p = path(QStringLiteral("broken"));
        writeFile(p, bytes);
        TStoredCopyInfo info;
        // Both forms are tried on every row, and info.size must still be -1 after the two
        // refusals.
        QVERIFY(!ReadStoredCopyInfo(p, 1, &info));
        QVERIFY(!ReadStoredCopyInfo(p, 2, &info));
        QCOMPARE(info.size, qint64(-1));
        // A path that does not exist fails even for the plain form.
        QVERIFY(!ReadStoredCopyInfo(path(QStringLiteral("missing")), 0, &info));
    }
};

QTEST_GUILESS_MAIN(TestStoredCopyInfo)
#include "tst_storedcopyinfo.moc"
