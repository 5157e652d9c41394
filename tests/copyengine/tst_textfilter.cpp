/*
 * Table-driven tests of TTextFilter. makeFilter builds a filter from a kind (file mask, name mask
 * or regular expression), a mode and a text, and MatchesFilter judges names against it. Further
 * tests check how SetFilter rewrites file masks, and what it stores and throws for invalid text.
 * They also cover the case rules, Assign, a custom separator, ModeFromInt, IsMatchAll and a
 * translated error message. The helper sets flags in the constructor, then calls SetRegular, then
 * SetFilter, then SetMode.
 */
#include "copyengine/textfilter.h"
#include "foundation/translate.h"

#include <QtTest>

class TestTextFilter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void matches_data();
    void matches();
    void fileFilterAddsExtension_data();
    void fileFilterAddsExtension();
    void invalidFilterFallsBackToMatchAll_data();
    void invalidFilterFallsBackToMatchAll();
    void regularFilterCase();
    void emptyTextSetsMatchAll();
    void assignTakesTheExpression();
    void separatorSplitsTheList();
    void modeFromStoredInteger();
    void matchAllTexts_data();
    void matchAllTexts();
    void errorTextIsTranslated();
    void brokenUtf16NameIsSearched();
};

namespace {

// File turns on the constructor's first flag, the one under which file filters get extensions
// added. Regex calls SetRegular(true), and Name uses neither.
enum Kind { File, Name, Regex };

TTextFilter makeFilter(Kind kind, TFilterMode mode, const QString &text)
{
    // The second constructor flag is true for every filter built here. regularFilterCase shows
    // that with both flags false a regular expression matches case-sensitively.
    TTextFilter f(kind == File, true);
    // SetRegular comes before SetFilter because the text is checked as a mask or as an expression
    // when it is set. For example, "*.txt" is accepted as a mask but throws as an expression.
    f.SetRegular(kind == Regex);
    f.SetFilter(text);
    f.SetMode(mode);
    return f;
}

} // namespace

