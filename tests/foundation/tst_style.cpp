/*
 * Checks dark style switching. SetDarkStyleName chooses the style that SetDarkMode(true) applies,
 * ActiveStyleName reports the current one, and StyledColor and StyledFontColor return the given
 * colour in normal mode but the dark palette's colour in dark mode. An unknown name is reported
 * through the dialog layer, and the mode stays as it was. FollowSystemMode takes its choice from
 * the environment's dark flag. The cases share one application, so darkIsNormalUntilNamed must run
 * before any case sets a name.
 */
#include "common/fakedialoglayer.h"
#include "foundation/system/fakesystemenvironment.h"
#include "foundation/system/linuxsystemenvironment.h"
#include "foundation/system/windowstyle.h"

#include <QApplication>
#include <QStyle>
#include <QtTest>

using namespace qv;
using namespace Qt::StringLiterals;

class TestStyle : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Distances are symmetric. They are 0 for equal values and 255 for white against black, and a
    // value with its top byte set is 255 away from the same low bytes without it.
    void colorDistance_data()
    {
        QTest::addColumn<quint32>("a");
        QTest::addColumn<quint32>("b");
        QTest::addColumn<int>("distance");
        QTest::newRow("red and black") << quint32(0x0000FF) << quint32(0) << 147;
        QTest::newRow("equal") << quint32(0x123456) << quint32(0x123456) << 0;
        QTest::newRow("white and black") << quint32(0xFFFFFF) << quint32(0) << 255;
        QTest::newRow("one system colour") << quint32(0xFF000005) << quint32(0x000005) << 255;
        QTest::newRow("grey step") << quint32(0x101010) << quint32(0x131313) << 3;
        QTest::newRow("blue and green") << quint32(0xFF0000) << quint32(0x00FF00) << 208;
    }
    void colorDistance()
    {
        QFETCH(quint32, a);
        QFETCH(quint32, b);
        QFETCH(int, distance);
        QCOMPARE(ColorDistance(a, b), distance);
        QCOMPARE(ColorDistance(b, a), distance);
    }

    // The QColor overload gives the same 147 as the first row.
    void colorDistanceOfQColors() { QCOMPARE(ColorDistance(QColor(Qt::red), QColor(Qt::black)), 147); }

    void darkIsNormalUntilNamed()
    {
        const QString normal = ActiveStyleName();
        QVERIFY(!normal.isEmpty());
        // SetDarkMode(true) reports success, but with no dark style name set, the active style and
        // StyledColor stay normal.
        QVERIFY(SetDarkMode(true));
        QCOMPARE(ActiveStyleName(), normal);
        QCOMPARE(StyledColor(QPalette::Window, Qt::yellow), QColor(Qt::yellow));
    }

    void switchesToDarkAndBack()
    {
        const QString normal = ActiveStyleName();
        const QColor normalWindow = QApplication::palette().color(QPalette::Window);
        SetDarkStyleName(DarkStyleDefaultName());
        QVERIFY(SetDarkMode(true));
        // The dark style runs on the fusion style with a dark palette: a dark window and light
        // text.
        QCOMPARE(ActiveStyleName(), u"Windows10 Dark"_s);
        QCOMPARE(QApplication::style()->name(), u"fusion"_s);
        QVERIFY(QApplication::palette().color(QPalette::Window).lightness() < 80);
        QVERIFY(QApplication::palette().color(QPalette::WindowText).lightness() > 180);
        QCOMPARE(StyledColor(QPalette::Window, Qt::yellow), DarkPalette().color(QPalette::Window));
        QCOMPARE(StyledFontColor(Qt::yellow), DarkPalette().color(QPalette::WindowText));
        // Switching back restores the previous style name and the exact window colour from before.
        QVERIFY(SetDarkMode(false));
        QCOMPARE(ActiveStyleName(), normal);
        QCOMPARE(QApplication::palette().color(QPalette::Window), normalWindow);
        QCOMPARE(StyledColor(QPalette::Window, Qt::yellow), QColor(Qt::yellow));
    }

    void unknownStyleIsReported()
    {
        qvtest::FakeDialogLayer dialogs;
        const QString before = ActiveStyleName();
        SetDarkStyleName(u"Carbon Glass"_s);
        // With an unknown name SetDarkMode fails, asks the dialog layer once with the message and
        // keeps the current style.
        QVERIFY(!SetDarkMode(true));
        QCOMPARE(ActiveStyleName(), before);
        QCOMPARE(dialogs.asked.size(), 1);
        QCOMPARE(dialogs.asked[0].text, u"Style 'Carbon Glass' not found"_s);
        SetDarkStyleName(u"WINDOWS10 DARK"_s); // letter case does not matter
        QVERIFY(SetDarkMode(true));
        QCOMPARE(QApplication::style()->name(), u"fusion"_s);
        QVERIFY(SetDarkMode(false));
    }

    void followsSystem()
    {
        FakeSystemEnvironment env;
        SetDarkStyleName(DarkStyleDefaultName());
        env.dark = true;
        // The fake's dark flag drives both SystemUsesDarkMode and FollowSystemMode.
        QVERIFY(SystemUsesDarkMode());
        FollowSystemMode();
        QCOMPARE(ActiveStyleName(), u"Windows10 Dark"_s);
        env.dark = false;
        FollowSystemMode();
        QVERIFY(ActiveStyleName() != u"Windows10 Dark"_s);
    }

    void realAppearanceWithoutDesktopIsLight()
    {
        // No portal and no dark GNOME setting in a test run: light.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
        qputenv("GSETTINGS_BACKEND", "memory");
        QVERIFY(!LinuxSystemEnvironment().prefersDarkAppearance());
    }
};

QTEST_MAIN(TestStyle)
#include "tst_style.moc"
