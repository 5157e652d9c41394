/*
 * Checks the number-to-text helpers: zero padding, right alignment with digit grouping, hex, octal
 * and binary texts, separator insertion, removing blanks, left padding, and parsing hex text.
 * initTestCase sets the C locale so that grouping uses ','. The German test sets the C locale
 * again when it is done.
 */
#include "foundation/numbertexts.h"

#include <QLocale>
#include <QtTest>

using namespace qv;

class TestNumberTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before all test functions, so the grouped rows see ',' as the separator.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void zeroPad_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("text");
        QTest::newRow("key number") << qint64(7) << 3 << "007";
        QTest::newRow("wider than digits") << qint64(12345) << 3 << "12345";
        // The sign comes before the zeros, and only digits count toward the width: -5 with width 3
        // gives "-005".
        QTest::newRow("negative") << qint64(-5) << 3 << "-005";
        QTest::newRow("zero digits") << qint64(0) << 0 << "0";
    }
    void zeroPad()
    {
        QFETCH(qint64, value);
        QFETCH(int, digits);
        QFETCH(QString, text);
        QCOMPARE(ZeroPad(value, digits), text);
    }

    void grouped_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << qint64(1234567) << 0 << "1234567";
        // A positive width right-aligns with blanks and no grouping. A negative width groups the
        // digits and pads to its absolute value: -12 gives 12 characters, "   1,234,567". A width
        // smaller than the text adds nothing.
        QTest::newRow("right aligned") << qint64(42) << 6 << "    42";
        QTest::newRow("grouped") << qint64(1234567) << -12 << "   1,234,567";
        QTest::newRow("grouped narrow") << qint64(1234567) << -1 << "1,234,567";
        QTest::newRow("grouped negative") << qint64(-1234) << -6 << "-1,234";
        QTest::newRow("grouped small") << qint64(999) << -3 << "999";
    }
    void grouped()
    {
        QFETCH(qint64, value);
        QFETCH(int, digits);
        QFETCH(QString, text);
        QCOMPARE(IntToGrouped(value, digits), text);
    }

    void groupedUsesLocaleSeparator()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(IntToGrouped(1234567, -1), QStringLiteral("1.234.567"));
        QLocale::setDefault(QLocale::c());
    }

    void radixTexts()
    {
        // Hex digits are zero-padded to 12 and grouped in fours with blanks. A width below the
        // value's length still prints all its digits.
        QCOMPARE(IntToHexGrouped(0xDEADBEEF, 12), QStringLiteral("0000 DEAD BEEF"));
        QCOMPARE(IntToHexGrouped(0x1F, 1), QStringLiteral("1F"));
        QCOMPARE(IntToOctal(8, 4), QStringLiteral("0010"));
        QCOMPARE(IntToBinary(5, 8), QStringLiteral("00000101"));
        // Groups are counted from the right, and no separator is placed before the first digit
        // when the length is a multiple of 3.
        QCOMPARE(InsertEvery(QStringLiteral("1234567"), 3, QLatin1Char('.')), QStringLiteral("1.234.567"));
        QCOMPARE(InsertEvery(QStringLiteral("123456"), 3, QLatin1Char('.')), QStringLiteral("123.456"));
        QCOMPARE(RemoveBlanks(QStringLiteral(" 12 34\t5 ")), QStringLiteral("12345"));
        QCOMPARE(PadLeft(QStringLiteral("ab"), QLatin1Char('*'), 4), QStringLiteral("**ab"));
    }

    void hexToInt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("value");
        QTest::newRow("plain") << "ff" << true << qint64(255);
        QTest::newRow("dollar") << "$1A" << true << qint64(26);
        // Blanks are ignored anywhere, and a minus and a '$' may come first, so this reads as
        // -$1000, which is -4096.
        QTest::newRow("negative dollar with blanks") << " - $ 10 00 " << true << qint64(-4096);
        QTest::newRow("not hex") << "12g" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("only sign") << "-$" << false << qint64(0);
    }
    void hexToInt()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, value);
        qint64 v = 0;
        QCOMPARE(TryHexToInt(text, v), ok);
        // The value is only compared on success.
        if (ok)
            QCOMPARE(v, value);
    }
};

QTEST_GUILESS_MAIN(TestNumberTexts)
#include "tst_numbertexts.moc"