void TestTextFilter::matches_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("expected");

    // Wraps QTest::newRow so that each row fits on one line; the enums go in as int to match the
    // int columns.
    const auto row = [](const char *tag, Kind kind, TFilterMode mode, const char *filter, const char *name,
                        bool expected) {
        QTest::newRow(tag) << int(kind) << int(mode) << QString::fromUtf8(filter) << QString::fromUtf8(name)
                           << expected;
    };
    row("off ignores the text", File, fmOff, "*.jpg", "notes.txt", true);
    row("off ignores a regex", Regex, fmOff, "^x$", "notes.txt", true);
    row("jpg|png: .PNG", File, fmInclude, "*.jpg|*.png", "photo.PNG", true);
    row("jpg|png: .gif", File, fmInclude, "*.jpg|*.png", "anim.gif", false);
    row("exclude jpg|png: .PNG", File, fmExclude, "*.jpg|*.png", "photo.PNG", false);
    row("exclude jpg|png: .gif", File, fmExclude, "*.jpg|*.png", "anim.gif", true);
    // A leading + makes every item required, and ! negates one. notes.txt matches *.txt and not
    // temp*, while temp1.txt fails the second item and notes.md fails the first.
    row("AND with negation: notes.txt", File, fmInclude, "+*.txt|!temp*", "notes.txt", true);
    row("AND with negation: temp1.txt", File, fmInclude, "+*.txt|!temp*", "temp1.txt", false);
    row("AND with negation: notes.md", File, fmInclude, "+*.txt|!temp*", "notes.md", false);
    // Without +, one item is enough: b.md fails *.txt but passes !a* because it does not start
    // with a.
    row("OR with negation", File, fmInclude, "*.txt|!a*", "b.md", true);
    row("*. selects no extension", File, fmInclude, "*.", "Makefile", true);
    row("*. rejects readme.md", File, fmInclude, "*.", "readme.md", false);
    row("* selects a name without extension", File, fmInclude, "*", "Makefile", true);
    row("* selects a dotted name", File, fmInclude, "*", "a.b.c", true);
    // As a file filter, "report" is stored as "report.*" (see fileFilterAddsExtension). That takes
    // the bare stem and any extension, but not the longer stem "reports".
    row("stem.* selects the bare stem", File, fmInclude, "report", "report", true);
    row("stem.* selects stem.pdf", File, fmInclude, "report", "report.pdf", true);
    row("stem.* rejects another stem", File, fmInclude, "report", "reports", false);
    // A list holding only empty items matches everything, so the exclude row that follows rejects.
    row("only the separator", File, fmInclude, "|", "anything.bin", true);
    row("only the separator, exclude", File, fmExclude, "|", "anything.bin", false);
    // Empty items add nothing: only *.jpg remains, and a.gif fails it.
    row("leading empty item, OR", File, fmInclude, "|*.jpg", "a.gif", false);
    row("empty items between", File, fmInclude, "*.gif||*.jpg|", "a.jpg", true);
    row("question mark", Name, fmInclude, "a?c", "abc", true);
    row("question mark needs one", Name, fmInclude, "a?c", "ac", false);
    row("set", Name, fmInclude, "[ab]*", "Beta", true);
    row("set miss", Name, fmInclude, "[ab]*", "gamma", false);
    row("range", Name, fmInclude, "v[0-9]", "v7", true);
    row("complement set", Name, fmInclude, "[!0-9]*", "7up", false);
    row("complement set hit", Name, fmInclude, "[!0-9]*", "seven", true);
    row("dash last in set", Name, fmInclude, "a[x-]b", "a-b", true);
    row("non-file filter keeps * as is", Name, fmInclude, "*", "Makefile", true);
    // Name filters take "*." literally, so Makefile, which has no dot, fails; only file filters
    // read "*." as no extension.
    row("non-file filter: no dot rule", Name, fmInclude, "*.", "Makefile", false);
    row("non-file filter: no extension added", Name, fmInclude, "backup", "backup.old", false);
    row("folder name list", Name, fmInclude, "cache|tmp", "TMP", true);
    row("umlaut ignores case", Name, fmInclude, "ÄRGER*", "ärger.txt", true);
    // *a*b*c must find a, b and c in that order with anything between them. xaybzazbc ends in c,
    // while xaybzazb has no c after its last b.
    row("star backtracking", Name, fmInclude, "*a*b*c", "xaybzazbc", true);
    row("star backtracking miss", Name, fmInclude, "*a*b*c", "xaybzazb", false);
    // Expressions are searched anywhere in the name unless anchored, so the 123 inside img_123.jpg
    // is found.
    row("regex found anywhere", Regex, fmInclude, "\\d{3}", "img_123.jpg", true);
    row("regex missing", Regex, fmInclude, "\\d{3}", "img_12.jpg", false);
    row("regex anchored", Regex, fmInclude, "^img", "my_img.jpg", false);
    row("regex ignores case", Regex, fmInclude, "JPE?G$", "a.jpeg", true);
    row("regex exclude", Regex, fmExclude, "\\.tmp$", "a.tmp", false);
    // An empty name is still judged, and ^$ matches it.
    row("regex on empty name", Regex, fmInclude, "^$", "", true);
}

void TestTextFilter::matches()
{
    QFETCH(int, kind);
    QFETCH(int, mode);
    QFETCH(QString, filter);
    QFETCH(QString, name);
    QFETCH(bool, expected);
    const TTextFilter f = makeFilter(Kind(kind), TFilterMode(mode), filter);
    QCOMPARE(f.MatchesFilter(name), expected);
}

void TestTextFilter::fileFilterAddsExtension_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("stored");
    // File filters append .* to each item without a dot and keep a leading ! or +. An item ending
    // in a dot, and empty items, stay as they are.
    QTest::newRow("star") << "*"
                          << "*.*";
    QTest::newRow("list") << "*.txt|data|!temp*"
                          << "*.txt|data.*|!temp*.*";
    QTest::newRow("AND list") << "+*.txt|!temp*"
                              << "+*.txt|!temp*.*";
    QTest::newRow("trailing dot kept") << "*."
                                       << "*.";
    QTest::newRow("empty items kept") << "|a||"
                                      << "|a.*||";
}

