/*
 * Maps the /end: and /suspend: modes to one system power action and carries it out. An /end: mode
 * that powers off, reboots or logs off wins over any suspend mode, so /end:restart with
 * /suspend:standby reboots.
 */
#include "quillboxpower.h"

#include "foundation/system/power.h"
#include "foundation/translate.h"

std::optional<qv::TPowerAction> AfterRunAction(TDownMode down, TSuspendMode suspend)
{
    switch (down) {
    case dmShutdown:
    case dmPowerOff:
        return qv::TPowerAction::PowerOff;
    case dmRestart:
        return qv::TPowerAction::Reboot;
    case dmLogOff:
        return qv::TPowerAction::LogOff;
    case dmNone:
    // These modes, like dmNone, leave the choice to the suspend mode.
    case dmIdleOff:
    case dmHybrid:
        break;
    }
    switch (suspend) {
    case smStandby:
        return qv::TPowerAction::Suspend;
    case smHibernate:
        return qv::TPowerAction::Hibernate;
    case smNone:
        break;
    }
    return std::nullopt;
}

bool RunAfterRunAction(TDownMode down, TSuspendMode suspend, QString *message)
{
    const std::optional<qv::TPowerAction> action = AfterRunAction(down, suspend);
    // No action at all counts as success.
    if (!action)
        return true;
    QString reason;
    bool ok = true;
    switch (*action) {
    case qv::TPowerAction::PowerOff:
        // Power off and reboot use the same call, which differs only in its second argument; the
        // system's reason lands in reason.
        ok = qv::ShutdownAction(QString(), false, qv::kShutdownReasonPlanned, &reason);
        break;
    case qv::TPowerAction::Reboot:
        ok = qv::ShutdownAction(QString(), true, qv::kShutdownReasonPlanned, &reason);
        break;
    case qv::TPowerAction::LogOff:
        ok = qv::ExitWindowsAction(QString(), qv::kEwxLogOff, qv::kShutdownReasonPlanned, &reason);
        break;
    case qv::TPowerAction::Suspend:
    case qv::TPowerAction::Hibernate:
        // Suspend and hibernate share one call, told apart by its flag.
        ok = qv::Suspend(*action == qv::TPowerAction::Hibernate, &reason);
        break;
    }
    if (ok)
        return true;
    // message may be null; the failure is then reported only by the return value.
    if (message) {
        const bool suspending =
            *action == qv::TPowerAction::Suspend || *action == qv::TPowerAction::Hibernate;
        *message = QStringLiteral("  *** ") + (suspending ? _("Error on suspending system!\n%1")
                                                          : _("Error on shutting down or logging off!\n%1"))
                                                  .arg(reason);
    }
    return false;
}
