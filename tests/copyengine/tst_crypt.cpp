/*
 * Checks the encrypted stream form produced and read by TEncryption. Each test builds an engine
 * from a password, a key mode and a buffer size, then moves data between in-memory streams with
 * EncryptStreamEx or DecryptStreamEx. The tests pin the header and trailer sizes for each key mode
 * and how key mode 0 picks a mode. They also show that the buffer size does not change the output,
 * that bad input is refused, and how the cancel query and OnProgress fire per buffer.
 */
#include "copyengine/encryption.h"
#include "copyengine/memorystream.h"

#include <QtTest>

// The WinZip-AES stream form: sizes, key modes, round trips and wrong passwords.
class TestCrypt : public QObject {
    Q_OBJECT

    static QByteArray encrypt(TEncryption &e, const QByteArray &plain)
    {
        TMemoryStream in(plain), out;
        // A failed encryption yields an empty array, so any size check made after it fails instead
        // of reading partial output.
        if (e.EncryptStreamEx(&in, &out, false) != orOk)
            return QByteArray();
        return out.Data();
    }

private Q_SLOTS:
    void emptyStreamSize_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("salt");
        QTest::newRow("AES-128") << 1 << 8;
        QTest::newRow("AES-192") << 2 << 12;
        QTest::newRow("AES-256") << 3 << 16;
    }
    void emptyStreamSize()
    {
        QFETCH(int, mode);
        QFETCH(int, salt);
        TEncryption e("password", mode, 4096);
        // The header is the salt plus two check bytes, and the trailer is ten bytes, so an empty
        // stream is salt + 12: 16 + 12 = 28 for key mode 3.
        QCOMPARE(e.GetHeaderSize(), salt + 2);
        QCOMPARE(e.GetTrailerSize(), 10);
        QCOMPARE(encrypt(e, QByteArray()).size(), 12 + salt);
    }

    void keyModeFromPasswordLength_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("mode");
        QTest::newRow("10 bytes") << 10 << 1;
        QTest::newRow("40 bytes") << 40 << 2;
        QTest::newRow("50 bytes") << 50 << 3;
    }
    void keyModeFromPasswordLength()
    {
        QFETCH(int, length);
        QFETCH(int, mode);
        // Mode 0 lets the password length choose the mode: 10 bytes give mode 1, 40 give mode 2
        // and 50 give mode 3. A mode given explicitly is kept and reported as fixed.
        TEncryption e(QByteArray(length, 'p'), 0, 4096);
        QCOMPARE(e.KeyMode(), mode);
        QVERIFY(!e.FixedKey());
        TEncryption fixed("p", 2, 4096);
        QVERIFY(fixed.FixedKey());
        QCOMPARE(fixed.KeyMode(), 2);
    }

    void roundTripWithOtherBufferSize()
    {
        QByteArray plain;
        for (int i = 0; i < 100000; ++i)
            plain += char(i * 7 + i / 13);
        TEncryption enc("secret", 3, 4096);
        const QByteArray cipher = encrypt(enc, plain);
        // 16 salt bytes, 2 check bytes, the data and 10 trailer bytes: the ciphertext body is
        // exactly as long as the plaintext.
        QCOMPARE(cipher.size(), 18 + plain.size() + 10);
        QVERIFY(cipher.mid(18, 64) != plain.left(64));
        // Decrypting with 1000-byte buffers what was written with 4096-byte buffers shows that the
        // stream does not depend on block size.
        TEncryption dec("secret", 3, 1000);
        TMemoryStream in(cipher), out;
        QCOMPARE(dec.DecryptStreamEx(&in, &out, cipher.size(), false), orOk);
        QCOMPARE(out.Data(), plain);
        // Salts are fresh for every stream.
        QVERIFY(encrypt(enc, plain).left(16) != cipher.left(16));
    }

    void wrongPasswordAndDamageFail()
    {
        const QByteArray plain(5000, 'x');
        TEncryption enc("right", 1, 4096);
        QByteArray cipher = encrypt(enc, plain);
        TEncryption wrong("wrong", 1, 4096);
        TMemoryStream in(cipher);
        // A null output still runs the password check, which must fail instead of producing bytes.
        QCOMPARE(wrong.DecryptStreamEx(&in, nullptr, cipher.size(), false), orError);
        // Byte 100 lies past the 10-byte header of key mode 1 and inside the data, so only the
        // trailer check can catch it.
        cipher[100] = char(cipher[100] ^ 1);
        TEncryption right("right", 1, 4096);
        TMemoryStream damaged(cipher);
        QCOMPARE(right.DecryptStreamEx(&damaged, nullptr, cipher.size(), false), orError);
    }

    void cancelQueryStopsEncryption()
    {
        TEncryption enc("pw", 1, 1024);
        TMemoryStream in(QByteArray(10000, 'a')), out;
        int blocks = 0;
        // The query runs once per buffer, and returning true on its second call stops the copy at
        // once with orUserBreak. A full run would take ten 1024-byte buffers.
        QCOMPARE(enc.EncryptStreamEx(&in, &out, false, [&] { return ++blocks == 2; }), orUserBreak);
        QCOMPARE(blocks, 2);
    }

    void progressCountsBytes()
    {
        TEncryption enc("pw", 1, 1024);
        QList<qint64> counts;
        enc.OnProgress = [&](TFileAction a, qint64 c, bool) {
            QCOMPARE(a, acEncrypt);
            counts << c;
        };
        encrypt(enc, QByteArray(2500, 'a'));
        // Counts are cumulative: 2500 bytes in 1024-byte buffers report 1024, then 2048, then the
        // short last buffer's total of 2500.
        QCOMPARE(counts, (QList<qint64>{1024, 2048, 2500}));
    }
};

QTEST_GUILESS_MAIN(TestCrypt)
#include "tst_crypt.moc"
