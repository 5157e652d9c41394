#pragma once

#include <QList>
#include <QString>

#include "volumesource.h"

// Backup destinations and the filesystems they were written to. A destination folder
// on a stick or a network share must never be re-created on the parent filesystem
// while the medium is away: the copies would vanish under the mount point when it
// returns. So the filesystem a destination was found on is recorded, and a later
// check that finds another filesystem there (or the medium's place empty) reports
// the destination as not ready.
namespace qv {

struct FilesystemIdentity {
    QString uuid;       // empty when the filesystem has none or it is not known
    QString device;     // "major:minor", as st_dev
    QString mountPoint; // "/media/anna/STICK"
    QString fsType;
    QString source; // mount source, "/dev/sdb1", "server:/export"
    QString label;

    bool operator==(const FilesystemIdentity &) const = default;
};

FilesystemIdentity IdentityOf(const MountedVolume &volume);

// Whether `now` is the filesystem `recorded` names: by UUID when both have one;
// otherwise it must be mounted on the same place, and be the same device, or for
// filesystems without a device of their own (network, tmpfs, FUSE: their device
// numbers change with every mount) have the same type and source.
bool SameFilesystem(const FilesystemIdentity &recorded, const FilesystemIdentity &now);

// The records, in a small settings file of the suite ("Destinations.ini" in the
// settings folder), one section per destination. Every call reads the file afresh,
// so that the programs of the suite see each other's records.
class DestinationStore {
public:
    explicit DestinationStore(const QString &fileName);

    static QString DefaultFileName(const QString &settingsFolder);
    QString FileName() const { return m_fileName; }

    bool Lookup(const QString &destination, FilesystemIdentity *identity) const;
    // Replaces the file atomically when the record changes; false when it cannot be written.
    bool Record(const QString &destination, const FilesystemIdentity &identity);
    bool Forget(const QString &destination);

private:
    struct Entry {
        QString destination;
        FilesystemIdentity identity;
    };
    QList<Entry> read() const;
    bool write(const QList<Entry> &entries) const;

    QString m_fileName;
};

enum TDestinationState {
    dsReady = 0,
    dsNotMounted = 1,      // no filesystem, or the medium's place is empty (MediumState)
    dsOtherFilesystem = 2, // another filesystem than the one recorded
};

// Whether `destination` (a path, the volume-label form already resolved) can be
// written now. `shownName` gets the name to report a destination that is not ready
// with: the recorded label, else the name of the medium's mount folder. A ready
// destination is recorded in `store` with the filesystem that holds it, or will hold
// it once the pass creates it (`store` may be null: then only the mount places are
// checked).
TDestinationState CheckDestination(const QString &destination, DestinationStore *store, QString *shownName);

} // namespace qv
