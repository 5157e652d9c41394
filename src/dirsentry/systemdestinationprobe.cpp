#include "systemdestinationprobe.h"

#include "foundation/system/drives.h"

SystemDestinationProbe::SystemDestinationProbe(const QString &storeFile)
{
    if (!storeFile.isEmpty())
        m_store = std::make_unique<qv::DestinationStore>(storeFile);
}

int SystemDestinationProbe::ResolveVolume(QString *path, QString *label)
{
    if (!path->startsWith(QLatin1Char(':')))
        return 0;
    QString rest;
    qv::CutVolumeLabel(*path, label, &rest);
    return qv::ResolveVolumePath(*path, *label, false);
}

bool SystemDestinationProbe::Available(const QString &path, const QString &label, QString *shownName)
{
    // A medium found by its label is the one meant, whichever stick carries the label
    // today: it is not tied to the filesystem seen last time.
    qv::DestinationStore *store = label.isEmpty() ? m_store.get() : nullptr;
    const qv::TDestinationState state = qv::CheckDestination(path, store, shownName);
    if (state == qv::dsReady && qv::PathKind(path) != qv::pkNotAvailable)
        return true;
    if (!label.isEmpty())
        *shownName = label;
    return false;
}
