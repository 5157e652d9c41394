/*
 * Drives systemd-logind over D-Bus. can() calls the manager's Can<Action> method and returns its
 * answer string. perform() calls the action method, or for log-off ends the caller's session,
 * found by XDG_SESSION_ID or else by process id. The default instance takes the system bus on each
 * call, the other the connection it was given. Every call blocks for up to two minutes, and an
 * error reply's text goes to *error.
 */
#include "logindpowercontrol.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>

namespace qv {
namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");

// LogOff leaves the switch and ends at TerminateSession. A switch without default lets the
// compiler warn when an enumerator is not handled.
QString methodName(TPowerAction action)
{
    switch (action) {
    case TPowerAction::PowerOff:
        return QStringLiteral("PowerOff");
    case TPowerAction::Reboot:
        return QStringLiteral("Reboot");
    case TPowerAction::Suspend:
        return QStringLiteral("Suspend");
    case TPowerAction::Hibernate:
        return QStringLiteral("Hibernate");
    case TPowerAction::LogOff:
        break;
    }
    return QStringLiteral("TerminateSession");
}

// Sends and waits; polkit may ask the user for a password meanwhile, so the
// windows go on being painted.
QDBusMessage callAndWait(const QDBusConnection &bus, const QDBusMessage &call, QString *error)
{
    // The time-out is 120000 ms, two minutes, so a password dialog has time. The error name stands
    // in as text when the reply carries no message.
    const QDBusMessage reply = bus.call(call, QDBus::BlockWithGui, 120000);
    if (reply.type() == QDBusMessage::ErrorMessage && error)
        *error = reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
    return reply;
}

} // namespace

// m_bus is built from an empty connection name and is not read while m_systemBus is true.
LogindPowerControl::LogindPowerControl() : m_systemBus(true), m_bus(QString()) {}

LogindPowerControl::LogindPowerControl(const QDBusConnection &bus) : m_systemBus(false), m_bus(bus) {}

QDBusConnection LogindPowerControl::bus() const
{
    // Connected on first use, not at program start.
    return m_systemBus ? QDBusConnection::systemBus() : m_bus;
}

// E.g. PowerOff asks "CanPowerOff". An empty result means no connection, an error reply or a reply
// without arguments.
QString LogindPowerControl::can(TPowerAction action, QString *error)
{
    if (action == TPowerAction::LogOff)
        return QStringLiteral("yes"); // a user may always end the own session
    const QDBusConnection connection = bus();
    if (!connection.isConnected()) {
        if (error)
            *error = connection.lastError().message();
        return QString();
    }
    const QDBusMessage reply = callAndWait(
        connection,
        QDBusMessage::createMethodCall(kService, kPath, kManager, QStringLiteral("Can") + methodName(action)),
        error);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return QString();
    return reply.arguments().constFirst().toString();
}

bool LogindPowerControl::perform(TPowerAction action, QString *error)
{
    const QDBusConnection connection = bus();
    if (!connection.isConnected()) {
        if (error)
            *error = connection.lastError().message();
        return false;
    }
    QDBusMessage call;
    if (action == TPowerAction::LogOff) {
        // With a session id the manager ends that session by id; otherwise the session object is
        // looked up by this process's id, and its own Terminate method is called.
        const QString session = qEnvironmentVariable("XDG_SESSION_ID");
        if (!session.isEmpty()) {
            call =
                QDBusMessage::createMethodCall(kService, kPath, kManager, QStringLiteral("TerminateSession"));
            call << session;
        } else {
            QDBusMessage lookup =
                QDBusMessage::createMethodCall(kService, kPath, kManager, QStringLiteral("GetSessionByPID"));
            // logind's GetSessionByPID takes an unsigned 32-bit id, so the pid is cast to match
            // that signature.
            lookup << quint32(QCoreApplication::applicationPid());
            const QDBusMessage reply = callAndWait(connection, lookup, error);
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
                return false;
            call = QDBusMessage::createMethodCall(
                kService, reply.arguments().constFirst().value<QDBusObjectPath>().path(),
                QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("Terminate"));
        }
    } else {
        call = QDBusMessage::createMethodCall(kService, kPath, kManager, methodName(action));
        call << true; // interactive: polkit may ask for a password
    }
    // True only for a normal reply; errors and time-outs give false with *error filled in.
    return callAndWait(connection, call, error).type() == QDBusMessage::ReplyMessage;
}

} // namespace qv
