#pragma once

#include "systemenvironment.h"

#include <QStringList>

namespace qv {

// A session for tests: fixed answers, and a record of trusted files and desktop
// notifications. Installs itself while it lives.
class FakeSystemEnvironment : public SystemEnvironment {
public:
    FakeSystemEnvironment() { m_previous = SetSystemEnv(this); }
    ~FakeSystemEnvironment() override { SetSystemEnv(m_previous); }

    QString user = QStringLiteral("anna");
    QString host = QStringLiteral("box");
    QString desktop;
    QString autostart;
    bool trustWorks = false;
    bool dark = false;
    QStringList trusted;
    int desktopNotifications = 0;

    QString userName() const override { return user; }
    QString hostName() const override { return host; }
    QString desktopFolder() const override { return desktop; }
    QString autostartFolder() const override { return autostart; }
    bool markTrusted(const QString &file) override
    {
        trusted.append(file);
        return trustWorks;
    }
    void notifyDesktopChanged() override { ++desktopNotifications; }
    bool prefersDarkAppearance() const override { return dark; }

private:
    SystemEnvironment *m_previous = nullptr;
};

} // namespace qv
