#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

// One mounted filesystem as the system reports it; the drive type and the
// volume-label form are derived from these facts (see drives.h).
struct MountedVolume {
    QString mountPoint;                   // "/media/anna/STICK"
    QString source;                       // mount source, "/dev/sdb1", "server:/export", "tmpfs"
    QString fsType;                       // "vfat", "ext4", "nfs4", "fuse.sshfs", ...
    QString fsRoot = QStringLiteral("/"); // the filesystem folder mounted there ("/" unless a bind mount)
    QString deviceName;                   // kernel block device name ("sdb1", "sr0"); empty when none
    QString label;                        // volume label; empty when it has none
    QString uuid;                         // filesystem UUID; empty when unknown
    QString deviceId;                     // "major:minor" of the mounted filesystem (its st_dev)
    bool removable = false;               // the disk says it is removable media
    bool usb = false;                     // the disk hangs below a USB device
};

// One line of the static filesystem table (/etc/fstab).
struct FstabEntry {
    QString source;     // "UUID=...", "/dev/sdb1", "server:/export"
    QString mountPoint; // "/mnt/backup"
    QString fsType;
    QStringList options; // "noauto", "user", "x-systemd.automount", ...
};

// Where the mount facts come from: the running system, or a fake in tests.
class VolumeSource {
public:
    virtual ~VolumeSource() = default;
    // Mounted filesystems in mount order (later entries shadow earlier ones).
    virtual QList<MountedVolume> volumes() const = 0;
    // The places the system mounts on demand or at boot; empty when unknown.
    virtual QList<FstabEntry> fstab() const { return {}; }
};

// The source in effect (never null) and how to replace it; the caller keeps
// ownership of what it installs and restores the previous one before deleting it.
VolumeSource *Volumes();
VolumeSource *SetVolumes(VolumeSource *source);

} // namespace qv
