/*
 * Lists mounted volumes and fstab entries from kernel and udev files, reading every path below the
 * root chosen at construction. volumes() parses each line of mountinfo into a MountedVolume.
 * addDeviceFacts then follows the device numbers through sysfs to fill in the kernel device name
 * and the removable and USB flags. Labels and UUIDs come from two maps that each call builds once
 * from the by-label and by-uuid link folders, keyed by kernel device name. fstab() parses each
 * fstab line with parseFstabLine. A file that cannot be opened yields an empty list, not an error.
 */
#include "linuxvolumesource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

namespace qv {
namespace {

// An unreadable file gives an empty string, so a missing "removable" file reads as not removable.
QString readFirstLine(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readLine()).trimmed();
}

// Drops the last component, e.g. "/sys/devices/pci0/usb1" becomes "/sys/devices/pci0".
QString parentFolder(const QString &path)
{
    return path.section(QLatin1Char('/'), 0, -2);
}

} // namespace

LinuxVolumeSource::LinuxVolumeSource(const QString &root)
{
    // canonicalPath is empty when the root does not exist; cleanPath then keeps the given text.
    const QString canonical = QDir(root).canonicalPath();
    m_root = canonical.isEmpty() ? QDir::cleanPath(root) : canonical;
    // "/" is cleared so that path() yields "/proc/self/mountinfo" and not "//proc/self/mountinfo";
    // the real system thus reads the absolute paths unchanged.
    if (m_root == QLatin1String("/"))
        m_root.clear();
}

QString LinuxVolumeSource::path(const QString &absolute) const
{
    // Plain concatenation, so `absolute` must start with '/'.
    return m_root + absolute;
}

QString LinuxVolumeSource::unescapeHex(const QString &name)
{
    QByteArray out;
    const QByteArray in = name.toUtf8();
    for (int i = 0; i < in.size(); ++i) {
        // Decodes byte by byte on the UTF-8 form, so escaped bytes can join into multibyte
        // characters: "My\x20Disk" gives "My Disk". The escape needs all four bytes present; a
        // backslash without two hex digits after "\x" is copied as it is.
        if (in[i] == '\\' && i + 3 < in.size() && in[i + 1] == 'x') {
            bool ok = false;
            const int value = in.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(char(value));
                // Together with the loop's ++i this skips the four bytes of the escape.
                i += 3;
                continue;
            }
        }
        out.append(in[i]);
    }
    return QString::fromUtf8(out);
}

QString LinuxVolumeSource::unescapeOctal(const QString &field)
{
    QByteArray out;
    const QByteArray in = field.toUtf8();
    for (int i = 0; i < in.size(); ++i) {
        // Any backslash followed by three octal digits is decoded, e.g. "/media/My\040Disk" gives
        // "/media/My Disk"; a shorter tail is copied literally.
        if (in[i] == '\\' && i + 3 < in.size()) {
            bool ok = false;
            const int value = in.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(char(value));
                i += 3;
                continue;
            }
        }
        out.append(in[i]);
    }
    return QString::fromUtf8(out);
}

bool LinuxVolumeSource::parseMountInfoLine(const QString &line, MountedVolume *volume, QString *majorMinor)
{
    // id parent major:minor root mount-point options [optional fields...] - type source super-options
    const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The optional fields sit after the options in field 5, so the separator is searched from
    // index 6. For "36 35 98:0 /mnt1 /mnt2 rw master:1 - ext3 /dev/root rw" the dash is at 7,
    // fsType is "ext3" and source is "/dev/root". Blanks inside paths arrive as "\040", so
    // splitting at spaces keeps the fields apart.
    const qsizetype dash = fields.indexOf(QStringLiteral("-"), 6);
    if (fields.size() < 7 || dash < 0 || dash + 2 >= fields.size())
        return false;
    *majorMinor = fields[2];
    volume->fsRoot = unescapeOctal(fields[3]);
    volume->mountPoint = unescapeOctal(fields[4]);
    volume->fsType = fields[dash + 1];
    volume->source = unescapeOctal(fields[dash + 2]);
    return true;
}

QString LinuxVolumeSource::sysfsDevice(const QString &majorMinor) const
{
    if (majorMinor.isEmpty())
        return QString();
    // The /sys/dev/block entry is a symlink into /sys/devices; resolving it gives the device
    // folder, or an empty string when sysfs does not know the numbers.
    return QFileInfo(path(QStringLiteral("/sys/dev/block/") + majorMinor)).canonicalFilePath();
}

