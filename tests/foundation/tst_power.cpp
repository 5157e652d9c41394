/*
 * Qt tests check that the power helpers map each request onto a TPowerAction, honour the
 * confirmation answer, and report refusals and failures. Most tests use FakePowerControl and
 * FakeDialogLayer, whose performed and asked lists show what happened. Two tests start a private
 * D-Bus daemon with python-dbusmock's logind template, install a LogindPowerControl on it through
 * SetPower, and read the mock's call log. They skip when the tools are missing or the mock does
 * not come up.
 */
#include "common/fakedialoglayer.h"
#include "foundation/system/fakepowercontrol.h"
#include "foundation/system/logindpowercontrol.h"
#include "foundation/system/power.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace qv;
using namespace Qt::StringLiterals;

namespace {

const QString kPython = u"/usr/bin/python3"_s;

// A private bus with python-dbusmock's logind on it; calls are logged to a file.
class MockLogind {
public:
    // Starts dbus-daemon, reads its address from the first output line, then runs the logind
    // template on it; parameters go to -p. A failed start returns early with m_ready still false.
    // Readiness is polled up to 100 times at 50 ms, about 5 seconds, until login1 is registered.
    explicit MockLogind(const QString &parameters = QString())
    {
        m_bus.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s});
        if (!m_bus.waitForStarted(5000) || !m_bus.waitForReadyRead(5000))
            return;
        m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With this variable set, dbusmock's --system option puts the mock on the private bus
        // rather than the real system bus.
        env.insert(u"DBUS_SYSTEM_BUS_ADDRESS"_s, m_address);
        m_mock.setProcessEnvironment(env);
        QStringList args{u"-m"_s,     u"dbusmock"_s, u"--system"_s, u"--template"_s,
                         u"logind"_s, u"-l"_s,       logFile()};
        if (!parameters.isEmpty())
            args << u"-p"_s << parameters;
        m_mock.start(kPython, args);
        if (!m_mock.waitForStarted(5000))
            return;
        // A named connection lets the destructor disconnect it by the same name.
        m_connection = QDBusConnection::connectToBus(m_address, u"mocklogind"_s);
        for (int i = 0; i < 100 && m_connection.isConnected(); ++i) {
            if (m_connection.interface()->isServiceRegistered(u"org.freedesktop.login1"_s)) {
                m_ready = true;
                break;
            }
            QTest::qWait(50);
        }
    }
    // The mock stops before its bus. Each process gets 3 seconds after terminate before it is
    // killed.
    ~MockLogind()
    {
        QDBusConnection::disconnectFromBus(u"mocklogind"_s);
        for (QProcess *p : {&m_mock, &m_bus}) {
            p->terminate();
            if (!p->waitForFinished(3000)) {
                p->kill();
                p->waitForFinished();
            }
        }
    }
    bool ready() const { return m_ready; }
    QDBusConnection connection() const { return m_connection; }
    QString logFile() const { return m_dir.path() + u"/calls.log"_s; }
    QString calls() const
    {
        QFile f(logFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private:
    QTemporaryDir m_dir;
    QProcess m_bus;
    QProcess m_mock;
    QString m_address;
    // Starts as an unconnected connection, so connection() still returns something usable when
    // setup failed early.
    QDBusConnection m_connection{QString()};
    bool m_ready = false;
};

// Each QProcess::execute must exit with 0: python3 at the fixed path must import dbusmock, and
// dbus-daemon must be on PATH.
bool dbusmockAvailable()
{
    return QFile::exists(kPython) && QProcess::execute(kPython, {u"-c"_s, u"import dbusmock"_s}) == 0 &&
           QProcess::execute(u"sh"_s, {u"-c"_s, u"command -v dbus-daemon >/dev/null"_s}) == 0;
}

} // namespace

