#pragma once

#include "foundation/system/powercontrol.h"
#include "quillboxoptions.h"

#include <QString>

#include <optional>

// What happens to the session or the machine after an automatic run: the /end: mode when
// set, else the /suspend: mode. Shutdown, lockdown and poweroff power the machine off,
// restart reboots, logoff ends the session, standby suspends, hibernate hibernates.
std::optional<qv::TPowerAction> AfterRunAction(TDownMode down, TSuspendMode suspend);

// Carries out that action through the system's power control. False when the system
// refused or failed; *message then holds the error line with the system's reason.
bool RunAfterRunAction(TDownMode down, TSuspendMode suspend, QString *message);
