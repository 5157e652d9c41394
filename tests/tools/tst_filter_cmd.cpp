/*
 * Runs the qvtool filter subcommand through qvtest::qvtool, putting "filter" before each row's
 * arguments. The first argument after any options is the filter and the rest are names. verdicts
 * expects exit 0, nothing on stderr, and one "1" or "0" line per name in the order given. errors
 * expects exit 2, nothing on stdout, and stderr starting with the row's message.
 */
#include "common/testutil.h"

#include <QtTest>

// qvtool filter as scripts use it: one verdict per name, exit code 2 for a bad filter.
class TestFilterCmd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void verdicts_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("out");
        // Turns a list of C strings into a QStringList, decoding each one as UTF-8, so each row
        // fits on one line.
        const auto l = [](std::initializer_list<const char *> items) {
            QStringList r;
            for (const char *s : items)
                r << QString::fromUtf8(s);
            return r;
        };
        // "a.PNG" passes "*.png", so masks here ignore case; "b.gif" matches neither part of the
        // filter.
        QTest::newRow("file filter") << l({"*.jpg|*.png", "a.PNG", "b.gif", "c.jpg"})
                                     << QByteArray("1\n0\n1\n");
        // Exclude inverts the verdict: the matching "a.jpg" gives 0 and the non-matching "b.gif"
        // gives 1.
        QTest::newRow("exclude") << l({"--mode", "exclude", "*.jpg", "a.jpg", "b.gif"})
                                 << QByteArray("0\n1\n");
        // Off lets through a name that the mask does not match.
        QTest::newRow("off") << l({"--mode", "off", "*.jpg", "b.gif"}) << QByteArray("1\n");
        // "*." matches only a name with no extension: "Makefile" gives 1 and "readme.md" gives 0.
        QTest::newRow("no extension") << l({"*.", "Makefile", "readme.md"}) << QByteArray("1\n0\n");
        // "temp1.txt" matches "*.txt" but is still refused by the "!temp*" part, so both parts
        // must hold.
        QTest::newRow("AND") << l({"+*.txt|!temp*", "notes.txt", "temp1.txt"}) << QByteArray("1\n0\n");
        // The directory filter compares whole names ignoring case: "Cache" matches "cache", but
        // "cache.d" does not.
        QTest::newRow("dir filter") << l({"--dir", "cache|tmp", "Cache", "cache.d"}) << QByteArray("1\n0\n");
        // The regex only has to be found inside the name: "2024" in "IMG_2024.jpg" is enough.
        QTest::newRow("regex") << l({"--regex", "\\d{4}", "IMG_2024.jpg", "img.jpg"}) << QByteArray("1\n0\n");
        // Without --match-case, "img_1" would match "IMG" as well.
        QTest::newRow("regex match case")
            << l({"--regex", "--match-case", "IMG", "IMG_1", "img_1"}) << QByteArray("1\n0\n");
        // "--" ends the options, so "--x" is taken as a name and "*" passes it.
        QTest::newRow("name like an option") << l({"--", "*", "--x"}) << QByteArray("1\n");
    }
    void verdicts()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, out);
        const auto r = qvtest::qvtool(QStringList{QStringLiteral("filter")} + args);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, out);
        QVERIFY(r.err.isEmpty());
    }

    void errors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("err");
        QTest::newRow("bad mask") << QStringList{QStringLiteral("*.[ch"), QStringLiteral("a.c")}
                                  << QByteArray("Illegal mask!\n");
        QTest::newRow("bad regex") << QStringList{QStringLiteral("--regex"), QStringLiteral("(a"),
                                                  QStringLiteral("a")}
                                   << QByteArray("Illegal regular expression!\n");
        // A filter with no name to test is a usage error, not an empty result.
        QTest::newRow("no name") << QStringList{QStringLiteral("*")} << QByteArray("usage: qvtool filter");
        QTest::newRow("bad mode") << QStringList{QStringLiteral("--mode"), QStringLiteral("both"),
                                                 QStringLiteral("*"), QStringLiteral("a")}
                                  << QByteArray("usage: qvtool filter");
    }
    void errors()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, err);
        const auto r = qvtest::qvtool(QStringList{QStringLiteral("filter")} + args);
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.out.isEmpty());
        // Checks only the start of stderr, so a usage text may continue after its first words;
        // stderr is printed if the check fails.
        QVERIFY2(r.err.startsWith(err), r.err.constData());
    }
};

QTEST_GUILESS_MAIN(TestFilterCmd)
#include "tst_filter_cmd.moc"
