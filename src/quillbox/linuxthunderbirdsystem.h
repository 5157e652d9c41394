#pragma once

#include "thunderbirdsystem.h"

// Processes from /proc (below an injectable root, for tests), the user from getuid(),
// locks by fcntl(F_GETLK).
class LinuxThunderbirdSystem : public ThunderbirdSystem {
public:
    explicit LinuxThunderbirdSystem(const QString &procRoot = QStringLiteral("/proc"), qint64 uid = -1);

    qint64 userId() const override { return m_uid; }
    QList<TbProcessInfo> processes() const override;
    bool process(qint64 pid, TbProcessInfo *info) const override;
    QString linkTarget(const QString &file) const override;
    qint64 linkTime(const QString &file) const override;
    qint64 lockHolder(const QString &file) const override;

private:
    QString m_procRoot;
    qint64 m_uid;
    qint64 m_bootTime = -1; // "btime" of <root>/stat
};
