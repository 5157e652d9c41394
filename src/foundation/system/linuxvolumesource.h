#pragma once

#include "volumesource.h"

#include <QHash>

namespace qv {

// Mount facts of a Linux system: the mount table (/proc/self/mountinfo), sysfs
// for removable media and the USB bus, /dev/disk/by-label and by-uuid for labels
// and UUIDs, /etc/fstab for the places media are mounted on. Every path
// is read below `root`, so tests feed a fake mount table and sysfs tree.
class LinuxVolumeSource : public VolumeSource {
public:
    explicit LinuxVolumeSource(const QString &root = QStringLiteral("/"));

    QList<MountedVolume> volumes() const override;
    QList<FstabEntry> fstab() const override;

    // One line of mountinfo; false when it is not one.
    static bool parseMountInfoLine(const QString &line, MountedVolume *volume, QString *majorMinor);
    // One line of fstab; false for comments, blank lines and swap.
    static bool parseFstabLine(const QString &line, FstabEntry *entry);
    // "\x20" in /dev/disk/by-label names and "\040" in mountinfo fields.
    static QString unescapeHex(const QString &name);
    static QString unescapeOctal(const QString &field);

private:
    QString path(const QString &absolute) const;
    QString sysfsDevice(const QString &majorMinor) const;
    void addDeviceFacts(MountedVolume *volume, const QString &majorMinor) const;
    // Kernel device name -> link name of the udev links in `folder`.
    QHash<QString, QString> deviceLinks(const QString &folder) const;

    QString m_root;
};

} // namespace qv
