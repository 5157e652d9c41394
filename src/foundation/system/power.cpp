/*
 * Maps the public power calls to a TPowerAction and runs each through runAction: ask the current
 * PowerControl, optionally confirm with the user, then perform. The reason codes are ignored.
 */
#include "power.h"

#include "foundation/dialoglayer.h"
#include "foundation/translate.h"
#include "powercontrol.h"

#include <QCoreApplication>

namespace qv {
namespace {

bool runAction(TPowerAction action, const QString &confirmText, QString *error)
{
    PowerControl *power = Power();
    QString reason;
    const QString answer = power->can(action, &reason);
    // "yes" and "challenge" go on. "na", any other answer such as "no", and the empty answer each
    // get their own message; the empty one prefers the control's reason.
    if (answer != QLatin1String("yes") && answer != QLatin1String("challenge")) {
        if (error) {
            if (answer == QLatin1String("na"))
                *error = _("The system does not support this action.");
            else if (answer.isEmpty())
                *error = reason.isEmpty() ? _("The system's power management is not available.") : reason;
            else
                *error = _("The system does not allow this action.");
        }
        return false;
    }
    // A declined confirmation returns true without acting.
    if (!confirmText.isEmpty() &&
        Dialogs()->message(DialogLayer::Confirmation, QCoreApplication::applicationName(), confirmText,
                           DialogLayer::YesNo, DialogLayer::ResultYes) != DialogLayer::ResultYes)
        return true;
    return power->perform(action, error);
}

} // namespace

bool ExitWindowsAction(const QString &confirmText, quint32 flags, quint32 reason, QString *error)
{
    Q_UNUSED(reason)
    TPowerAction action = TPowerAction::LogOff;
    // Reboot wins over power-off: flags 0x03 give Reboot, while 0x04 (force only) gives LogOff.
    if (flags & kEwxReboot)
        action = TPowerAction::Reboot;
    else if (flags & (kEwxShutdown | kEwxPowerOff))
        action = TPowerAction::PowerOff;
    return runAction(action, confirmText, error);
}

bool ShutdownAction(const QString &confirmText, bool reboot, quint32 reason, QString *error)
{
    Q_UNUSED(reason)
    return runAction(reboot ? TPowerAction::Reboot : TPowerAction::PowerOff, confirmText, error);
}

bool Suspend(bool hibernate, QString *error)
{
    return runAction(hibernate ? TPowerAction::Hibernate : TPowerAction::Suspend, QString(), error);
}

bool ClearShutdownBlock()
{
    return true;
}

} // namespace qv
