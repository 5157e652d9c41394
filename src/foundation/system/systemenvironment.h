#pragma once

#include <QString>

namespace qv {

// The user's session as the helpers see it: who and where we are, the desktop's
// folders and its appearance. The running system, or a fake in tests.
class SystemEnvironment {
public:
    virtual ~SystemEnvironment() = default;

    virtual QString userName() const = 0;
    virtual QString hostName() const = 0;
    // The (localized) desktop folder and the folder of log-on start entries.
    virtual QString desktopFolder() const = 0;
    virtual QString autostartFolder() const = 0;
    // Lets the desktop launch a new shortcut without asking; false when it cannot.
    virtual bool markTrusted(const QString &file) = 0;
    virtual void notifyDesktopChanged() = 0;
    // The desktop asks applications for a dark appearance.
    virtual bool prefersDarkAppearance() const = 0;
};

// The environment in effect (never null) and how to replace it; the caller keeps
// ownership of what it installs and restores the previous one before deleting it.
SystemEnvironment *SystemEnv();
SystemEnvironment *SetSystemEnv(SystemEnvironment *environment);

} // namespace qv