void TestTextFilter::fileFilterAddsExtension()
{
    QFETCH(QString, input);
    QFETCH(QString, stored);
    TTextFilter f(true, true);
    f.SetFilter(input);
    QCOMPARE(f.Filter(), stored);
}

void TestTextFilter::invalidFilterFallsBackToMatchAll_data()
{
    QTest::addColumn<bool>("regular");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("message");
    QTest::newRow("unterminated set") << false << "*.[ch"
                                      << "Illegal mask!";
    QTest::newRow("bad item in list") << false << "*.txt|[abc"
                                      << "Illegal mask!";
    QTest::newRow("empty set") << false << "a[]"
                               << "Illegal mask!";
    QTest::newRow("unbalanced parenthesis") << true << "(abc"
                                            << "Illegal regular expression!";
    QTest::newRow("dangling quantifier") << true << "*.txt"
                                         << "Illegal regular expression!";
}

void TestTextFilter::invalidFilterFallsBackToMatchAll()
{
    QFETCH(bool, regular);
    QFETCH(QString, filter);
    QFETCH(QString, message);
    TTextFilter f(true, true);
    f.SetRegular(regular);
    f.SetFilter(regular ? QStringLiteral("^z") : QStringLiteral("z*")); // something narrower first
    f.SetMode(fmInclude);
    try {
        // SetFilter throws EFilterError with a fixed message for an invalid mask or expression.
        f.SetFilter(filter);
        QFAIL("no EFilterError");
    } catch (const EFilterError &e) {
        QCOMPARE(e.Message(), message);
    }
    // After the throw the filter holds the match-all text of its kind, "." for expressions and "*"
    // for masks, in place of the narrower text set first.
    QCOMPARE(f.Filter(), regular ? QStringLiteral(".") : QStringLiteral("*"));
    QCOMPARE(f.Filter(), f.MatchAll());
    QVERIFY(f.MatchesFilter(u"anything.at.all"));
    QVERIFY(f.MatchesFilter(u"Makefile"));
}

void TestTextFilter::regularFilterCase()
{
    // exact has both flags false: a name filter whose expression is case-sensitive.
    TTextFilter exact(false, false);
    exact.SetRegular(true);
    exact.SetFilter(QStringLiteral("Readme"));
    exact.SetMode(fmInclude);
    QVERIFY(exact.MatchesFilter(u"Readme.md"));
    QVERIFY(!exact.MatchesFilter(u"README.md"));
    // Masks ignore case whatever the option says.
    exact.SetRegular(false);
    exact.SetFilter(QStringLiteral("readme*"));
    QVERIFY(exact.MatchesFilter(u"README.md"));
}

void TestTextFilter::emptyTextSetsMatchAll()
{
    // An empty text stores the match-all "*", not "*.*", even though a file filter turns an
    // entered "*" into "*.*".
    TTextFilter f(true, true);
    f.SetFilter(QString());
    QCOMPARE(f.Filter(), QStringLiteral("*"));
    f.SetRegular(true);
    f.SetFilter(QString());
    QCOMPARE(f.Filter(), QStringLiteral("."));
    f.SetMode(fmInclude);
    QVERIFY(f.MatchesFilter(u"x"));
}

void TestTextFilter::assignTakesTheExpression()
{
    TTextFilter source(true, true);
    source.SetRegular(true);
    source.SetFilter(QStringLiteral("\\.log$"));
    source.SetMode(fmExclude);
    TTextFilter copy(true, true);
    // Assign takes over the regular flag, the mode and the text of source.
    copy.Assign(source);
    QVERIFY(copy.Regular());
    QCOMPARE(copy.Mode(), fmExclude);
    QCOMPARE(copy.Filter(), QStringLiteral("\\.log$"));
    QVERIFY(!copy.MatchesFilter(u"x.log"));
    QVERIFY(copy.MatchesFilter(u"x.txt"));
    // The copy is independent of later changes to the source.
    source.SetFilter(QStringLiteral("."));
    QVERIFY(!copy.MatchesFilter(u"x.log"));
}

