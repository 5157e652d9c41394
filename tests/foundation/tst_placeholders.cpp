/*
 * Qt tests fix how placeholder text such as %date% or %perspath% is expanded and how the
 * placeholder lists are shaped. Date tests pin the clock with FixedClockForTesting and pass the
 * fixed values from testValues, so each result depends only on the row's time and count. Path
 * tests use the same values, except one that builds a fake home with XDG folder settings in the
 * environment and lets the real lookup run. The default locale is set to C first, so day and month
 * names come out in English.
 */
#include "foundation/clock.h"
#include "foundation/placeholderexpansion.h"
#include "foundation/placeholders.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using namespace qv;

namespace {

// Fixed folder and name values keep expansions the same on any machine running the tests.
PlaceholderValues testValues()
{
    PlaceholderValues v;
    v.userName = QStringLiteral("anna");
    v.computerName = QStringLiteral("box");
    v.documents = QStringLiteral("/home/anna/Dokumente");
    v.appData = QStringLiteral("/home/anna/.config");
    v.localAppData = QStringLiteral("/home/anna/.local/share");
    v.profile = QStringLiteral("/home/anna");
    v.desktop = QStringLiteral("/home/anna/Schreibtisch");
    v.programFiles = QStringLiteral("/usr/lib");
    v.commonProgramFiles = QStringLiteral("/usr/share");
    v.programFolder = QStringLiteral("/usr/bin");
    v.allUsersProfile = QStringLiteral("/var/lib");
    return v;
}

} // namespace

