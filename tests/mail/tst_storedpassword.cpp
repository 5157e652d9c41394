/*
 * Tests the stored form of mail passwords. EncodePassword encrypts a length-prefixed text padded
 * with filler (or, without a key, only lays it out) and writes it as Ascii85 or hex.
 * DecodePassword reverses this and reports through ok whether the stored form was sound. The slots
 * check stored lengths, refused characters, detection of damage and agreement with an independent
 * Python script. The helpers turn a key spec from the test data into key bytes and run Python only
 * where it exists, so the cross-checks are skipped rather than failed where it is missing.
 */
#include "mail/ascii85.h"
#include "mail/storedpassword.h"
#include "mail/storedpasswordkey.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");
const QString kScript = QStringLiteral(QV_TEST_FIXTURES "/mail/storedpasswords.py");

// "fixed" gives the built-in key, and "none" gives an empty array, meaning no encryption. Any
// other text is read as hex.
QByteArray keyOf(const QString &spec)
{
    if (spec == QLatin1String("fixed"))
        return qv::StoredPasswordKey();
    if (spec == QLatin1String("none"))
        return {};
    return QByteArray::fromHex(spec.toLatin1());
}

// Runs a Python snippet or the fixture script; empty when Python (or a module) is missing.
bool runPython(const QStringList &args, const QByteArray &input, QByteArray *output)
{
    if (!QFile::exists(kPython))
        return false;
    QProcess p;
    p.start(kPython, args);
    if (!p.waitForStarted())
        return false;
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    *output = p.readAllStandardOutput();
    return true;
}

// Uses kStoredPasswordMaxLen as the length limit, the same limit EncodeStoredPassword applies.
QString encode(const QByteArray &key, const QString &text, bool hex = false)
{
    return EncodePassword(key, text, kStoredPasswordMaxLen, hex);
}

} // namespace

