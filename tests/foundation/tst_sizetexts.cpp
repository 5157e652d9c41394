/*
 * Checks the size text helpers. FormatSize renders a byte count with binary units (KiB, MiB, GiB)
 * or decimal units (kB, MB, GB) and a decimal separator. TryParseSize reads such texts back, and
 * CompareSizeText orders two texts by the sizes they stand for. The default locale is set to C
 * first, because FormatSize without a separator takes it from the default locale.
 */
#include "foundation/sizetexts.h"

#include <QLocale>
#include <QtTest>

using namespace qv;

class TestSizeTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void formatSize_data()
    {
        // Rows show the format rules. Below the base, bytes print as an integer. Above it, values
        // below 10 get two decimals, values below 100 get one and larger ones none, except at the
        // top unit GiB or GB, so 2048 GiB prints as 2048.00. trim drops the decimals only when all
        // are zero: 10.0 MiB becomes 10 MiB, while 1.50 stays.
        QTest::addColumn<qint64>("value");
        QTest::addColumn<bool>("decimal");
        QTest::addColumn<bool>("trim");
        QTest::addColumn<QString>("text");
        const qint64 Gi = qint64(1) << 30;
        QTest::newRow("below base") << qint64(1023) << false << false << "1023 B";
        QTest::newRow("zero") << qint64(0) << false << true << "0 B";
        QTest::newRow("1.5 KiB") << qint64(1536) << false << false << "1.50 KiB";
        QTest::newRow("1.5 KiB trimmed") << qint64(1536) << false << true << "1.50 KiB";
        QTest::newRow("10 MiB") << qint64(10) * 1024 * 1024 << false << false << "10.0 MiB";
        QTest::newRow("10 MiB trimmed") << qint64(10) * 1024 * 1024 << false << true << "10 MiB";
        QTest::newRow("3 GiB trimmed") << 3 * Gi << false << true << "3 GiB";
        QTest::newRow("1.5 GiB") << 3 * Gi / 2 << false << false << "1.50 GiB";
        QTest::newRow("1.5 GiB trimmed") << 3 * Gi / 2 << false << true << "1.50 GiB";
        QTest::newRow("no decimals from 100") << qint64(500) * 1024 << false << false << "500 KiB";
        QTest::newRow("beyond GiB stays GiB") << 2048 * Gi << false << false << "2048.00 GiB";
        QTest::newRow("decimal kB") << qint64(1500) << true << false << "1.50 kB";
        QTest::newRow("decimal below base") << qint64(999) << true << false << "999 B";
        QTest::newRow("decimal MB trimmed") << qint64(25000000) << true << true << "25 MB";
        QTest::newRow("decimal GB") << qint64(2500000000) << true << false << "2.50 GB";
    }
    void formatSize()
    {
        QFETCH(qint64, value);
        QFETCH(bool, decimal);
        QFETCH(bool, trim);
        QFETCH(QString, text);
        QCOMPARE(FormatSize(value, decimal, trim, QLatin1Char('.')), text);
    }

    void formatSizeSeparator()
    {
        // An explicit separator wins. Without one the default locale supplies it, a comma for
        // German.
        QCOMPARE(FormatSize(1536, false, false, QLatin1Char(',')), QStringLiteral("1,50 KiB"));
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(FormatSize(1536), QStringLiteral("1,50 KiB"));
        QLocale::setDefault(QLocale::c());
        QCOMPARE(FormatSize(1536), QStringLiteral("1.50 KiB"));
    }

    // Parsing ignores letter case and needs no blank before the unit. A bare number means bytes
    // and empty text means 0, and 1.0005 k is 1000.5, which rounds to 1001. Unknown units, a unit
    // alone, negatives, group separators and values beyond the qint64 range all fail.
    void parseSize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("value");
        QTest::newRow("1.5 GiB") << "1.5 GiB" << true << qint64(1610612736);
        QTest::newRow("100 kB") << "100 kB" << true << qint64(100000);
        QTest::newRow("2 TB") << "2 TB" << true << qint64(2000000000000);
        QTest::newRow("no blank, lower case") << "4mi" << true << qint64(4194304);
        QTest::newRow("plain number") << " 512 " << true << qint64(512);
        QTest::newRow("bytes") << "512 B" << true << qint64(512);
        QTest::newRow("empty is zero") << "" << true << qint64(0);
        QTest::newRow("rounded") << "1.0005 k" << true << qint64(1001);
        QTest::newRow("unknown unit") << "12 X" << false << qint64(0);
        QTest::newRow("only unit") << "KiB" << false << qint64(0);
        QTest::newRow("negative") << "-1 k" << false << qint64(0);
        QTest::newRow("group separator") << "1,500 kB" << false << qint64(0);
        QTest::newRow("too large") << "99999999 TiB" << false << qint64(0);
    }
    void parseSize()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, value);
        // v starts at -1 and is compared only when parsing succeeds.
        qint64 v = -1;
        QCOMPARE(TryParseSize(text, v, QLatin1Char('.')), ok);
        if (ok)
            QCOMPARE(v, value);
    }

    void parseSizeWithCommaSeparator()
    {
        qint64 v = 0;
        // Only the given separator counts as the decimal point, so with ',' the text 1.5 KiB
        // fails.
        QVERIFY(TryParseSize(QStringLiteral("1,5 KiB"), v, QLatin1Char(',')));
        QCOMPARE(v, qint64(1536));
        QVERIFY(!TryParseSize(QStringLiteral("1.5 KiB"), v, QLatin1Char(',')));
    }

    void compareSizeText()
    {
        // The result is 1, 0 or -1. 1 MiB (1048576) is more than 1000 kB (1000000), and 1000 kB
        // equals 1 MB. Unparsable text counts as 0, so it is below 1 B and equal to "0".
        QCOMPARE(CompareSizeText(QStringLiteral("1 MiB"), QStringLiteral("1000 kB")), 1);
        QCOMPARE(CompareSizeText(QStringLiteral("1000 kB"), QStringLiteral("1 MB")), 0);
        QCOMPARE(CompareSizeText(QStringLiteral("junk"), QStringLiteral("1 B")), -1);
        QCOMPARE(CompareSizeText(QStringLiteral("junk"), QStringLiteral("0")), 0);
    }
};

QTEST_GUILESS_MAIN(TestSizeTexts)
#include "tst_sizetexts.moc"
