/*
 * Keeps, for each backup destination, a record of the filesystem it was found on, and checks later
 * that the same filesystem still holds it. CheckDestination asks MediumState and FindVolume about
 * the path. It turns the volume into a FilesystemIdentity with IdentityOf, compares that with the
 * stored record through SameFilesystem, and stores a new or changed record with
 * DestinationStore::Record. The store holds no entries in memory: each Lookup, Record and Forget
 * reads the whole INI file, and each change rewrites it with its sections numbered again from
 * Destination1.
 */
#include "destinations.h"

#include "drives.h"

#include "foundation/filestreamerror.h"
#include "foundation/unicodeinifile.h"

#include <QDir>
#include <QFileInfo>

namespace qv {
namespace {

// Key names inside each section; read and write must use the same names, because read drops any
// section whose Path key it cannot find.
const QString kPath = QStringLiteral("Path");
const QString kUuid = QStringLiteral("UUID");
const QString kDevice = QStringLiteral("Device");
const QString kMountPoint = QStringLiteral("MountPoint");
const QString kFsType = QStringLiteral("FsType");
const QString kSource = QStringLiteral("Source");
const QString kLabel = QStringLiteral("Label");
const QString kSectionPrefix = QStringLiteral("Destination");

// Records are kept under the path as written, not resolved: resolving goes through
// whatever is mounted now.
QString destinationKey(const QString &destination)
{
    // A relative path is taken against the current folder, and cleanPath folds ".", ".." and
    // doubled slashes, so "./b" and "a/../b" give the same key; links are not followed.
    return QDir::cleanPath(QDir::current().absoluteFilePath(destination));
}

// Device numbers with major 0 are handed out anew by every mount.
bool anonymousDevice(const QString &device)
{
    // An empty device counts as anonymous too, so a record without a device number is matched by
    // type and source; "0:45" is anonymous, "8:17" is not.
    return device.isEmpty() || device.startsWith(QLatin1String("0:"));
}

// Name for a destination that is not ready: the trimmed label, else the last part of the mount
// point ("/mnt/backup" gives "backup"); "/" has an empty last part and is returned whole.
QString recordedName(const FilesystemIdentity &identity)
{
    const QString label = identity.label.trimmed();
    if (!label.isEmpty())
        return label;
    const QString name = identity.mountPoint.section(QLatin1Char('/'), -1);
    return name.isEmpty() ? identity.mountPoint : name;
}

} // namespace

FilesystemIdentity IdentityOf(const MountedVolume &volume)
{
    FilesystemIdentity identity;
    identity.uuid = volume.uuid;
    identity.device = volume.deviceId;
    identity.mountPoint = volume.mountPoint;
    identity.fsType = volume.fsType;
    identity.source = volume.source;
    // Trimmed here as in GetVolumeLabel, so padding around a label never makes two otherwise equal
    // identities differ.
    identity.label = volume.label.trimmed();
    return identity;
}

bool SameFilesystem(const FilesystemIdentity &recorded, const FilesystemIdentity &now)
{
    // UUIDs on both sides decide alone, letter case ignored, even when the mount points differ, so
    // a stick mounted under a new folder still matches.
    if (!recorded.uuid.isEmpty() && !now.uuid.isEmpty())
        return recorded.uuid.compare(now.uuid, Qt::CaseInsensitive) == 0;
    if (recorded.mountPoint != now.mountPoint)
        return false;
    // Device numbers of an anonymous side mean nothing across mounts, so type and source stand in:
    // a recorded "0:50" matches a current "0:61" when both have the same type and source.
    if (anonymousDevice(recorded.device) || anonymousDevice(now.device))
        return recorded.fsType == now.fsType && recorded.source == now.source;
    // Same place, and both have real device numbers: the numbers must agree.
    return recorded.device == now.device;
}

DestinationStore::DestinationStore(const QString &fileName) : m_fileName(fileName) {}

QString DestinationStore::DefaultFileName(const QString &settingsFolder)
{
    return QDir(settingsFolder).filePath(QStringLiteral("Destinations.ini"));
}

QList<DestinationStore::Entry> DestinationStore::read() const
{
    QList<Entry> entries;
    // A missing file means no records, not a failure; CreateForRead is not reached then.
    if (!QFileInfo::exists(m_fileName))
        return entries;
    const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(m_fileName);
    for (const QString &section : ini.ReadSections()) {
        // Sections without the prefix (letter case ignored) belong to no destination and are
        // skipped.
        if (!section.startsWith(kSectionPrefix, Qt::CaseInsensitive))
            continue;
        Entry entry;
        entry.destination = ini.ReadString(section, kPath, QString());
        // A section with no path has nothing to match against and is dropped.
        if (entry.destination.isEmpty())
            continue;
        FilesystemIdentity &id = entry.identity;
        id.uuid = ini.ReadString(section, kUuid, QString());
        id.device = ini.ReadString(section, kDevice, QString());
        id.mountPoint = ini.ReadString(section, kMountPoint, QString());
        id.fsType = ini.ReadString(section, kFsType, QString());
        id.source = ini.ReadString(section, kSource, QString());
        id.label = ini.ReadString(section, kLabel, QString());
        entries.append(entry);
    }
    return entries;
}

bool DestinationStore::write(const QList<Entry> &entries) const
{
    // The folder is created first so that a fresh settings folder works; the result of mkpath is
    // not checked.
    QDir().mkpath(QFileInfo(m_fileName).absolutePath());
    try {
        // The whole file is rebuilt from `entries`, with sections numbered by position, so after
        // Forget the numbers close up with no gaps.
        TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(m_fileName, true);
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const QString section = kSectionPrefix + QString::number(i + 1);
            const FilesystemIdentity &id = entries[i].identity;
            ini.WriteString(section, kPath, entries[i].destination);
            ini.WriteString(section, kUuid, id.uuid);
            ini.WriteString(section, kDevice, id.device);
            ini.WriteString(section, kMountPoint, id.mountPoint);
            ini.WriteString(section, kFsType, id.fsType);
            ini.WriteString(section, kSource, id.source);
            ini.WriteString(section, kLabel, id.label);
        }
        ini.Save();
    } catch (const EFileStreamError &) {
        // Only EFileStreamError from opening or saving becomes false; any other exception passes
        // through.
        return false;
    }
    return true;
}