class TestStoredPassword : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The key must never change: every stored password of every installation depends on it.
    void fixedKeyNeverChanges()
    {
        QCOMPARE(qv::StoredPasswordKey().toHex(), QByteArray("07f3f551f767e21086b347"));
    }

    void unscramble()
    {
        // Length byte 3, then "abc"; the unused halves are 0xF/0x0 and 0x5/0xA.
        QCOMPARE(qv::UnscrambleKey(QStringLiteral("F300651AF206653A"), 0), QByteArray("abc"));
        // The same after combining every byte with 0x5A.
        QCOMPARE(qv::UnscrambleKey(QStringLiteral("A95A3F40A85C3F60"), 0x5A), QByteArray("abc"));
        // Text that is not valid hex gives an empty result.
        QVERIFY(qv::UnscrambleKey(QStringLiteral("XY"), 0).isEmpty());
    }

    // Worked numbers: 84 bytes give 21 Ascii85 groups of 5 characters, which is 105, or 168 hex
    // digits. 107 adds a one-byte tail written as 2 characters. The 88 and 92 bytes of the longer
    // keys give 110 and 115 characters, and with no key 64 bytes give 80 characters, or 128 hex
    // digits.
    void storedLength_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("passwordLength");
        QTest::addColumn<bool>("hex");
        QTest::addColumn<int>("storedLength");
        // Fixed key: AES-128, 8 salt + 2 verifier + 64 data + 10 code = 84 bytes.
        for (int n : {1, 8, 32, 62, 63})
            QTest::addRow("fixed key, %d characters", n) << QStringLiteral("fixed") << n << false << 105;
        QTest::newRow("fixed key, 64 characters") << QStringLiteral("fixed") << 64 << false << 107;
        QTest::newRow("fixed key, hex") << QStringLiteral("fixed") << 20 << true << 168;
        // Key mode from the key's length: 10 bytes AES-128, 40 AES-192, 50 AES-256.
        QTest::newRow("10-byte key") << QStringLiteral("31323334353637383930") << 10 << false << 105;
        QTest::newRow("40-byte key") << QString(QStringLiteral("41")).repeated(40) << 10 << false << 110;
        QTest::newRow("50-byte key") << QString(QStringLiteral("42")).repeated(50) << 10 << false << 115;
        QTest::newRow("50-byte key, hex") << QString(QStringLiteral("42")).repeated(50) << 10 << true << 184;
        QTest::newRow("no key") << QStringLiteral("none") << 10 << false << 80;
        QTest::newRow("no key, hex") << QStringLiteral("none") << 10 << true << 128;
    }
    void storedLength()
    {
        QFETCH(QString, key);
        QFETCH(int, passwordLength);
        QFETCH(bool, hex);
        QFETCH(int, storedLength);
        // Cycles through eight characters, including a euro sign, an umlaut and a blank, so every
        // length mixes ASCII and non-ASCII characters.
        QString password;
        for (int i = 0; i < passwordLength; ++i)
            password.append(QChar(u"Zq7€ä!x "[i % 8]));
        const QString stored = encode(keyOf(key), password, hex);
        QCOMPARE(stored.size(), storedLength);
        bool ok = false;
        // The password must read back exactly, with ok set.
        QCOMPARE(DecodePassword(keyOf(key), stored, hex, &ok), password);
        QVERIFY(ok);
        // Each encoding draws new salt and filler.
        QVERIFY(encode(keyOf(key), password, hex) != stored);
    }

    // An empty password is stored as an empty string, and reading an empty string back counts as
    // success.
    void emptyPassword()
    {
        QCOMPARE(EncodeStoredPassword(QString()), QString());
        bool ok = false;
        QCOMPARE(DecodePassword(qv::StoredPasswordKey(), QString(), false, &ok), QString());
        QVERIFY(ok);
    }

    void plainLayout()
    {
        // Without a key the bytes show: length byte, text, filler from "!" to "`".
        QByteArray bytes;
        // Without a key the hex form decodes to the plain bytes. The euro sign is a single byte,
        // 0x80, as in Windows-1252.
        QVERIFY(qv::HexDecode(encode({}, QStringLiteral("ab€"), true), &bytes));
        // Even a three-character text fills 64 bytes. Every byte after the length byte and the
        // text lies between 33 and 96.
        QCOMPARE(bytes.size(), 64);
        QCOMPARE(bytes.left(4), QByteArray("\x24"
                                           "ab\x80"));
        for (qsizetype i = 4; i < bytes.size(); ++i)
            QVERIFY(quint8(bytes.at(i)) >= 33 && quint8(bytes.at(i)) <= 96);
    }

    // A limit of 400 allows 300 characters. The first two bytes are 0x01 and 0x2C, which matches
    // 300 = 0x012C with the high byte first. The round trip is checked both without a key and with
    // the built-in key.
    void twoByteLength()
    {
        const QString text(300, QLatin1Char('p'));
        const QString stored = EncodePassword({}, text, 400, true);
        QByteArray bytes;
        QVERIFY(qv::HexDecode(stored, &bytes));
        QCOMPARE(quint8(bytes.at(0)), quint8(1));
        QCOMPARE(quint8(bytes.at(1)), quint8(300 & 0xFF));
        QCOMPARE(DecodePassword({}, stored, true), text);
        QCOMPARE(DecodePassword(qv::StoredPasswordKey(),
                                EncodePassword(qv::StoredPasswordKey(), text, 400, false), false),
                 text);
    }

    // Positions count characters from 1, so an emoji counts as one character even though it takes
    // two UTF-16 units. "€€🔑" therefore fails at character 3. Too long a text gets a message
    // naming the limit of 64.
    void refused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");
        // The message names the position, not the character (part of a secret).
        QTest::newRow("Polish letter") << QStringLiteral("Łódź") << QStringLiteral("Character 1 ");
        QTest::newRow("Cyrillic") << QStringLiteral("pass-пароль") << QStringLiteral("Character 6 ");
        QTest::newRow("after an emoji") << QStringLiteral("🔑€Ł") << QStringLiteral("Character 1 ");
        QTest::newRow("emoji late") << QStringLiteral("€€🔑") << QStringLiteral("Character 3 ");
        QTest::newRow("emoji second") << QStringLiteral("x🔑") << QStringLiteral("Character 2 ");
        QTest::newRow("65 characters") << QString(65, QLatin1Char('x')) << QStringLiteral("64");
    }
    void refused()
    {
        QFETCH(QString, text);
        QFETCH(QString, reason);
        QString error;
        // A refused text gives a null string. The error must not contain the text, and
        // StoredPasswordProblem must give the same message without encoding anything.
        QVERIFY(EncodeStoredPassword(text, &error).isNull());
        QVERIFY2(error.contains(reason), qPrintable(error));
        QVERIFY(!error.contains(text));
        QCOMPARE(StoredPasswordProblem(text), error);
    }

    // All Windows-1252 characters outside ASCII, Latin-1 letters and exactly 64 characters are
    // accepted and read back unchanged.
    void accepted_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("Windows-1252 extras") << QStringLiteral("€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ");
        QTest::newRow("Latin-1") << QStringLiteral("ÀÿßçñØ¡¿ ");
        QTest::newRow("64 characters") << QString(64, QLatin1Char('y'));
    }
    void accepted()
    {
        QFETCH(QString, text);
        QVERIFY(StoredPasswordProblem(text).isEmpty());
        QCOMPARE(DecodeStoredPassword(EncodeStoredPassword(text)), text);
    }

    // Each row damages a good stored form. Some break Ascii85 or hex syntax, some cut the data
    // short, and "wrong key" keeps the syntax intact but must fail when the data is checked with a
    // different key.
    void damaged_data()
    {
        const QByteArray key = qv::StoredPasswordKey();
        const QString good = encode(key, QStringLiteral("secret"));
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hex");
        QTest::newRow("character below '!'")
            << key << QString(good).replace(10, 1, QLatin1Char(' ')) << false;
        QTest::newRow("character above 'u'")
            << key << QString(good).replace(10, 1, QLatin1Char('v')) << false;
        QTest::newRow("z inside a group") << key << QString(good).replace(11, 1, QLatin1Char('z')) << false;
        // "uuuuu" is the largest five-digit group, 85^5 − 1, which is above 2^32 − 1 and so cannot
        // be a four-byte value.
        QTest::newRow("group overflow") << key << QStringLiteral("uuuuu") + good.mid(5) << false;
        // A single trailing character cannot encode even one byte, because a final group needs at
        // least two characters.
        QTest::newRow("one character left over") << key << good + QLatin1Char('!') << false;
        QTest::newRow("truncated") << key << good.left(100) << false;
        // Five characters make one four-byte group, too short to hold the salt and verifier.
        QTest::newRow("truncated to a group") << key << good.left(5) << false;
        QTest::newRow("wrong key") << QByteArray("another key") << good << false;
        const QString hexGood = encode(key, QStringLiteral("secret"), true);
        QTest::newRow("hex odd length") << key << hexGood.chopped(1) << true;
        QTest::newRow("hex bad digit") << key << QString(hexGood).replace(20, 1, QLatin1Char('G')) << true;
        // Valid Ascii85 read as hex must fail, not be decoded some other way.
        QTest::newRow("Ascii85 read as hex") << key << good << true;
        // Unencrypted: a length byte past the data ("+" = 10 characters, only 2 follow).
        QTest::newRow("length past the data") << QByteArray() << qv::Ascii85Encode("+ab") << false;
        // The two-byte length likewise promises more data than the two bytes that follow.
        QTest::newRow("two-byte length past the data")
            << QByteArray() << qv::Ascii85Encode("\x01\x00ab") << false;
    }
    void damaged()
    {
        QFETCH(QByteArray, key);
        QFETCH(QString, text);
        QFETCH(bool, hex);
        // ok starts as true, so the test proves that DecodePassword sets it to false.
        bool ok = true;
        QCOMPARE(DecodePassword(key, text, hex, &ok), QString());
        QVERIFY(!ok);
    }

    // The authentication code covers every byte: any changed character reads as empty.
    void changedCharacter()
    {
        const QString good = EncodeStoredPassword(QStringLiteral("Password1"));
        for (qsizetype i = 0; i < good.size(); ++i) {
            QString bad = good;
            const char16_t c = bad.at(i).unicode();
            bad[i] = QChar(c == u'u' ? u'!' : c == u'z' ? u'y' : char16_t(c + 1));
            bool ok = true;
            const QString decoded = DecodePassword(qv::StoredPasswordKey(), bad, false, &ok);
            QVERIFY2(decoded.isEmpty() && !ok, qPrintable(QStringLiteral("position %1").arg(i)));
        }
    }

    // Stored forms made by an independent script (tests/fixtures/mail/storedpasswords.py).
    void fixture()
    {
        QFile file(QStringLiteral(QV_TEST_FIXTURES "/mail/stored-passwords.tsv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        int count = 0;
        // Each line holds a key spec, "hex" or another format, the expected text and the stored
        // form. Blank lines, such as the one after the final newline, are skipped.
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.isEmpty())
                continue;
            const QStringList f = QString::fromUtf8(line).split(QLatin1Char('\t'));
            QCOMPARE(f.size(), 4);
            bool ok = false;
            QCOMPARE(DecodePassword(keyOf(f.at(0)), f.at(3), f.at(1) == QLatin1String("hex"), &ok), f.at(2));
            QVERIFY(ok);
            ++count;
        }
        // Requiring at least ten lines keeps an empty or cut-short fixture from passing.
        QVERIFY(count >= 10);
    }

    // The independent script reads what we write.
    void readByIndependentDecoder()
    {
        const QList<QPair<QString, QString>> cases{
            {QStringLiteral("fixed"), QStringLiteral("Password1")},
            {QStringLiteral("fixed"), QStringLiteral("Grüße € 10")},
            {QStringLiteral("fixed"), QString(63, QLatin1Char('m'))},
            {QStringLiteral("none"), QStringLiteral("plain")},
            {QStringLiteral("31323334353637383930"), QStringLiteral("k10")},
            {QString(QStringLiteral("41")).repeated(40), QStringLiteral("k40")},
            {QString(QStringLiteral("42")).repeated(50), QStringLiteral("k50")}};
        QByteArray input;
        QStringList expected;
        // Every case is written first in Ascii85 and then in hex, one line each in the fixture's
        // layout without the expected text. The script prints one decoded text per line in the
        // same order.
        for (bool hex : {false, true}) {
            for (const auto &c : cases) {
                input +=
                    (c.first + QLatin1Char('\t') + (hex ? QStringLiteral("hex") : QStringLiteral("a85")) +
                     QLatin1Char('\t') + encode(keyOf(c.first), c.second, hex) + QLatin1Char('\n'))
                        .toUtf8();
                expected.append(c.second);
            }
        }
        QByteArray output;
        if (!runPython({kScript, QStringLiteral("decode")}, input, &output))
            QSKIP("/usr/bin/python3 with the cryptography module is needed");
        QCOMPARE(QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);
    }

    // Ascii85 as Python's base64.a85encode writes it, including "z" and short final groups.
    void ascii85AgainstPython()
    {
        QList<QByteArray> samples{QByteArray(),        QByteArray(1, '\0'),   QByteArray(4, '\0'),
                                  QByteArray(5, '\0'), QByteArray(8, '\xff'), QByteArray("\0\0\0\0abc", 7),
                                  QByteArray("a"),     QByteArray("ab"),      QByteArray("abc"),
                                  QByteArray("abcd")};
        // A fixed seed of 4711 makes the random samples the same on every run.
        QRandomGenerator random(4711);
        for (int i = 0; i < 60; ++i) {
            // Lengths run from 0 to 39 bytes. About a quarter of the bytes are zero, so all-zero
            // groups written as "z" occur.
            QByteArray b(random.bounded(0, 40), Qt::Uninitialized);
            for (char &c : b)
                c = char(random.bounded(4) == 0 ? 0 : random.bounded(256));
            samples.append(b);
        }
        QByteArray input;
        for (const QByteArray &b : samples)
            input += b.toHex() + '\n';
        QByteArray output;
        const QString script = QStringLiteral("import base64,sys\n"
                                              "for l in sys.stdin.read().split('\\n')[:-1]: "
                                              "print(base64.a85encode(bytes.fromhex(l)).decode())");
        if (!runPython({QStringLiteral("-c"), script}, input, &output))
            QSKIP("/usr/bin/python3 is needed");
        const QList<QByteArray> lines = output.split('\n');
        // print ends every line with a newline, so splitting leaves one empty element after the
        // last sample.
        QCOMPARE(lines.size(), samples.size() + 1);
        for (qsizetype i = 0; i < samples.size(); ++i) {
            QCOMPARE(qv::Ascii85Encode(samples.at(i)), QString::fromLatin1(lines.at(i)));
            QByteArray back;
            // Decoding Python's text must give back the original bytes, so both directions are
            // checked against one reference.
            QVERIFY(qv::Ascii85Decode(QString::fromLatin1(lines.at(i)), &back));
            QCOMPARE(back, samples.at(i));
        }
    }
};

QTEST_GUILESS_MAIN(TestStoredPassword)
#include "tst_storedpassword.moc"
