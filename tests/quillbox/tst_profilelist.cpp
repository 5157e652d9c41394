// The profile list: display names, the choice of the default, lookups.
#include "quillbox/profilelist.h"

#include <QtTest>

// Tests how TProfileList picks a default profile, names profiles for display and finds them by
// key. AddProfile takes a key, a path, a full path, a flag that makes GetPathName show the path
// under "<Thunderbird>/", and a default flag. DefaultProfile() returns the chosen key, stores it
// in DefProfile and leaves the Default flag set on that profile alone. The data rows trace the
// order of preference: the first flagged profile, then a key equal to default-release in any
// letter case, then the key "default", then a path ending in ".default-release", and last the
// first profile. Lookups by key ignore letter case, while SetDefaultFromPath needs the path's
// exact case.
class TestProfileList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaultProfile_data();
    void defaultProfile();
    void displayNames();
    void lookupIgnoresCase();
    void defaultFromPathIsExact();
    void staleDefProfileIsNotChosen();
};

// keys "name:fullpath:default" separated by ","; the expected default key.
void TestProfileList::defaultProfile_data()
{
    QTest::addColumn<QString>("entries");
    QTest::addColumn<QString>("expected");
    // With no profiles the default is an empty key.
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("single") << "solo:/p/a:0"
                            << "solo";
    QTest::newRow("flagged") << "a:/p/a:0,b:/p/b:1,c:/p/c:0"
                             << "b";
    // Two flagged profiles: the first one wins, and c's flag is cleared afterwards.
    QTest::newRow("first flag wins") << "a:/p/a:0,b:/p/b:1,c:/p/c:1"
                                     << "b";
    // Without any flag, the key default-release beats the first entry, a.
    QTest::newRow("default-release without flag") << "a:/p/a:0,default-release:/p/x:0,c:/p/c:0"
                                                  << "default-release";
    QTest::newRow("default-release any case") << "a:/p/a:0,Default-Release:/p/x:0"
                                              << "Default-Release";
    // The key "default" outranks a path that ends in ".default-release".
    QTest::newRow("default before extension") << "a:/p/a.default-release:0,default:/p/d:0"
                                              << "default";
    // The path ending matches regardless of letter case and of a trailing separator.
    QTest::newRow("extension") << "a:/p/a:0,b:/p/x.DEFAULT-RELEASE/:0"
                               << "b";
    // Nothing matches, so the first profile is taken.
    QTest::newRow("first") << "a:/p/a:0,b:/p/b:0"
                           << "a";
}

void TestProfileList::defaultProfile()
{
    QFETCH(QString, entries);
    QFETCH(QString, expected);
    TProfileList list;
    // Each entry "name:path:flag" passes the path both as the path and as the full path, with the
    // display flag false.
    for (const QString &entry : entries.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList f = entry.split(QLatin1Char(':'));
        list.AddProfile(f[0], f[1], f[1], false, f[2] == QLatin1String("1"));
    }
    QCOMPARE(list.DefaultProfile(), expected);
    QCOMPARE(list.DefProfile, expected);
    // Only the chosen profile keeps Default set, so a second flag in the data is cleared.
    for (int i = 0; i < list.Count(); ++i)
        QCOMPARE(list.Profile(i).Default, list.Key(i) == expected);
}

void TestProfileList::displayNames()
{
    TProfileList list;
    list.AddProfile(QStringLiteral("work"), QStringLiteral("w"), QStringLiteral("/t/w"), true, false);
    list.AddProfile(QStringLiteral("home"), QStringLiteral("/h"), QStringLiteral("/h"), false, true);
    // Called for its effect of setting the default, which GetProfileName then shows.
    list.DefaultProfile();
    // The default profile is shown as "Default user" instead of its key.
    QCOMPARE(list.GetProfileName(QStringLiteral("home")), QStringLiteral("Default user"));
    QCOMPARE(list.GetProfileName(QStringLiteral("work")), QStringLiteral("work"));
    // An unknown key is shown as itself, while its path name is empty.
    QCOMPARE(list.GetProfileName(QStringLiteral("gone")), QStringLiteral("gone"));
    // The display flag set gives the path under "<Thunderbird>/"; home, with the flag clear, shows
    // its path as it is.
    QCOMPARE(list.GetPathName(QStringLiteral("work")), QStringLiteral("<Thunderbird>/w"));
    QCOMPARE(list.GetPathName(QStringLiteral("home")), QStringLiteral("/h"));
    QCOMPARE(list.GetPathName(QStringLiteral("gone")), QString());
    // The "Default user" name moves with the default.
    list.SetDefault(QStringLiteral("work"));
    QCOMPARE(list.GetProfileName(QStringLiteral("work")), QStringLiteral("Default user"));
    QCOMPARE(list.GetProfileName(QStringLiteral("home")), QStringLiteral("home"));
}

void TestProfileList::lookupIgnoresCase()
{
    TProfileList list;
    list.AddProfile(QStringLiteral("Jürgen"), QStringLiteral("j"), QStringLiteral("/t/j"), true, false);
    // Letter case is ignored for non-ASCII letters too (ü and Ü), but "juergen" is a different
    // spelling and is not found.
    QVERIFY(list.IsInList(QStringLiteral("JÜRGEN")));
    QVERIFY(list.NotInList(QStringLiteral("juergen")));
    QCOMPARE(list.GetFullPath(QStringLiteral("jürgen")), QStringLiteral("/t/j"));
}

void TestProfileList::defaultFromPathIsExact()
{
    TProfileList list;
    list.AddProfile(QStringLiteral("a"), QStringLiteral("x.Default"), QStringLiteral("/t/x.Default"), true,
                    true);
    list.AddProfile(QStringLiteral("b"), QStringLiteral("x.default"), QStringLiteral("/t/x.default"), true,
                    false);
    // A trailing separator is ignored but case is not, so b is chosen over the flagged a.
    list.SetDefaultFromPath(QStringLiteral("x.default/"));
    QCOMPARE(list.DefProfile, QStringLiteral("b"));
    // No path matches "X.DEFAULT" exactly, so DefProfile stays b.
    list.SetDefaultFromPath(QStringLiteral("X.DEFAULT"));
    QCOMPARE(list.DefProfile, QStringLiteral("b"));
}

void TestProfileList::staleDefProfileIsNotChosen()
{
    TProfileList list;
    list.AddProfile(QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("/t/a"), true, false);
    list.AddProfile(QStringLiteral("b"), QStringLiteral("b"), QStringLiteral("/t/b"), true, false);
    // A default naming a key that is not in the list is ignored, and the first profile is chosen.
    list.SetDefault(QStringLiteral("vanished"));
    QCOMPARE(list.DefaultProfile(), QStringLiteral("a"));
}

QTEST_GUILESS_MAIN(TestProfileList)
#include "tst_profilelist.moc"
