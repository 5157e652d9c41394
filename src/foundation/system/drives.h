#pragma once

#include <QString>

#include "volumesource.h"

// Drives and volumes of Linux paths. A path's "drive" is the mounted filesystem
// that holds it; the volume-label form ":Label:/rest" names a folder on whichever
// mounted filesystem carries that label.
namespace qv {

enum TDriveType {
    dtUnknown = 0,
    dtNotMounted = 1,
    dtRemovable = 2,
    dtFixed = 3,
    dtRemote = 4,
    dtOptical = 5,
    dtRamdisk = 6,
};

enum TPathKind {
    pkNotAvailable = 0, // drive of unknown type or not mounted
    pkLocal = 1,        // fixed disk or RAM disk
    pkNoDrive = 2,      // relative path
    pkRemovable = 3,    // removable or optical
    pkNetwork = 4,      // network filesystem or UNC-style "//server/share"
};

// Type of the filesystem that holds `path` (a USB disk counts as removable);
// dtNotMounted also for a path whose medium is not mounted (MediumState).
TDriveType DriveType(const QString &path);
QString DriveTypeName(int type);
// Type of one mounted filesystem.
TDriveType VolumeDriveType(const MountedVolume &volume);

enum TMediumState {
    msMounted = 0,          // nothing speaks against the filesystem holding the path
    msParentFilesystem = 1, // an existing folder where a medium is normally mounted
    msNotMounted = 2,       // the medium is not there: the path would land on the parent filesystem
};

// Whether the medium a path belongs on is there. Media are mounted below /media,
// /run/media and /mnt, on fstab mount points, automount points and the desktop's
// FUSE folders ($XDG_RUNTIME_DIR/gvfs, /run/user/UID/doc); a path there that now
// lies on the parent filesystem is not mounted when it is missing (or the place is
// a mount point of its own). `mountFolder` gets the name of the folder the medium
// is mounted on.
TMediumState MediumState(const QString &path, QString *mountFolder = nullptr);
bool IsOnUnmountedMedium(const QString &path, QString *mountFolder = nullptr);

bool IsUsbDrive(const QString &path);
TPathKind PathKind(const QString &path);
bool IsLocalPath(const QString &path);

// The mounted filesystem holding `path` (the innermost mount); false when none.
bool FindVolume(const QString &path, MountedVolume *volume);

// Label of the filesystem holding `path`, trimmed (may be empty); on failure the
// label is "not available" and the result false.
bool GetVolumeLabel(const QString &path, QString &label);

// Mount point of the first mounted filesystem whose label equals `label`
// (letter case ignored); empty when none.
QString FindDriveByLabel(const QString &label);

// Splits ":Label:/rest" into the label (doubled colons made single) and the rest.
void CutVolumeLabel(const QString &path, QString *label, QString *rest);

// 2 for an empty path or a label that is not mounted (after Retry/Cancel when
// `prompt`), 0 for a path not in volume-label form (unchanged), 1 when resolved:
// `path` becomes mount point + rest and `label` the label.
int ResolveVolumePath(QString &path, QString &label, bool prompt);

// Volume-label form -> mounted path (prompting), local mounted path -> volume-label
// form; empty (after an error box) when neither works.
QString ToggleVolumePath(const QString &path);

} // namespace qv
