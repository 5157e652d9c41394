#pragma once

#include <QString>

namespace qv {

enum class TPowerAction { PowerOff, Reboot, Suspend, Hibernate, LogOff };

// Power actions of the session and the machine: logind on the running system,
// or a fake in tests.
class PowerControl {
public:
    virtual ~PowerControl() = default;

    // Whether the action is allowed: "yes", "challenge" (after authentication),
    // "no", "na" (not supported); empty when nobody answers (*error says why).
    virtual QString can(TPowerAction action, QString *error) = 0;
    // Asks for the action; false with *error when refused or failed.
    virtual bool perform(TPowerAction action, QString *error) = 0;
};

// The control in effect (never null) and how to replace it; the caller keeps
// ownership of what it installs and restores the previous one before deleting it.
PowerControl *Power();
PowerControl *SetPower(PowerControl *control);

} // namespace qv