void LinuxVolumeSource::addDeviceFacts(MountedVolume *volume, const QString &majorMinor) const
{
    QString device = sysfsDevice(majorMinor);
    if (device.isEmpty() && volume->source.startsWith(QLatin1String("/dev/"))) {
        // btrfs and device-mapper mounts report numbers that sysfs does not know.
        QString name = QFileInfo(path(volume->source)).canonicalFilePath().section(QLatin1Char('/'), -1);
        // When /dev/<x> cannot be resolved, the last component of the source is used as it stands.
        if (name.isEmpty())
            name = volume->source.section(QLatin1Char('/'), -1);
        // Set before the sysfs lookup, so the label and UUID can still be found when sysfs has no
        // such block device.
        volume->deviceName = name;
        device = QFileInfo(path(QStringLiteral("/sys/class/block/") + name)).canonicalFilePath();
    }
    if (device.isEmpty())
        return;
    volume->deviceName = device.section(QLatin1Char('/'), -1);
    // A partition folder holds a "partition" file and lies inside its disk's folder, e.g.
    // .../block/sdb/sdb1 under .../block/sdb; "removable" is read from the whole disk.
    const QString disk =
        QFileInfo::exists(device + QStringLiteral("/partition")) ? parentFolder(device) : device;
    volume->removable = readFirstLine(disk + QStringLiteral("/removable")) == QLatin1String("1");
    // Neither "removable" nor the bus id can be trusted for USB enclosures: look
    // for a USB device among the parents.
    const QString top = path(QStringLiteral("/sys/devices"));
    // Climbs one folder at a time and stops on reaching /sys/devices itself or leaving it, so the
    // walk always ends.
    for (QString d = disk; d.startsWith(top) && d.size() > top.size(); d = parentFolder(d)) {
        const QString subsystem = QFileInfo(d + QStringLiteral("/subsystem")).symLinkTarget();
        if (subsystem.section(QLatin1Char('/'), -1) == QLatin1String("usb")) {
            volume->usb = true;
            break;
        }
    }
}

QList<MountedVolume> LinuxVolumeSource::volumes() const
{
    QList<MountedVolume> result;
    QFile table(path(QStringLiteral("/proc/self/mountinfo")));
    if (!table.open(QIODevice::ReadOnly))
        return result;
    // Blank lines are dropped here; other malformed lines are skipped by the parser.
    const QStringList lines = QString::fromUtf8(table.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);

    // Kernel device name -> label and UUID, from the udev links (absent in containers).
    const QHash<QString, QString> labels = deviceLinks(QStringLiteral("/dev/disk/by-label"));
    const QHash<QString, QString> uuids = deviceLinks(QStringLiteral("/dev/disk/by-uuid"));

    for (const QString &line : lines) {
        MountedVolume volume;
        QString majorMinor;
        if (!parseMountInfoLine(line, &volume, &majorMinor))
            continue;
        // The raw major:minor is kept even when no sysfs device is found.
        volume.deviceId = majorMinor;
        addDeviceFacts(&volume, majorMinor);
        if (!volume.deviceName.isEmpty()) {
            volume.label = labels.value(volume.deviceName);
            volume.uuid = uuids.value(volume.deviceName);
        }
        result.append(volume);
    }
    return result;
}

// Link targets such as "../../sdb1" are keyed by their last component. If two links point to the
// same device, the later one in the listing overwrites the earlier. System and Hidden are included
// so that symlinks and dot-names are listed; entries that are not symlinks have no target and are
// skipped.
QHash<QString, QString> LinuxVolumeSource::deviceLinks(const QString &folder) const
{
    QHash<QString, QString> names;
    const QDir dir(path(folder));
    const QFileInfoList links =
        dir.entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &link : links) {
        const QString target = link.symLinkTarget();
        if (!target.isEmpty())
            names.insert(target.section(QLatin1Char('/'), -1), unescapeHex(link.fileName()));
    }
    return names;
}

bool LinuxVolumeSource::parseFstabLine(const QString &line, FstabEntry *entry)
{
    const QString text = line.trimmed();
    if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
        return false;
    // Fields may be separated by any run of whitespace, tabs included. The entry is filled even
    // when the function returns false.
    const QStringList fields = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (fields.size() < 3)
        return false;
    entry->source = unescapeOctal(fields[0]);
    entry->mountPoint = unescapeOctal(fields[1]);
    entry->fsType = fields[2];
    // E.g. "/dev/sdb1 /media/usb vfat noauto,user 0 0" gives the options ["noauto", "user"]; with
    // only three fields the list is empty.
    entry->options = fields.size() > 3 ? fields[3].split(QLatin1Char(','), Qt::SkipEmptyParts) : QStringList();
    // Swap and other entries without a place in the tree.
    return entry->mountPoint.startsWith(QLatin1Char('/')) && entry->fsType != QLatin1String("swap");
}

// Lines rejected by parseFstabLine (comments, swap, too few fields, mount points not starting with
// '/') are left out.
QList<FstabEntry> LinuxVolumeSource::fstab() const
{
    QList<FstabEntry> result;
    QFile table(path(QStringLiteral("/etc/fstab")));
    if (!table.open(QIODevice::ReadOnly))
        return result;
    const QStringList lines = QString::fromUtf8(table.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        FstabEntry entry;
        if (parseFstabLine(line, &entry))
            result.append(entry);
    }
    return result;
}

} // namespace qv
