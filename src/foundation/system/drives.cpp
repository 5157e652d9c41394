/*
 * Answers which mounted filesystem holds a Linux path, what kind of drive that is, and whether the
 * medium the path belongs on is present. Paths are made absolute with their links resolved by
 * absoluteLinuxPath, then matched against Volumes()->volumes() by the longest covering mount
 * point. MediumState adds placeState, which compares that mount with the places media are usually
 * mounted: fstab points, runtime FUSE folders, /run/media, /media and /mnt. The volume-label form
 * is cut by CutVolumeLabel, looked up by FindDriveByLabel and joined to a mount point by
 * ResolveVolumePath; ToggleVolumePath converts in both directions.
 */
#include "drives.h"

#include "systemenvironment.h"

#include "foundation/dialoglayer.h"
#include "foundation/translate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

#include <unistd.h>

namespace qv {
namespace {

// Each set is built once, on first use, and is compared with the lower-cased type in
// VolumeDriveType; autofs is also in the virtual set but is tested before it.
const QSet<QString> &ramFilesystems()
{
    static const QSet<QString> set{QStringLiteral("tmpfs"), QStringLiteral("ramfs")};
    return set;
}

const QSet<QString> &opticalFilesystems()
{
    static const QSet<QString> set{QStringLiteral("iso9660"), QStringLiteral("udf")};
    return set;
}

const QSet<QString> &networkFilesystems()
{
    static const QSet<QString> set{
        QStringLiteral("nfs"),         QStringLiteral("nfs4"),           QStringLiteral("cifs"),
        QStringLiteral("smb3"),        QStringLiteral("smbfs"),          QStringLiteral("ncpfs"),
        QStringLiteral("afs"),         QStringLiteral("coda"),           QStringLiteral("ceph"),
        QStringLiteral("9p"),          QStringLiteral("davfs"),          QStringLiteral("lustre"),
        QStringLiteral("glusterfs"),   QStringLiteral("fuse.sshfs"),     QStringLiteral("fuse.rclone"),
        QStringLiteral("fuse.s3fs"),   QStringLiteral("fuse.glusterfs"), QStringLiteral("fuse.gvfsd-fuse"),
        QStringLiteral("fuse.davfs2"), QStringLiteral("fuse.curlftpfs"), QStringLiteral("sshfs"),
    };
    return set;
}

// Kernel filesystems that hold no user data.
const QSet<QString> &virtualFilesystems()
{
    static const QSet<QString> set{
        QStringLiteral("proc"),       QStringLiteral("sysfs"),       QStringLiteral("devtmpfs"),
        QStringLiteral("devpts"),     QStringLiteral("cgroup"),      QStringLiteral("cgroup2"),
        QStringLiteral("securityfs"), QStringLiteral("debugfs"),     QStringLiteral("tracefs"),
        QStringLiteral("pstore"),     QStringLiteral("bpf"),         QStringLiteral("mqueue"),
        QStringLiteral("hugetlbfs"),  QStringLiteral("configfs"),    QStringLiteral("fusectl"),
        QStringLiteral("autofs"),     QStringLiteral("binfmt_misc"), QStringLiteral("efivarfs"),
        QStringLiteral("nsfs"),       QStringLiteral("rpc_pipefs"),
    };
    return set;
}

// The absolute path with the links of its existing part resolved; `exists` tells
// whether the whole path exists.
QString absoluteLinuxPath(const QString &path, bool *exists = nullptr)
{
    // The cleaned absolute path starts the walk and is the result when no part of it exists.
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    QString existing = absolute;
    QString rest;
    // Each round follows a dangling link, or canonicalizes the existing part and appends `rest`,
    // or moves the last name into `rest` and tries the parent. "/media/u/STICK/Backup" with STICK
    // absent gives rest "STICK/Backup" over canonical "/media/u", and exists false.
    for (int links = 0;;) {
        const QFileInfo info(existing);
        const QString canonical = info.canonicalFilePath();
        // A link whose target is away ("~/Backup" -> a stick's folder) stands for its target.
        if (canonical.isEmpty() && info.isSymLink() && ++links <= 40) {
            existing = QDir::cleanPath(info.symLinkTarget());
            continue;
        }
        if (!canonical.isEmpty()) {
            if (exists)
                *exists = rest.isEmpty();
            if (rest.isEmpty())
                return canonical;
            // The root case avoids a doubled slash.
            return canonical == QLatin1String("/") ? canonical + rest : canonical + QLatin1Char('/') + rest;
        }
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        // The walk reached "/" or a string without a slash and found nothing existing, so it falls
        // back.
        if (slash < 0 || existing == QLatin1String("/"))
            break;
        const QString name = existing.mid(slash + 1);
        rest = rest.isEmpty() ? name : name + QLatin1Char('/') + rest;
        existing = slash == 0 ? QStringLiteral("/") : existing.left(slash);
    }
    if (exists)
        *exists = false;
    return absolute;
}

bool covers(const QString &mountPoint, const QString &path)
{
    // The root covers every absolute path.
    if (mountPoint == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    // The added slash keeps "/mnt/a" from covering "/mnt/ab".
    return path == mountPoint || path.startsWith(mountPoint + QLatin1Char('/'));
}

bool findVolumeOfAbsolute(const QString &absolute, MountedVolume *volume)
{
    // The longest covering mount point wins, that is the innermost mount.
    const QList<MountedVolume> all = Volumes()->volumes();
    qsizetype best = -1;
    for (qsizetype i = 0; i < all.size(); ++i) {
        // Later mounts on the same point shadow earlier ones, hence ">=".
        if (covers(all[i].mountPoint, absolute) &&
            (best < 0 || all[i].mountPoint.size() >= all[best].mountPoint.size()))
            best = i;
    }
    if (best < 0)
        return false;
    *volume = all[best];
    return true;
}

// Below `place` (or the place itself).
bool atOrBelow(const QString &path, const QString &place)
{
    // Only `place` is cleaned; `path` must already be clean.
    return covers(QDir::cleanPath(place), path);
}

// Places a medium is mounted on. A holder gets one folder per medium
// ("/media/<user>/<label>", "/run/media/<user>/<label>"); "/mnt" is used both
// ways; an exact place is itself a mount point (fstab, the desktop's FUSE folders,
// whose subfolders are the shares).
enum PlaceKind { plHolder, plHolderOrMount, plExact, plShares };

struct MountPlace {
    QString path;
    PlaceKind kind;
};

QList<MountPlace> mountPlaces()
{
    QList<MountPlace> places;
    const QList<FstabEntry> table = Volumes()->fstab();
    for (const FstabEntry &entry : table) {
        const QString point = QDir::cleanPath(entry.mountPoint);
        // Root is left out: it would cover every path and flag everything.
        if (point != QLatin1String("/"))
            places.append({point, plExact});
    }
    QStringList runtime;
    const QString xdgRuntime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!xdgRuntime.isEmpty())
        runtime.append(QDir::cleanPath(xdgRuntime));
    // The UID folder is added even when XDG_RUNTIME_DIR points elsewhere, and not twice when they
    // agree.
    const QString userRuntime = QStringLiteral("/run/user/") + QString::number(::getuid());
    if (!runtime.contains(userRuntime))
        runtime.append(userRuntime);
    for (const QString &folder : runtime) {
        places.append({folder + QStringLiteral("/gvfs"), plShares});
        places.append({folder + QStringLiteral("/doc"), plShares});
    }
    // Deeper places first: their names are the better message.
    std::stable_sort(places.begin(), places.end(),
                     [](const MountPlace &a, const MountPlace &b) { return a.path.size() > b.path.size(); });
    // The holders are appended after the sort, so deeper fstab and FUSE places are tried first and
    // /mnt last.
    places.append({QStringLiteral("/run/media"), plHolder});
    places.append({QStringLiteral("/media"), plHolder});
    places.append({QStringLiteral("/mnt"), plHolderOrMount});
    return places;
}

enum PlaceState { psNone, psParentFilesystem, psNotMounted };

// Whether `absolute` lies below a place where a medium is normally mounted while the
// filesystem holding it (`mountPoint`, the innermost mount) is that place's parent:
// psNotMounted when the medium is missing for sure (an exact mount point, or the
// path does not exist), psParentFilesystem when an existing folder sits there.
PlaceState placeState(const QString &absolute, bool exists, const QString &mountPoint, QString *name)
{
    // The first place in list order that contains the path decides; the rest are not looked at.
    for (const MountPlace &place : mountPlaces()) {
        if (!atOrBelow(absolute, place.path))
            continue;
        QString folder = place.path; // where the medium would be mounted
        // The names after the place: "/media/u/STICK/Backup" under "/media" gives u, STICK,
        // Backup.
        const QStringList below =
            absolute.mid(place.path.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // In a holder the medium folder is the first name, or the first two when the first is the
        // user's folder: "/media/u/STICK".
        if (place.kind == plHolder && !below.isEmpty()) {
            folder += QLatin1Char('/') + below[0];
            if (below.size() > 1 && below[0] == SystemEnv()->userName())
                folder += QLatin1Char('/') + below[1];
        }
        // The innermost mount lies at or below the medium folder, so the medium is mounted; the
        // next place is tried.
        if (atOrBelow(mountPoint, folder))
            continue;
        if (name) {
            *name = folder.section(QLatin1Char('/'), -1);
            // Under /mnt or a shares folder the name is the first one below the place:
            // "/mnt/disk/x" gives "disk".
            if ((place.kind == plHolderOrMount || place.kind == plShares) && !below.isEmpty())
                *name = below[0];
        }
        const bool ownMount = place.kind == plExact || place.kind == plShares;
        // An exact mount point or a shares folder left on the parent is missing for sure; in a
        // holder only a missing path is.
        return ownMount || !exists ? psNotMounted : psParentFilesystem;
    }
    return psNone;
}

QString joinRoot(const QString &mountPoint, const QString &rest)
{
    QString root = mountPoint;
    // Avoids "//" when the root is "/".
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    return root + rest;
}

} // namespace

QString DriveTypeName(int type)
{
    switch (type) {
    case dtNotMounted:
        return _("Not mounted");
    case dtRemovable:
        return _("Removable");
    case dtFixed:
        return _("Fixed");
    case dtRemote:
        return _("Remote");
    case dtOptical:
        return _("CD/DVD");
    case dtRamdisk:
        return _("Ramdisk");
    default:
        return _("Unknown");
    }
}

TDriveType VolumeDriveType(const MountedVolume &volume)
{
    // Tests run in order ram, optical, network, autofs, virtual, removable, and the first match
    // wins; "sr" device names count as optical whatever the type.
    const QString fs = volume.fsType.toLower();
    if (ramFilesystems().contains(fs))
        return dtRamdisk;
    if (opticalFilesystems().contains(fs) || volume.deviceName.startsWith(QLatin1String("sr")))
        return dtOptical;
    if (networkFilesystems().contains(fs))
        return dtRemote;
    // An automount point with nothing mounted on it yet (or any more).
    if (fs == QLatin1String("autofs"))
        return dtNotMounted;
    if (virtualFilesystems().contains(fs))
        return dtUnknown;
    // Either flag alone makes a drive removable.
    if (volume.removable || volume.usb)
        return dtRemovable;
    return dtFixed;
}

bool FindVolume(const QString &path, MountedVolume *volume)
{
    QString target = path;
    // The label form is resolved without prompting; `target` becomes the mounted path, and an
    // unresolved label gives false.
    if (target.startsWith(QLatin1Char(':'))) {
        QString label;
        if (ResolveVolumePath(target, label, false) != 1)
            return false;
    }
    return findVolumeOfAbsolute(absoluteLinuxPath(target), volume);
}

TDriveType DriveType(const QString &path)
{
    MountedVolume volume;
    // A volume that is found but lies under a missing medium's place still counts as not mounted.
    if (!FindVolume(path, &volume) || IsOnUnmountedMedium(path))
        return dtNotMounted;
    return VolumeDriveType(volume);
}

TMediumState MediumState(const QString &path, QString *mountFolder)
{
    QString target = path;
    if (target.startsWith(QLatin1Char(':'))) {
        QString label;
        if (ResolveVolumePath(target, label, false) != 1)
            return msNotMounted;
    }
    bool exists = false;
    const QString absolute = absoluteLinuxPath(target, &exists);
    MountedVolume volume;
    if (!findVolumeOfAbsolute(absolute, &volume))
        return msNotMounted;
    QString name;
    const PlaceState state = placeState(absolute, exists, volume.mountPoint, &name);
    // An autofs mount with no matching place falls through: mountFolder gets its last name and the
    // result is msNotMounted.
    if (state == psNone && volume.fsType != QLatin1String("autofs"))
        return msMounted;
    if (mountFolder)
        *mountFolder = state == psNone ? volume.mountPoint.section(QLatin1Char('/'), -1) : name;
    return state == psParentFilesystem ? msParentFilesystem : msNotMounted;
}

bool IsOnUnmountedMedium(const QString &path, QString *mountFolder)
{
    return MediumState(path, mountFolder) == msNotMounted;
}

bool IsUsbDrive(const QString &path)
{
    MountedVolume volume;
    return FindVolume(path, &volume) && volume.usb;
}

TPathKind PathKind(const QString &path)
{
    // Windows-style forms need no lookup: a volume GUID prefix is local, and a doubled leading
    // slash or backslash is network.
    if (path.startsWith(QLatin1String("\\\\?\\Volume{")))
        return pkLocal;
    if (path.startsWith(QLatin1String("\\\\")) || path.startsWith(QLatin1String("//")))
        return pkNetwork;
    // Neither absolute nor in the label form means relative.
    if (!path.startsWith(QLatin1Char('/')) && !path.startsWith(QLatin1Char(':')))
        return pkNoDrive;
    switch (DriveType(path)) {
    case dtFixed:
    case dtRamdisk:
        return pkLocal;
    case dtRemovable:
    case dtOptical:
        return pkRemovable;
    case dtRemote:
        return pkNetwork;
    default:
        return pkNotAvailable;
    }
}

bool IsLocalPath(const QString &path)
{
    const TPathKind kind = PathKind(path);
    return kind == pkLocal || kind == pkRemovable;
}

bool GetVolumeLabel(const QString &path, QString &label)
{
    MountedVolume volume;
    if (!FindVolume(path, &volume)) {
        // On failure `label` is overwritten with translated text instead of keeping its old value.
        label = _("not available");
        return false;
    }
    label = volume.label.trimmed();
    return true;
}

QString FindDriveByLabel(const QString &label)
{
    const QList<MountedVolume> all = Volumes()->volumes();
    // The whole filesystem first; a bind mount of one of its folders only when
    // nothing else carries the label.
    for (int pass = 0; pass < 2; ++pass) {
        for (const MountedVolume &volume : all) {
            // Pass 0 takes only volumes with fsRoot "/", pass 1 only the others; an empty label
            // never matches, and only the volume's label is trimmed.
            if ((pass == 0) != (volume.fsRoot == QLatin1String("/")))
                continue;
            if (!volume.label.isEmpty() && volume.label.trimmed().compare(label, Qt::CaseInsensitive) == 0)
                return volume.mountPoint;
        }
    }
    return QString();
}

void CutVolumeLabel(const QString &path, QString *label, QString *rest)
{
    // Each colon switches between inside and outside the label; the first
    // separator met outside ends it.
    bool inside = true;
    // Starts after the leading colon that the caller has checked. ":A::B:/x" flips outside,
    // inside, then outside, and stops at the slash: cut "A::B:" loses its last colon, becomes
    // "A:B", and rest is "x".
    qsizetype end = 1;
    for (; end < path.size(); ++end) {
        const QChar c = path[end];
        if (c == QLatin1Char(':'))
            inside = !inside;
        else if (!inside && (c == QLatin1Char('/') || c == QLatin1Char('\\')))
            break;
    }
    QString cut = path.mid(1, end - 1);
    // Without a separator, end is the size and rest comes out empty.
    if (!inside && cut.endsWith(QLatin1Char(':')))
        cut.chop(1);
    *label = cut.replace(QStringLiteral("::"), QStringLiteral(":"));
    *rest = path.mid(end + 1);
}

int ResolveVolumePath(QString &path, QString &label, bool prompt)
{
    if (path.isEmpty())
        return 2;
    if (!path.startsWith(QLatin1Char(':')))
        return 0;
    QString wanted;
    QString rest;
    CutVolumeLabel(path, &wanted, &rest);
    for (;;) {
        const QString root = FindDriveByLabel(wanted);
        if (!root.isEmpty()) {
            // `path` and `label` change only on success.
            path = joinRoot(root, rest);
            label = wanted;
            return 1;
        }
        if (!prompt)
            return 2;
        const QString text = _("Volume %1 not found!\r\nPlease insert medium!")
                                 .arg(QLatin1Char('"') + wanted + QLatin1Char('"'));
        // Retry repeats the lookup; any other answer gives 2.
        if (Dialogs()->message(DialogLayer::Warning, QCoreApplication::applicationName(), text,
                               DialogLayer::RetryCancel,
                               DialogLayer::ResultCancel) != DialogLayer::ResultRetry)
            return 2;
    }
}

QString ToggleVolumePath(const QString &path)
{
    if (path.startsWith(QLatin1Char(':'))) {
        QString resolved = path;
        QString label;
        return ResolveVolumePath(resolved, label, true) == 1 ? resolved : QString();
    }
    const QString absolute = absoluteLinuxPath(path);
    MountedVolume volume;
    const bool found = findVolumeOfAbsolute(absolute, &volume);
    if (found && IsLocalPath(absolute) && !volume.label.trimmed().isEmpty()) {
        QString rest =
            volume.mountPoint == QLatin1String("/") ? absolute : absolute.mid(volume.mountPoint.size());
        if (rest.isEmpty())
            rest = QStringLiteral("/");
        QString label = volume.label.trimmed();
        // Colons are doubled so that CutVolumeLabel restores them: label "A:B" with "/x" gives
        // ":A::B:/x".
        return QLatin1Char(':') + label.replace(QStringLiteral(":"), QStringLiteral("::")) +
               QLatin1Char(':') + rest;
    }
    // Reached when there is no volume, the path is not local, or the label is empty.
    Dialogs()->message(DialogLayer::Error, QCoreApplication::applicationName(),
                       _("No volume name available for ") + (found ? volume.mountPoint : path),
                       DialogLayer::Ok, DialogLayer::ResultOk);
    return QString();
}

} // namespace qv