class TestPlaceholders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Day and month names follow the default locale, so it is fixed to C to get the expected
    // English names.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    // Resets the clock with a null QDateTime after every slot, so a time set in one slot does not
    // carry into the next.
    void cleanup() { SetClockForTesting(QDateTime()); }

    void date_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("text");
        // count is the run number that alternating placeholders such as %d#7% cycle through.
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expanded");
        const QDateTime sun3Jan(QDate(2021, 1, 3), QTime(7, 8, 9));
        const QDateTime tue31Dec(QDate(2024, 12, 31), QTime(23, 59, 1));
        const QDateTime wed4Dec(QDate(2010, 12, 4), QTime(14, 5, 0));
        QTest::newRow("date") << wed4Dec << "/b/%date%" << 0 << "/b/2010-12-04";
        // Names match regardless of case.
        QTest::newRow("capitals") << wed4Dec << "%DATE%-%Date%" << 0 << "2010-12-04-2010-12-04";
        // %yaw% gives the ISO week-year and week. Early January can therefore belong to week 53 of
        // the previous year, and late December to week 1 of the next.
        QTest::newRow("yaw in week 53 of the year before") << sun3Jan << "%yaw%" << 0 << "2020-53";
        QTest::newRow("yaw in week 1 of the next year") << tue31Dec << "%yaw%" << 0 << "2025-01";
        // %day% is the day of the year in three digits, %dom% the day of the month in two, and
        // %dnw% the ISO weekday number, with Sunday as 7.
        QTest::newRow("week, day, dom") << sun3Jan << "%week% %day% %dom% %dnw%" << 0 << "53 003 03 7";
        // %dow% is the short day name, %ldow% the long one and %lmonth% the long month name.
        QTest::newRow("names") << wed4Dec << "%dow% %ldow% %lmonth%" << 0 << "Sat Saturday December";
        // Even a month of 31 days would span only 5 full weeks, so getting 6 here shows that a
        // partial first week is counted.
        QTest::newRow("week of month") << QDateTime(QDate(2021, 8, 31), QTime()) << "%wom%" << 0 << "6";
        QTest::newRow("week of month first") << sun3Jan << "%wom%" << 0 << "1";
        QTest::newRow("month, year") << sun3Jan << "%month%.%year%" << 0 << "01.2021";
        // %time% is hours, minutes and seconds, two digits each, with no separators.
        QTest::newRow("time") << sun3Jan << "%time% %hour%:%minute%" << 0 << "070809 07:08";
        QTest::newRow("names of user and computer")
            << sun3Jan << "%user%@%computer% %username%@%computername%" << 0 << "anna@box anna@box";
        // %volume% and %mode% are dropped here rather than left in place.
        QTest::newRow("engine fields removed") << sun3Jan << "a%volume%b%mode%c" << 0 << "abc";
        // Unknown names and a lone percent sign pass through untouched.
        QTest::newRow("unknown stays") << sun3Jan << "%nothing% 100%" << 0 << "%nothing% 100%";
        // Day 3 of the year: (3 - 1) mod 7 + 1 = 3.
        QTest::newRow("alternating days") << sun3Jan << "d%d#7%" << 1 << "d3";
        // With count 0, an alternating placeholder that has a length is kept as written.
        QTest::newRow("alternating days, count 0") << sun3Jan << "d%d#7%" << 0 << "d%d#7%";
        // Count 13 with length 12 gives (13 - 1) mod 12 + 1 = 1. It is padded to the number of
        // digits in 12, giving 01.
        QTest::newRow("alternating versions") << sun3Jan << "v%v#12%" << 13 << "v01";
        // A length of 100 has three digits, so 5 becomes 005.
        QTest::newRow("alternating versions 3 digits") << sun3Jan << "%V#100%" << 5 << "005";
        // ISO week 53: (53 - 1) mod 4 + 1 = 1.
        QTest::newRow("alternating weeks") << sun3Jan << "%w#4%" << 1 << "1";
        // %m#5% uses the month: December, month 12, gives (12 - 1) mod 5 + 1 = 2.
        QTest::newRow("alternating months") << wed4Dec << "%m#5%" << 1 << "2";
        // A length that is not a number removes the placeholder.
        QTest::newRow("alternating not a number") << sun3Jan << "a%d#x%b" << 1 << "ab";
        // A length of zero removes the placeholder as well.
        QTest::newRow("alternating zero") << sun3Jan << "a%d#0%b" << 1 << "ab";
        // Each placeholder uses its own length. At count 4, (4 - 1) mod 2 + 1 = 2 and (4 - 1) mod
        // 3 + 1 = 1.
        QTest::newRow("alternating twice") << sun3Jan << "%v#2%-%v#3%" << 4 << "2-1";
        // The ? form, which has no length yet, is removed even with count 0.
        QTest::newRow("alternating literal removed") << sun3Jan << "a%d#?%b" << 0 << "ab";
    }
    void date()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(QString, expanded);
        // Pins the time that the expansion reads for this row.
        FixedClockForTesting clock(now);
        QCOMPARE(ExpandDatePlaceholders(text, count, testValues()), expanded);
    }

    void localeNamesWithoutDots()
    {
        FixedClockForTesting clock(QDateTime(QDate(2024, 5, 13), QTime(1, 0)));
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); // "lun." and "mai"
        const QString s = ExpandDatePlaceholders(QStringLiteral("%dow%"), 0, testValues());
        // The locale is reset before the checks, so a failing QVERIFY, which returns early, cannot
        // leave French set for later slots.
        QLocale::setDefault(QLocale::c());
        // Dots from the locale's abbreviated names are stripped while the name itself stays.
        QVERIFY(!s.contains(QLatin1Char('.')));
        QVERIFY(s.startsWith(QStringLiteral("lun")));
    }

    void path_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expanded");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("documents") << "%perspath%/Mail"
                                   << "/home/anna/Dokumente/Mail";
        QTest::newRow("profile and desktop") << "%PROFILE%|%desktop%"
                                             << "/home/anna|/home/anna/Schreibtisch";
        // %apppath% and %appdata% both map to appData.
        QTest::newRow("config") << "%apppath%|%appdata%"
                                << "/home/anna/.config|/home/anna/.config";
        QTest::newRow("local data") << "%localappdata%"
                                    << "/home/anna/.local/share";
        // %progpath% maps to programFolder, while %progfiles% gives programFiles.
        QTest::newRow("program") << "%progpath%|%progfiles%"
                                 << "/usr/bin|/usr/lib";
        QTest::newRow("names") << "%username%@%computername%"
                               << "anna@box";
        // The short forms %user% and %computer% are removed by ExpandPathPlaceholders; only the
        // long forms give names here.
        QTest::newRow("short names removed") << "a%user%b%computer%c"
                                             << "abc";
        // Names in the style of Windows environment variables map onto the same values.
        QTest::newRow("system folders")
            << "%programfiles%|%commonprogramfiles(x86)%|%programdata%|%userprofile%"
            << "/usr/lib|/usr/share|/var/lib|/home/anna";
        // Date names are left for ExpandDatePlaceholders.
        QTest::newRow("dates stay") << "%date%"
                                    << "%date%";
    }
    void path()
    {
        QFETCH(QString, text);
        QFETCH(QString, expanded);
        QCOMPARE(ExpandPathPlaceholders(text, testValues()), expanded);
    }

    // The real values come from the XDG folders of the user.
    void systemFoldersFromXdg()
    {
        // The environment is pointed at a temporary home. The scope guard restores it even when a
        // check returns early, and variables that were unset, for which qgetenv gives a null
        // array, are unset again rather than set to empty.
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME"),
                         oldData = qgetenv("XDG_DATA_HOME");
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            oldConfig.isNull() ? (void)qunsetenv("XDG_CONFIG_HOME")
                               : (void)qputenv("XDG_CONFIG_HOME", oldConfig);
            oldData.isNull() ? (void)qunsetenv("XDG_DATA_HOME") : (void)qputenv("XDG_DATA_HOME", oldData);
        });
        qputenv("HOME", home.path().toUtf8());
        // With XDG_CONFIG_HOME unset, the config folder defaults to $HOME/.config, which is where
        // user-dirs.dirs is written below.
        qunsetenv("XDG_CONFIG_HOME");
        // The trailing slash here is expected to be gone from %localappdata%.
        qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data/")).toUtf8());
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral(".config")));
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("Dokumente")));
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("Öffentlich")));
        QFile dirs(home.path() + QStringLiteral("/.config/user-dirs.dirs"));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        // Entries refer to $HOME, which the lookup must replace with the temporary home.
        dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\nXDG_PUBLICSHARE_DIR=\"$HOME/"
                   "\xc3\x96\x66\x66\x65ntlich\"\n");
        dirs.close();
        const QString h = home.path();
        QCOMPARE(ExpandPathPlaceholders(
                     QStringLiteral("%perspath%|%appdata%|%localappdata%|%userprofile%|%public%")),
                 QStringList({h + QStringLiteral("/Dokumente"), h + QStringLiteral("/.config"),
                              h + QStringLiteral("/data"), h, h + QStringLiteral("/Öffentlich")})
                     .join(QLatin1Char('|')));
        // %progpath% is the folder of the running test binary.
        QCOMPARE(ExpandPathPlaceholders(QStringLiteral("%progpath%")),
                 QCoreApplication::applicationDirPath());
    }

    void pathBefore_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("before");
        // The result runs up to and including the last separator before the first placeholder.
        QTest::newRow("date folder") << "/Backup/%date%/Mail"
                                     << "/Backup/";
        // With no placeholder, the whole path is returned.
        QTest::newRow("no placeholder") << "/Backup/Mail"
                                        << "/Backup/Mail";
        QTest::newRow("placeholder in a name") << "/Backup/Mail/x%v#3%.zip"
                                               << "/Backup/Mail/";
        // A placeholder at the start leaves an empty result.
        QTest::newRow("placeholder first") << "%perspath%/x"
                                           << "";
        QTest::newRow("relative") << "b/%date%"
                                  << "b/";
    }
    void pathBefore()
    {
        QFETCH(QString, path);
        QFETCH(QString, before);
        QCOMPARE(PathBeforePlaceholders(path), before);
    }

    void lists()
    {
        // The expected sizes guard against entries being added or dropped unnoticed; index 12 is
        // the last device entry, since there are 13.
        QCOMPARE(DatePlaceholders().size(), 14);
        QCOMPARE(TimePlaceholders().size(), 11);
        QCOMPARE(PathPlaceholders().size(), 11);
        QCOMPARE(SystemPlaceholders().size(), 10);
        QCOMPARE(MailSubjectPlaceholders().size(), 8);
        QCOMPARE(DevicePlaceholders().size(), 13);
        QCOMPARE(ExternalProgramPlaceholders().size(), 10);
        QCOMPARE(LogNamePlaceholders().size(), 10);
        QCOMPARE(DevicePlaceholders().at(12).nameText(), QStringLiteral("%year%"));
        QCOMPARE(DevicePlaceholders().at(1).descriptionText(), QStringLiteral("Date (e.g. 2010-12-04)"));
        // An entry may have an empty description.
        QCOMPARE(DatePlaceholders().at(12).descriptionText(), QString());
        // Every listed date, time, path and system placeholder is expanded by one of the functions.
        FixedClockForTesting clock(QDateTime(QDate(2021, 1, 3), QTime(7, 8, 9)));
        // Each date and time name is passed through AlternatingPlaceholder with length 5, which
        // fills in the ?-form as the check at the end shows, then expanded with count 1. Any %
        // left over means a name that the expansion does not handle.
        for (const PlaceholderList *list : {&DatePlaceholders(), &TimePlaceholders()}) {
            for (const Placeholder &p : *list) {
                const QString expanded =
                    ExpandDatePlaceholders(AlternatingPlaceholder(p.nameText(), 5), 1, testValues());
                QVERIFY2(!expanded.contains(QLatin1Char('%')), p.name);
            }
        }
        // Path and system names need no clock and use the fixed values.
        for (const PlaceholderList *list : {&PathPlaceholders(), &SystemPlaceholders()})
            for (const Placeholder &p : *list)
                QVERIFY2(!ExpandPathPlaceholders(p.nameText(), testValues()).contains(QLatin1Char('%')),
                         p.name);
        QVERIFY(IsAlternatingPlaceholder(QStringLiteral("%d#?%")));
        QCOMPARE(AlternatingPlaceholder(QStringLiteral("%d#?%"), 14), QStringLiteral("%d#14%"));
    }
};

QTEST_GUILESS_MAIN(TestPlaceholders)
#include "tst_placeholders.moc"
