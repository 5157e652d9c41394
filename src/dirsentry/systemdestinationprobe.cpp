#include "systemdestinationprobe.h"

#include "foundation/system/drives.h"

int SystemDestinationProbe::ResolveVolume(QString *path, QString *label)
{
    if (!path->startsWith(QLatin1Char(':')))
        return 0;
    QString rest;
    qv::CutVolumeLabel(*path, label, &rest);
    return qv::ResolveVolumePath(*path, *label, false);
}

bool SystemDestinationProbe::Available(const QString &path)
{
    return qv::PathKind(path) != qv::pkNotAvailable;
}