void TestTextFilter::separatorSplitsTheList()
{
    TTextFilter f(false, true);
    // The separator takes the place of | when the text is split into items, so a*;b* is two masks.
    f.SetSeparator(QLatin1Char(';'));
    f.SetFilter(QStringLiteral("a*;b*"));
    f.SetMode(fmInclude);
    QVERIFY(f.MatchesFilter(u"bee"));
    QVERIFY(!f.MatchesFilter(u"cee"));
    QCOMPARE(f.Separator(), QLatin1Char(';'));
}

void TestTextFilter::modeFromStoredInteger()
{
    // Stored integers 0, 1 and 2 map to the three modes; any other value, such as 7 or -1, gives
    // fmOff.
    QCOMPARE(TTextFilter::ModeFromInt(0), fmOff);
    QCOMPARE(TTextFilter::ModeFromInt(1), fmInclude);
    QCOMPARE(TTextFilter::ModeFromInt(2), fmExclude);
    QCOMPARE(TTextFilter::ModeFromInt(7), fmOff);
    QCOMPARE(TTextFilter::ModeFromInt(-1), fmOff);
}

void TestTextFilter::matchAllTexts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("all");
    // For file filters, "*", "*.*", empty text and text made only of separators count as
    // match-all. For name filters "*.*" does not, since there it requires a dot.
    QTest::newRow("file *") << int(File) << "*" << true;
    QTest::newRow("file *.*") << int(File) << "*.*" << true;
    QTest::newRow("file empty") << int(File) << "" << true;
    QTest::newRow("file separators") << int(File) << "||" << true;
    QTest::newRow("file *.txt") << int(File) << "*.txt" << false;
    QTest::newRow("file !*") << int(File) << "!*" << false;
    QTest::newRow("name *") << int(Name) << "*" << true;
    QTest::newRow("name *.*") << int(Name) << "*.*" << false;
    QTest::newRow("regex .") << int(Regex) << "." << true;
    QTest::newRow("regex empty") << int(Regex) << "" << true;
    QTest::newRow("regex x") << int(Regex) << "x" << false;
}

void TestTextFilter::matchAllTexts()
{
    QFETCH(int, kind);
    QFETCH(QString, filter);
    QFETCH(bool, all);
    // Every row uses fmExclude, so match-all is judged from the kind and the text even though the
    // mode is exclusion.
    QCOMPARE(makeFilter(Kind(kind), fmExclude, filter).IsMatchAll(), all);
}

void TestTextFilter::errorTextIsTranslated()
{
    qv::SetTranslationLanguage(QStringLiteral("de"));
    TTextFilter f(true, true);
    QString message;
    try {
        f.SetFilter(QStringLiteral("[a"));
    } catch (const EFilterError &e) {
        message = e.Message();
    }
    // Switched back before QCOMPARE, since a failing comparison returns at once and would leave
    // German for later tests. If no exception comes, message stays empty and the comparison fails.
    qv::SetTranslationLanguage(QStringLiteral("en"));
    QCOMPARE(message, QStringLiteral("Ungültige Maske!"));
}

void TestTextFilter::brokenUtf16NameIsSearched()
{
    // A name with a lone surrogate (undecodable bytes on disk) must still be judged.
    const QString name = QString(QChar(0xD800)) + QStringLiteral("report.txt");
    const TTextFilter regex = makeFilter(Regex, fmInclude, QStringLiteral("report\\.txt$"));
    QVERIFY(regex.MatchesFilter(name));
    // The surrogate counts as one character: ? consumes it in the mask, and the regex finds
    // report.txt after it.
    const TTextFilter mask = makeFilter(File, fmInclude, QStringLiteral("?report.txt"));
    QVERIFY(mask.MatchesFilter(name));
}

QTEST_GUILESS_MAIN(TestTextFilter)
#include "tst_textfilter.moc"
