/*
 * Checks the text EngineExitText gives for each engine exit code, first in English and then after
 * switching the translation to German. Only the low byte of the code is looked at. Zero, negative
 * and out-of-range codes all give the generic unexpected-error text.
 */
#include "foundation/engineexittext.h"
#include "foundation/translate.h"

#include <QtTest>

class TestEngineExitText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void texts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1") << 1 << QStringLiteral("Task not found");
        QTest::newRow("2") << 2 << QStringLiteral("Destination path not found");
        QTest::newRow("3") << 3 << QStringLiteral("Source directory not found");
        QTest::newRow("4") << 4 << QStringLiteral("Errors during backup");
        QTest::newRow("5") << 5 << QStringLiteral("The backup was aborted by the user or due to an error");
        QTest::newRow("6") << 6 << QStringLiteral("Invalid task configuration");
        QTest::newRow("0 is no engine error") << 0 << QStringLiteral("Unexpected error");
        QTest::newRow("7") << 7 << QStringLiteral("Unexpected error");
        QTest::newRow("killed by a signal") << 137 << QStringLiteral("Unexpected error");
        // 0x104 masked to its low byte is 4, the code for errors during backup.
        QTest::newRow("only the low byte counts") << 0x104 << QStringLiteral("Errors during backup");
        QTest::newRow("negative") << -1 << QStringLiteral("Unexpected error");
    }
    void texts()
    {
        QFETCH(int, code);
        QFETCH(QString, expected);
        QCOMPARE(qv::EngineExitText(code), expected);
    }

    void german_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1") << 1 << QStringLiteral("Auftrag nicht gefunden");
        QTest::newRow("5") << 5
                           << QStringLiteral(
                                  "Die Sicherung wurde vom Benutzer oder wegen eines Fehlers abgebrochen");
        QTest::newRow("other") << 9 << QStringLiteral("Unerwarteter Fehler");
    }
    void german()
    {
        QFETCH(int, code);
        QFETCH(QString, expected);
        // The language is restored before QCOMPARE, because a failing comparison returns at once
        // and would leave German for the next row.
        qputenv("QV_LOCALE_DIR", QByteArray(QV_BIN_DIR "/../share/locale"));
        qv::SetTranslationLanguage(QStringLiteral("de"));
        const QString text = qv::EngineExitText(code);
        qv::SetTranslationLanguage(QStringLiteral("en"));
        QCOMPARE(text, expected);
    }
};

QTEST_GUILESS_MAIN(TestEngineExitText)
#include "tst_engineexittext.moc"