bool DestinationStore::Lookup(const QString &destination, FilesystemIdentity *identity) const
{
    // The key is built as in Record, so a relative path finds the record made from its absolute
    // form.
    const QString key = destinationKey(destination);
    for (const Entry &entry : read()) {
        // Exact comparison, letter case counts; the first match wins.
        if (entry.destination == key) {
            *identity = entry.identity;
            return true;
        }
    }
    return false;
}

bool DestinationStore::Record(const QString &destination, const FilesystemIdentity &identity)
{
    const QString key = destinationKey(destination);
    QList<Entry> entries = read();
    bool found = false;
    for (Entry &entry : entries) {
        if (entry.destination != key)
            continue;
        // An identical record returns true without writing, so repeated checks of an unchanged
        // destination leave the file alone.
        if (entry.identity == identity)
            return true;
        entry.identity = identity;
        found = true;
        break;
    }
    if (!found)
        entries.append({key, identity});
    return write(entries);
}

bool DestinationStore::Forget(const QString &destination)
{
    const QString key = destinationKey(destination);
    QList<Entry> entries = read();
    const qsizetype removed =
        entries.removeIf([&key](const Entry &entry) { return entry.destination == key; });
    // Nothing removed gives true without writing; otherwise the result is that of the rewrite.
    return removed == 0 || write(entries);
}

TDestinationState CheckDestination(const QString &destination, DestinationStore *store, QString *shownName)
{
    shownName->clear();
    FilesystemIdentity recorded;
    // With a null store or no record, `known` is false and any mounted filesystem is accepted
    // below.
    const bool known = store && store->Lookup(destination, &recorded);
    QString mountFolder;
    const TMediumState medium = MediumState(destination, &mountFolder);
    MountedVolume volume;
    // msParentFilesystem passes this test: only a medium known to be missing, or no volume at all,
    // stops here.
    if (medium == msNotMounted || !FindVolume(destination, &volume)) {
        *shownName = known ? recordedName(recorded) : mountFolder;
        return dsNotMounted;
    }
    const FilesystemIdentity now = IdentityOf(volume);
    // A differing filesystem is reported under the recorded name, and the record is left
    // unchanged.
    if (known && !SameFilesystem(recorded, now)) {
        *shownName = recordedName(recorded);
        return dsOtherFilesystem;
    }
    // A missing destination is recorded with the filesystem the pass is about to
    // create it on. A folder left on the parent filesystem of a media place is used
    // but not recorded: the medium itself must still be accepted when it returns.
    if (store && medium == msMounted && !(known && recorded == now))
        store->Record(destination, now);
    return dsReady;
}

} // namespace qv
