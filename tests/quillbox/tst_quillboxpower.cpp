// The power action after an automatic run, against the fake power control.
#include "foundation/system/fakepowercontrol.h"
#include "quillbox/quillboxpower.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using qv::TPowerAction;

// Maps the parsed /end: and /suspend: options to a power action and runs it against
// FakePowerControl. The tests check either the actions the fake records or the error text
// returned.
class TestQuillboxPower : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void mapping_data();
    void mapping();
    void refusal_data();
    void refusal();
};

// Each row gives an argument list and the action expected from it, with -1 for no action.
void TestQuillboxPower::mapping_data()
{
    // The command line as a user types it; "-" = no action.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("action");
    QTest::newRow("none") << QStringList{u"/f"_s} << -1;
    QTest::newRow("shutdown") << QStringList{u"/end:s"_s} << int(TPowerAction::PowerOff);
    QTest::newRow("lockdown") << QStringList{u"/end:l"_s} << int(TPowerAction::PowerOff);
    QTest::newRow("poweroff") << QStringList{u"/end:p"_s} << int(TPowerAction::PowerOff);
    QTest::newRow("restart") << QStringList{u"/end:restart"_s} << int(TPowerAction::Reboot);
    QTest::newRow("logoff") << QStringList{u"/end:logoff"_s} << int(TPowerAction::LogOff);
    QTest::newRow("standby") << QStringList{u"/suspend:standby"_s} << int(TPowerAction::Suspend);
    QTest::newRow("hibernate") << QStringList{u"/suspend:h"_s} << int(TPowerAction::Hibernate);
    // When both options are given, the end mode decides and the suspend mode is ignored.
    QTest::newRow("end wins over suspend")
        << QStringList{u"/suspend:h"_s, u"/end:re"_s} << int(TPowerAction::Reboot);
    // An unknown end word leaves dmNone, so the suspend mode is used.
    QTest::newRow("unknown end word, suspend follows")
        << QStringList{u"/end:nap"_s, u"/suspend:s"_s} << int(TPowerAction::Suspend);
}

// The fake is never passed to RunAfterRunAction, yet its performed list is checked afterwards.
// Each row expects success with an empty message and either exactly one recorded action or none.
void TestQuillboxPower::mapping()
{
    QFETCH(QStringList, args);
    QFETCH(int, action);
    QuillboxOptions o;
    o.Parse(args);
    const std::optional<TPowerAction> mapped = AfterRunAction(o.LogOffMode, o.SuspendMode);
    QCOMPARE(mapped ? int(*mapped) : -1, action);

    qv::FakePowerControl power;
    QString message;
    QVERIFY(RunAfterRunAction(o.LogOffMode, o.SuspendMode, &message));
    QCOMPARE(message, QString());
    if (action < 0)
        QVERIFY(power.performed.isEmpty());
    else
        QCOMPARE(power.performed, QList<TPowerAction>{TPowerAction(action)});
}

// The message has two lines. The first names what failed: shutting down or logging off versus
// suspending. The second gives the system's reason.
void TestQuillboxPower::refusal_data()
{
    QTest::addColumn<int>("down");
    QTest::addColumn<int>("suspend");
    QTest::addColumn<QString>("allowed"); // what the system answers when asked; "fail": allowed, then refused
    QTest::addColumn<QString>("message");
    QTest::newRow("shutdown refused by polkit")
        << int(dmShutdown) << int(smNone) << u"fail"_s
        << u"  *** Error on shutting down or logging off!\nInteractive authentication required."_s;
    QTest::newRow("logoff not allowed")
        << int(dmLogOff) << int(smNone) << u"no"_s
        << u"  *** Error on shutting down or logging off!\nThe system does not allow this action."_s;
    QTest::newRow("hibernate not supported")
        << int(dmNone) << int(smHibernate) << u"na"_s
        << u"  *** Error on suspending system!\nThe system does not support this action."_s;
    QTest::newRow("standby refused")
        << int(dmNone) << int(smStandby) << u"fail"_s
        << u"  *** Error on suspending system!\nInteractive authentication required."_s;
}

// Dereferencing the optional holds only because every row's mode pair maps to an action. With
// "fail" the fake refuses when acting; otherwise the row's answer is stored for the checked
// action.
void TestQuillboxPower::refusal()
{
    QFETCH(int, down);
    QFETCH(int, suspend);
    QFETCH(QString, allowed);
    QFETCH(QString, message);
    qv::FakePowerControl power;
    const TPowerAction action = *AfterRunAction(TDownMode(down), TSuspendMode(suspend));
    if (allowed == u"fail"_s)
        power.fails = true;
    else
        power.allowed.insert(action, allowed);
    QString got;
    QVERIFY(!RunAfterRunAction(TDownMode(down), TSuspendMode(suspend), &got));
    QCOMPARE(got, message);
}

QTEST_GUILESS_MAIN(TestQuillboxPower)
#include "tst_quillboxpower.moc"
