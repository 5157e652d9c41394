/*
 * Checks the command-line option helpers: matching typed text against option names, splitting off
 * the value of name:value options, building option texts with quoting, telling options from file
 * paths, and turning main's argv into a QStringList. MatchesValueOption changes its text argument
 * in place, so the test compares that argument after the call.
 */
#include "foundation/options.h"

#include <QtTest>

class TestOptions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void matchesOption_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("matches");
        QTest::newRow("full") << QStringLiteral("portable") << QStringLiteral("portable") << true;
        // By these rows, the typed text matches when it is a prefix of the name in any case; empty
        // text matches any name and longer text never does.
        QTest::newRow("abbreviated") << QStringLiteral("po") << QStringLiteral("portable") << true;
        QTest::newRow("upper case typed") << QStringLiteral("PORT") << QStringLiteral("portable") << true;
        QTest::newRow("empty matches anything") << QString() << QStringLiteral("portable") << true;
        QTest::newRow("longer than name")
            << QStringLiteral("portables") << QStringLiteral("portable") << false;
        QTest::newRow("other") << QStringLiteral("px") << QStringLiteral("portable") << false;
    }
    void matchesOption()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(bool, matches);
        QCOMPARE(qv::MatchesOption(text, name), matches);
    }

    void matchesValueOption_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matches");
        QTest::addColumn<QString>("after");
        QTest::newRow("value") << QStringLiteral("lang:de") << true << QStringLiteral("de");
        QTest::newRow("upper case") << QStringLiteral("LANG:fr") << true << QStringLiteral("fr");
        QTest::newRow("abbreviated") << QStringLiteral("l:it") << true << QStringLiteral("it");
        // Only the first colon separates name from value, so "lang::x:y" leaves ":x:y". On no
        // match the text stays unchanged.
        QTest::newRow("value with colon") << QStringLiteral("lang::x:y") << true << QStringLiteral(":x:y");
        QTest::newRow("empty value") << QStringLiteral("lang:") << true << QString();
        // Without a colon there is no match, even when the name itself matches.
        QTest::newRow("no colon") << QStringLiteral("lang") << false << QStringLiteral("lang");
        QTest::newRow("other name") << QStringLiteral("ini:x") << false << QStringLiteral("ini:x");
    }
    void matchesValueOption()
    {
        QFETCH(QString, text);
        QFETCH(bool, matches);
        QFETCH(QString, after);
        QCOMPARE(qv::MatchesValueOption(text, QStringLiteral("lang")), matches);
        QCOMPARE(text, after);
    }

    void optionTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Built texts start with a blank and a slash, so they can be appended straight to a
        // command line.
        QTest::newRow("plain") << qv::OptionText(QStringLiteral("force")) << QStringLiteral(" /force");
        QTest::newRow("value") << qv::OptionValueText(QStringLiteral("prompt"), QStringLiteral("wait"))
                               << QStringLiteral(" /prompt:wait");
        // A value with a blank puts the whole option, slash included, in double quotes and doubles
        // inner quotes. The next rows expect doubling when the value has a blank, and a quote in a
        // value without blanks left as it is.
        QTest::newRow("blank quoted")
            << qv::OptionValueText(QStringLiteral("ini"), QStringLiteral("/a b/x.ini"))
            << QStringLiteral(" \"/ini:/a b/x.ini\"");
        QTest::newRow("quotes doubled")
            << qv::OptionValueText(QStringLiteral("t"), QStringLiteral("say \"hi\""))
            << QStringLiteral(" \"/t:say \"\"hi\"\"\"");
        QTest::newRow("quote without blank")
            << qv::OptionValueText(QStringLiteral("t"), QStringLiteral("a\"b")) << QStringLiteral(" /t:a\"b");
        QTest::newRow("number") << qv::OptionNumberText(QStringLiteral("wait"), -5)
                                << QStringLiteral(" /wait:-5");
    }
    void optionTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    void isOptionArgument_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<bool>("option");
        QTest::newRow("short") << QStringLiteral("/f") << true;
        QTest::newRow("dash") << QStringLiteral("-force") << true;
        // These rows expect a leading '/' or '-' to mark an option unless another '/' comes before
        // any colon. So "/ini:/home/u/x.ini" is an option, while "/tmp/a:b" and "/tmp/t.buj" are
        // paths.
        QTest::newRow("slash alone") << QStringLiteral("/") << true;
        QTest::newRow("value with path") << QStringLiteral("/ini:/home/u/x.ini") << true;
        QTest::newRow("file path") << QStringLiteral("/tmp/t.buj") << false;
        QTest::newRow("file path with colon") << QStringLiteral("/tmp/a:b") << false;
        QTest::newRow("plain word") << QStringLiteral("default") << false;
    }
    void isOptionArgument()
    {
        QFETCH(QString, argument);
        QFETCH(bool, option);
        QCOMPARE(qv::IsOptionArgument(argument), option);
    }

    void argumentsFromMain()
    {
        char prog[] = "prog";
        char a[] = "/lang:de";
        // The bytes are UTF-8 for a non-ASCII word, which must come back decoded.
        char b[] = "M\xC3\xBCller";
        char *argv[] = {prog, a, b, nullptr};
        // argc is 3, so the terminating null is not read, and the program name is expected to be
        // left out of the result.
        QCOMPARE(qv::ArgumentsFromMain(3, argv),
                 QStringList({QStringLiteral("/lang:de"), QStringLiteral("Müller")}));
    }
};

// The test runs without a GUI, and the .moc include is needed for the Q_OBJECT class declared in
// this file.
QTEST_GUILESS_MAIN(TestOptions)
#include "tst_options.moc"
