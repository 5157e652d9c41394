/*
 * Checks that SetTranslationLanguage switches the catalogue the _ macro reads. German returns the
 * translated text, while English and a language without a catalogue return the source text
 * unchanged.
 */
#include "foundation/translate.h"

#include <QtTest>

class TestTranslate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void switchesCatalogue_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        QTest::newRow("german") << QStringLiteral("de")
                                << QStringLiteral("Die Hilfe ist auf diesem System nicht verfügbar!");
        QTest::newRow("english") << QStringLiteral("en") << QStringLiteral("Help is not available on this system!");
        QTest::newRow("no catalogue") << QStringLiteral("zz")
                                      << QStringLiteral("Help is not available on this system!");
    }
    void switchesCatalogue()
    {
        QFETCH(QString, language);
        QFETCH(QString, expected);
        // The catalogue is found in the build tree beside the test's bin folder.
        qputenv("QV_LOCALE_DIR", QByteArray(QV_BIN_DIR "/../share/locale"));
        qv::SetTranslationLanguage(language);
        QCOMPARE(_("Help is not available on this system!"), expected);
        // English is set again so that later code starts from untranslated texts.
        qv::SetTranslationLanguage(QStringLiteral("en"));
    }
};

QTEST_GUILESS_MAIN(TestTranslate)
#include "tst_translate.moc"
