#pragma once

#include <QString>

// Power actions after an automatic run. Each asks the system whether the action
// is allowed, then, when `confirmText` is given, the user (Yes/No); a No does
// nothing and is no failure. False (and the reason in *error) when the system
// does not allow or does not carry out the action.
namespace qv {

// Flags of ExitWindowsAction.
constexpr quint32 kEwxLogOff = 0x00;
constexpr quint32 kEwxShutdown = 0x01;
constexpr quint32 kEwxReboot = 0x02;
constexpr quint32 kEwxForce = 0x04;
constexpr quint32 kEwxPowerOff = 0x08;
constexpr quint32 kEwxForceIfHung = 0x10;
constexpr quint32 kShutdownReasonPlanned = 0x80000000;

// Ends the session (flags without shutdown, reboot or power-off bits), or shuts
// down or restarts the machine. The reason is for the system's records only.
bool ExitWindowsAction(const QString &confirmText, quint32 flags, quint32 reason, QString *error = nullptr);
bool ShutdownAction(const QString &confirmText, bool reboot, quint32 reason, QString *error = nullptr);
bool Suspend(bool hibernate, QString *error = nullptr);
// Nothing blocks a shutdown on Linux that we would have to clear.
bool ClearShutdownBlock();

} // namespace qv
