/*
 * Tests the qv version and title helpers: cutting a dotted version to a number of parts, the
 * version, program and about texts built on the built-in version record, and ordinal words for
 * each translation language. Several expected values are themselves built with CutVersion, so
 * cutsVersion pins its rules before titles and aboutText rely on them. The ordinals test switches
 * the translation language per row and sets it back to English afterwards.
 */
#include "foundation/localeformats.h"
#include "foundation/translate.h"
#include "foundation/versioninfo.h"
#include "foundation/versiontexts.h"

#include <QtTest>

class TestVersionTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cutsVersion_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("three") << QStringLiteral("4.7.5.0") << 3 << QStringLiteral("4.7.5");
        QTest::newRow("two") << QStringLiteral("4.7.5.0") << 2 << QStringLiteral("4.7");
        QTest::newRow("one") << QStringLiteral("4.7.5.0") << 1 << QStringLiteral("4");
        // Even with a count of zero, the first part is kept.
        QTest::newRow("zero keeps the first part") << QStringLiteral("4.7.5.0") << 0 << QStringLiteral("4");
        QTest::newRow("more than there are") << QStringLiteral("4.7.5.0") << 9 << QStringLiteral("4.7.5");
        QTest::newRow("default") << QStringLiteral("0.0.0.0") << 3 << QStringLiteral("0.0.0");
    }
    void cutsVersion()
    {
        QFETCH(QString, version);
        QFETCH(int, count);
        QFETCH(QString, expected);
        QCOMPARE(qv::CutVersion(version, count), expected);
    }

    void titles()
    {
        const QString version = QString::fromUtf8(qvVersionRecord.version);
        QCOMPARE(qv::VersionText(2), QStringLiteral("Version ") + qv::CutVersion(version, 2));
        // The expected title holds this test program's own name and "64-bit", and with count 0 no
        // version is appended, so this row depends on the build's name and bitness.
        QCOMPARE(qv::ProgramTitle(0), QStringLiteral("tst_versiontexts - 64-bit"));
        QCOMPARE(qv::ProgramTitle(3),
                 QStringLiteral("tst_versiontexts - 64-bit (Version %1)").arg(qv::CutVersion(version, 3)));
        // The passed " - Vers. 4.6" text does not reach NameVersion: the expected text uses the
        // built-in version cut to three parts instead.
        const auto nv =
            qv::ProgramNameAndVersion(QStringLiteral("Quillbox"), QStringLiteral(" - Vers. 4.6"), 3);
        QCOMPARE(nv.NameVersion, QStringLiteral("Quillbox (Version %1)").arg(qv::CutVersion(version, 3)));
        // The default date format before the locale's is set.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d$")).match(nv.FileDate).hasMatch(),
                 qPrintable(nv.FileDate));
    }

    void aboutText()
    {
        const QString about = qv::AboutText(QStringLiteral("Quorvane"), QStringLiteral("6.2.1.77"),
                                            QStringLiteral("Backs up mail profiles"), 3);
        const QStringList lines = about.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.at(0), qv::ProgramTitle(3));
        QCOMPARE(lines.at(1), QStringLiteral("Backs up mail profiles"));
        QCOMPARE(lines.at(3), QStringLiteral("Quorvane (Version 6.2.1)"));
        // With an empty name and version and count 0, only one line break remains, so the output
        // shrinks to two lines.
        QCOMPARE(qv::AboutText(QString(), QString(), QStringLiteral("d"), 0).count(u'\n'), 1);
    }

    void ordinals_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0") << QStringLiteral("en") << 0 << QStringLiteral("no ");
        QTest::newRow("1") << QStringLiteral("en") << 1 << QStringLiteral("1st ");
        QTest::newRow("2") << QStringLiteral("en") << 2 << QStringLiteral("2nd ");
        QTest::newRow("3") << QStringLiteral("en") << 3 << QStringLiteral("3rd ");
        QTest::newRow("4") << QStringLiteral("en") << 4 << QStringLiteral("4th ");
        QTest::newRow("11") << QStringLiteral("en") << 11 << QStringLiteral("11th ");
        QTest::newRow("21") << QStringLiteral("en") << 21 << QStringLiteral("21th ");
        QTest::newRow("de 0") << QStringLiteral("de") << 0 << QStringLiteral("kein ");
        QTest::newRow("de 2") << QStringLiteral("de") << 2 << QStringLiteral("2. ");
        QTest::newRow("de 12") << QStringLiteral("de") << 12 << QStringLiteral("12. ");
    }
    void ordinals()
    {
        QFETCH(QString, language);
        QFETCH(int, n);
        QFETCH(QString, expected);
        // Translations are looked up under share/locale beside the build's binary directory, and
        // this is set before the language is chosen so the catalogue can be found.
        qputenv("QV_LOCALE_DIR", QByteArray(QV_BIN_DIR "/../share/locale"));
        qv::SetTranslationLanguage(language);
        QCOMPARE(qv::OrdinalText(n), expected);
        // Restores English so the next row or test does not inherit the German catalogue.
        qv::SetTranslationLanguage(QStringLiteral("en"));
    }
};

QTEST_GUILESS_MAIN(TestVersionTexts)
#include "tst_versiontexts.moc"
