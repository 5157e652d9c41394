/*
 * Pins PasswordQuality scores for sample texts to values computed separately from the same rules.
 * The samples cover blanks, repeated characters, runs of neighbouring characters, character
 * classes and the upper limit, so any change to a rule or weight moves at least one expected
 * number.
 */
#include "mail/passwordquality.h"

#include <QtTest>

class TestPasswordQuality : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void quality_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("quality");
        // Expected values from an independent script of the same rules.
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("blanks only") << QStringLiteral("   ") << 0;
        QTest::newRow("reference") << QStringLiteral("Password1") << 41;
        // Blanks are removed before scoring, so this text scores the same 41 as "Password1".
        QTest::newRow("blanks are ignored") << QStringLiteral(" Pass word1 ") << 41;
        QTest::newRow("every character repeated") << QStringLiteral("aabb") << 0;
        QTest::newRow("one letter") << QStringLiteral("a") << 2;
        QTest::newRow("alphabet run") << QStringLiteral("abc") << 1;
        QTest::newRow("digits only") << QStringLiteral("12345678") << 0;
        // A text made of one repeated character scores 0, whatever its length.
        QTest::newRow("one letter repeated") << QStringLiteral("aaaaaaaa") << 0;
        QTest::newRow("mixed") << QStringLiteral("Tr0ub4dor&3") << 63;
        QTest::newRow("passphrase") << QStringLiteral("correct horse battery staple") << 22;
        QTest::newRow("symbol run") << QStringLiteral("!@#") << 25;
        QTest::newRow("backward runs") << QStringLiteral("zyx321") << 27;
        QTest::newRow("strong") << QStringLiteral("K#9v!Lm2$Qx7@Rp4&Tz8") << 89;
        // Umlauts count as letters: "ÄÖÜäöü12" scores 45.
        QTest::newRow("umlauts are letters") << QStringLiteral("ÄÖÜäöü12") << 45;
    }
    void quality()
    {
        QFETCH(QString, text);
        QFETCH(int, quality);
        QCOMPARE(PasswordQuality(text), quality);
    }

    // Two passwords of different length both give 99, showing that the score is capped.
    void peaksAt99()
    {
        // The score stops at 500, which the formula turns into 99, never 100.
        QCOMPARE(PasswordQuality(QStringLiteral("K#9v!Lm2$Qx7@Rp4&Tz8Wb5^Ny3*Hc6=Jd1?Fg0YaE%Ui")), 99);
        QCOMPARE(PasswordQuality(QStringLiteral("K#9v!Lm2$Qx7@Rp4&Tz8Wb5^Ny3*Hc6=Jd1?Fg0YaE%UiOs+Pe")), 99);
    }
};

QTEST_GUILESS_MAIN(TestPasswordQuality)
#include "tst_passwordquality.moc"
