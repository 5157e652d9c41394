#pragma once

#include "destinationprobe.h"

#include "foundation/system/destinations.h"

#include <memory>

// Destination checks on the mounted filesystems: volume labels, path kinds, media
// that are not mounted, and the filesystem each destination was last found on
// (kept in `storeFile`; none kept when it is empty).
class SystemDestinationProbe : public DestinationProbe {
public:
    explicit SystemDestinationProbe(const QString &storeFile = QString());

    int ResolveVolume(QString *path, QString *label) override;
    bool Available(const QString &path, const QString &label, QString *shownName) override;

private:
    std::unique_ptr<qv::DestinationStore> m_store;
};
