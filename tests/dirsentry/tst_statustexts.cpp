/*
 * Data-driven Qt tests for display texts, the interval setting and start-up switch parsing. Each
 * *_data slot fills a table of rows, and its partner slot is run once per row, fetching the
 * columns and comparing the result with the expected value. Every check is made against fixed
 * expected output only, so a change in wording, rounding or switch spelling must be matched here.
 */
#include "dirsentry/dirsentrystartup.h"
#include "dirsentry/intervalsetting.h"
#include "dirsentry/statustexts.h"

#include <QLocale>
#include <QTest>

class TestStatusTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void countdown_data();
    void countdown();
    void fileCount_data();
    void fileCount();
    void interval_data();
    void interval();
    void options_data();
    void options();
};

void TestStatusTexts::countdown_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("periodic");
    QTest::addColumn<QString>("text");
    // 5400 s is one hour and thirty minutes. In the expected text the hour and minute parts follow
    // each other without a space. The rows for 600 and 599 bracket the point where a seconds part
    // starts to appear.
    QTest::newRow("hours") << 5400 << true << QStringLiteral("1 h30 m");
    QTest::newRow("hour and minute") << 3661 << true << QStringLiteral("1 h1 m");
    QTest::newRow("ten minutes") << 600 << true << QStringLiteral("10 m");
    QTest::newRow("minutes and seconds") << 599 << true << QStringLiteral("9 m 59 s");
    QTest::newRow("seconds") << 59 << true << QStringLiteral("59 s");
    // With periodic false the expected text is the on-demand wording. The -1 count is what
    // IntervalSetting::ToSeconds returns for off.
    QTest::newRow("off") << -1 << false << QStringLiteral("on demand");
}

void TestStatusTexts::countdown()
{
    QFETCH(int, seconds);
    QFETCH(bool, periodic);
    QFETCH(QString, text);
    QCOMPARE(StatusTexts::Countdown(seconds, periodic), text);
}

void TestStatusTexts::fileCount_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << 0 << QStringLiteral("No files");
    QTest::newRow("one") << 1 << QStringLiteral("1 file");
    QTest::newRow("some") << 9999 << QStringLiteral("9999 files");
    // The expected texts put a group separator in 12345 but not in 9999.
    QTest::newRow("many") << 12345 << QStringLiteral("12,345 files");
}

void TestStatusTexts::fileCount()
{
    QFETCH(int, count);
    QFETCH(QString, text);
    // The default locale is set before the call so that the separator expected in 12,345 is a
    // comma on any machine. QLocale::setDefault stays in force for the rest of the process.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(StatusTexts::FileCount(count), text);
}

void TestStatusTexts::interval_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("seconds"); // what the display gives back when periodic
    QTest::newRow("90 minutes") << 5400 << int(IntervalSetting::Minutes) << 90 << 5400;
    // 7300 s maps to 2 hours, and reading that back gives 7200. Likewise 350 s maps to 5 minutes,
    // not 6, and comes back as 300. Only the whole value in the chosen unit survives.
    QTest::newRow("rounded to hours") << 7300 << int(IntervalSetting::Hours) << 2 << 7200;
    QTest::newRow("rounded to minutes") << 350 << int(IntervalSetting::Minutes) << 5 << 300;
    QTest::newRow("seconds") << 90 << int(IntervalSetting::Seconds) << 90 << 90;
    // A stored -1 and a stored 0 both map to a 10-minute setting, so switching periodic back on
    // yields 600 seconds.
    QTest::newRow("off") << -1 << int(IntervalSetting::Minutes) << 10 << 600;
    QTest::newRow("zero") << 0 << int(IntervalSetting::Minutes) << 10 << 600;
}

void TestStatusTexts::interval()
{
    QFETCH(int, stored);
    QFETCH(int, unit);
    QFETCH(int, value);
    QFETCH(int, seconds);
    const IntervalSetting s = IntervalSetting::FromSeconds(stored);
    QCOMPARE(int(s.unit), unit);
    QCOMPARE(s.value, value);
    QCOMPARE(IntervalSetting::ToSeconds(true, s.unit, s.value), seconds);
    // With periodic false, ToSeconds returns -1 whatever the unit and value.
    QCOMPARE(IntervalSetting::ToSeconds(false, s.unit, s.value), -1);
}

void TestStatusTexts::options_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("hide");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("force");
    QTest::newRow("autostart") << QStringList{QStringLiteral("/hide"), QStringLiteral("/force")} << true << false << true;
    // A switch may start with '-' or '/', may be shortened and ignores letter case: -F sets force
    // and /da sets dark.
    QTest::newRow("abbreviated") << QStringList{QStringLiteral("-F"), QStringLiteral("/da")} << false << true << true;
    // A bare slash sets hide. A word without a prefix, or an unknown switch such as /x, sets
    // nothing.
    QTest::newRow("slash alone is hide") << QStringList{QStringLiteral("/")} << true << false << false;
    QTest::newRow("other words") << QStringList{QStringLiteral("force"), QStringLiteral("/x")} << false << false << false;
}

void TestStatusTexts::options()
{
    QFETCH(QStringList, args);
    QFETCH(bool, hide);
    QFETCH(bool, dark);
    QFETCH(bool, force);
    // A fresh DirsentryStartup is built for each row, so flags from an earlier row cannot carry
    // over.
    DirsentryStartup s;
    s.ParseOptions(args);
    QCOMPARE(s.hide, hide);
    QCOMPARE(s.dark, dark);
    QCOMPARE(s.force, force);
}

QTEST_GUILESS_MAIN(TestStatusTexts)
#include "tst_statustexts.moc"
