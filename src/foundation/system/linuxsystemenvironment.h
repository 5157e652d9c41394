#pragma once

#include "systemenvironment.h"

namespace qv {

// The Linux session: passwd entry and host name, XDG folders, `gio` for the
// trusted mark, the freedesktop appearance setting (portal, else gsettings).
class LinuxSystemEnvironment : public SystemEnvironment {
public:
    QString userName() const override;
    QString hostName() const override;
    QString desktopFolder() const override;
    QString autostartFolder() const override;
    bool markTrusted(const QString &file) override;
    void notifyDesktopChanged() override;
    bool prefersDarkAppearance() const override;

private:
    static int portalColorScheme(); // -1 when the portal does not answer
};

} // namespace qv