class TestPower : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void mapsActions_data()
    {
        // which selects the call in the switch; action is the single TPowerAction expected to be
        // performed.
        QTest::addColumn<int>("which");
        QTest::addColumn<int>("action");
        QTest::newRow("log off") << 0 << int(TPowerAction::LogOff);
        QTest::newRow("restart") << 1 << int(TPowerAction::Reboot);
        QTest::newRow("shut down") << 2 << int(TPowerAction::PowerOff);
        QTest::newRow("standby") << 3 << int(TPowerAction::Suspend);
        QTest::newRow("hibernate") << 4 << int(TPowerAction::Hibernate);
        // kEwxPowerOff with kEwxForce lands on the same PowerOff that a shutdown gives.
        QTest::newRow("exit with power-off flag") << 5 << int(TPowerAction::PowerOff);
    }
    void mapsActions()
    {
        QFETCH(int, which);
        QFETCH(int, action);
        FakePowerControl power;
        qvtest::FakeDialogLayer dialogs;
        QString error;
        bool ok = false;
        switch (which) {
        case 0:
            // An empty question means no confirmation, so no dialog is expected in any row.
            ok = ExitWindowsAction(QString(), kEwxLogOff | kEwxForceIfHung, kShutdownReasonPlanned, &error);
            break;
        case 1:
            ok = ShutdownAction(QString(), true, kShutdownReasonPlanned, &error);
            break;
        case 2:
            ok = ShutdownAction(QString(), false, kShutdownReasonPlanned, &error);
            break;
        case 3:
            ok = Suspend(false, &error);
            break;
        case 4:
            ok = Suspend(true, &error);
            break;
        case 5:
            ok = ExitWindowsAction(QString(), kEwxPowerOff | kEwxForce, 0, &error);
            break;
        }
        QVERIFY2(ok, qPrintable(error));
        QCOMPARE(power.performed, QList<TPowerAction>{TPowerAction(action)});
        QVERIFY(dialogs.asked.isEmpty());
    }

    void confirmationDecides()
    {
        FakePowerControl power;
        qvtest::FakeDialogLayer dialogs;
        // No cancels the first shutdown, yet the call still returns true; Yes then lets the second
        // one perform.
        dialogs.messageAnswers = {DialogLayer::ResultNo, DialogLayer::ResultYes};
        QVERIFY(ShutdownAction(u"Shut down now?"_s, false, kShutdownReasonPlanned));
        QVERIFY(power.performed.isEmpty());
        QVERIFY(ShutdownAction(u"Shut down now?"_s, false, kShutdownReasonPlanned));
        QCOMPARE(power.performed, QList<TPowerAction>{TPowerAction::PowerOff});
        QCOMPARE(dialogs.asked.size(), 2);
        QCOMPARE(dialogs.asked[0].text, u"Shut down now?"_s);
    }

    void refusalIsReportedBeforeAsking()
    {
        FakePowerControl power;
        // These are logind's Can* replies: na gives the unsupported message, no the not-allowed
        // one.
        power.allowed.insert(TPowerAction::Hibernate, u"na"_s);
        power.allowed.insert(TPowerAction::Reboot, u"no"_s);
        qvtest::FakeDialogLayer dialogs;
        QString error;
        QVERIFY(!Suspend(true, &error));
        QCOMPARE(error, u"The system does not support this action."_s);
        // The refusal is reported without showing the question.
        QVERIFY(!ShutdownAction(u"Restart?"_s, true, 0, &error));
        QCOMPARE(error, u"The system does not allow this action."_s);
        QVERIFY(power.performed.isEmpty());
        QVERIFY(dialogs.asked.isEmpty());
    }

    void failureIsReported()
    {
        FakePowerControl power;
        // The failing control's message reaches the caller through the error argument.
        power.fails = true;
        QString error;
        QVERIFY(!ShutdownAction(QString(), false, 0, &error));
        QCOMPARE(error, u"Interactive authentication required."_s);
    }

    void talksToLogind()
    {
        if (!dbusmockAvailable())
            QSKIP("python3-dbusmock or dbus-daemon is missing");
        MockLogind logind;
        if (!logind.ready())
            QSKIP("the mock logind did not start");
        LogindPowerControl control(logind.connection());
        // SetPower returns the previous control, which is put back before any check runs so that a
        // failing QVERIFY cannot leave this control installed.
        PowerControl *previous = SetPower(&control);
        // Log off terminates the session named by XDG_SESSION_ID, which the log shows as
        // TerminateSession "c7".
        qputenv("XDG_SESSION_ID", "c7");
        QString error;
        const bool rebooted = ShutdownAction(QString(), true, kShutdownReasonPlanned, &error);
        const bool suspended = Suspend(false, &error);
        const bool loggedOff =
            ExitWindowsAction(QString(), kEwxLogOff | kEwxForceIfHung, kShutdownReasonPlanned, &error);
        qunsetenv("XDG_SESSION_ID");
        SetPower(previous);
        QVERIFY2(rebooted && suspended && loggedOff, qPrintable(error));
        const QString calls = logind.calls();
        // The Can query appears in the log, and True is the boolean argument that logind's Reboot
        // and Suspend take.
        QVERIFY2(calls.contains(u"CanReboot"_s) && calls.contains(u"Reboot True"_s), qPrintable(calls));
        QVERIFY2(calls.contains(u"Suspend True"_s), qPrintable(calls));
        QVERIFY2(calls.contains(u"TerminateSession \"c7\""_s), qPrintable(calls));
        // A reboot must not turn into a power-off.
        QVERIFY(!calls.contains(u"PowerOff"_s));
    }

    void logindRefusalPerformsNothing()
    {
        if (!dbusmockAvailable())
            QSKIP("python3-dbusmock or dbus-daemon is missing");
        // The mock answers no for hibernate and na for power-off.
        MockLogind logind(u"{\"CanHibernate\": \"no\", \"CanPowerOff\": \"na\"}"_s);
        if (!logind.ready())
            QSKIP("the mock logind did not start");
        LogindPowerControl control(logind.connection());
        PowerControl *previous = SetPower(&control);
        QString error;
        const bool hibernated = Suspend(true, &error);
        const bool poweredOff = ShutdownAction(QString(), false, 0, &error);
        SetPower(previous);
        QVERIFY(!hibernated);
        QVERIFY(!poweredOff);
        const QString calls = logind.calls();
        // The capability is queried, but neither action is invoked.
        QVERIFY2(calls.contains(u"CanHibernate"_s), qPrintable(calls));
        QVERIFY2(!calls.contains(u"Hibernate True"_s), qPrintable(calls));
        QVERIFY2(!calls.contains(u"PowerOff True"_s), qPrintable(calls));
    }

    void missingLogindIsAFailure()
    {
        // An address with no socket behind it gives an unconnected bus. The call must then fail
        // with a non-empty message.
        LogindPowerControl control(
            QDBusConnection::connectToBus(u"unix:path=/nonexistent/bus"_s, u"nobus"_s));
        PowerControl *previous = SetPower(&control);
        QString error;
        const bool ok = Suspend(false, &error);
        SetPower(previous);
        QVERIFY(!ok);
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPower)
#include "tst_power.moc"
