#pragma once

#include "powercontrol.h"

#include <QDBusConnection>

namespace qv {

// Power actions through systemd-logind (org.freedesktop.login1) on the system
// bus, or on the bus given (tests run a mock logind on a private bus).
class LogindPowerControl : public PowerControl {
public:
    LogindPowerControl();
    explicit LogindPowerControl(const QDBusConnection &bus);

    QString can(TPowerAction action, QString *error) override;
    bool perform(TPowerAction action, QString *error) override;

private:
    QDBusConnection bus() const;

    bool m_systemBus;
    QDBusConnection m_bus;
};

} // namespace qv
