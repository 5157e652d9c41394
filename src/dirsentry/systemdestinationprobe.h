#pragma once

#include "destinationprobe.h"

// Destination checks on the mounted filesystems: volume labels and path kinds.
class SystemDestinationProbe : public DestinationProbe {
public:
    int ResolveVolume(QString *path, QString *label) override;
    bool Available(const QString &path) override;
};
