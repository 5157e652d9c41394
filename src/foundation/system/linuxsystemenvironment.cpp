/*
 * Answers session questions on a Linux desktop from the password database, Qt's standard paths and
 * short helper programs. runQuietly() runs a helper found on PATH and returns its trimmed output
 * only when it starts and finishes in time. The dark-appearance check first asks the desktop
 * portal's color-scheme setting over the session bus, and falls back to gsettings when the portal
 * gives no answer.
 */
#include "linuxsystemenvironment.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

namespace qv {
namespace {

// Output of a short helper program, empty when it is missing or fails.
QString runQuietly(const QString &program, const QStringList &arguments, int *exitCode = nullptr)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return QString();
    QProcess process;
    process.start(path, arguments);
    // Each wait is limited to 3 seconds. A helper that does not finish is killed and waited for,
    // so no process stays behind.
    if (!process.waitForStarted(3000))
        return QString();
    process.closeWriteChannel();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished();
        return QString();
    }
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

} // namespace

QString LinuxSystemEnvironment::userName() const
{
    // The effective user's passwd entry is used first; USER is read only when the lookup finds no
    // entry.
    if (const passwd *entry = getpwuid(geteuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

QString LinuxSystemEnvironment::hostName() const
{
    return QSysInfo::machineHostName();
}

QString LinuxSystemEnvironment::desktopFolder() const
{
    // Qt reads the localized name from user-dirs.dirs.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return folder.isEmpty() ? QDir::homePath() + QStringLiteral("/Desktop") : folder;
}

QString LinuxSystemEnvironment::autostartFolder() const
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart");
}

bool LinuxSystemEnvironment::markTrusted(const QString &file)
{
    // Works only while the GVfs metadata daemon runs; elsewhere nobody asks for it.
    int exitCode = -1;
    runQuietly(QStringLiteral("gio"),
               {QStringLiteral("set"), file, QStringLiteral("metadata::trusted"), QStringLiteral("true")},
               &exitCode);
    // Success means gio exited with 0. exitCode stays -1 when gio is missing or runs out of time.
    return exitCode == 0;
}

void LinuxSystemEnvironment::notifyDesktopChanged()
{
    // Desktops watch their folder themselves.
}

int LinuxSystemEnvironment::portalColorScheme()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return -1;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    // This blocks for at most one second. No bus, an error reply or an empty answer all give -1.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 1000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return -1;
    // Read answers a variant in a variant.
    QVariant value = reply.arguments().constFirst();
    // Unwraps as many QDBusVariant layers as arrive, so one or two levels both reach the number.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    bool ok = false;
    const int scheme = value.toInt(&ok);
    return ok ? scheme : -1;
}

bool LinuxSystemEnvironment::prefersDarkAppearance() const
{
    const int scheme = portalColorScheme();
    // Any portal answer decides: only 1 means dark. Only -1, meaning no answer, falls back to
    // gsettings.
    if (scheme >= 0)
        return scheme == 1;
    const QString value = runQuietly(QStringLiteral("gsettings"),
                                     {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"),
                                      QStringLiteral("color-scheme")});
    // gsettings prints the value quoted, as 'prefer-dark', hence a contains test rather than
    // equality.
    return value.contains(QLatin1String("prefer-dark"));
}

} // namespace qv
