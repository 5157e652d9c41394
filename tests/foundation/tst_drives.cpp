/*
 * Exercises the drive and volume queries against scripted mount tables. Each test fills a
 * FakeVolumeSource with MountedVolume or FstabEntry records, or builds a small /proc and /sys tree
 * for LinuxVolumeSource. It then checks DriveType, PathKind, labels, and the conversion between
 * ordinary paths and the :label:rest volume form. Messages go to a FakeDialogLayer whose asked
 * list the tests read, both to compare the texts shown and to prove that none were shown. The
 * checks assume that a fake source or dialog layer serves the queries while it is alive, and that
 * SetVolumes swaps in a source and hands back the one it replaced.
 */
#include "common/fakedialoglayer.h"
#include "foundation/system/drives.h"
#include "foundation/system/fakevolumesource.h"
#include "foundation/system/linuxvolumesource.h"
#include "foundation/translate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace qv;
using namespace Qt::StringLiterals;

namespace {

// Builds one mount-table entry for the fakes. The source is always /dev/ plus the device name, so
// the network rows, which pass an empty device, get the bare "/dev/".
MountedVolume volume(const QString &mountPoint, const QString &fsType, const QString &label = QString(),
                     bool removable = false, bool usb = false, const QString &device = QStringLiteral("sda1"))
{
    MountedVolume v;
    v.mountPoint = mountPoint;
    v.fsType = fsType;
    v.label = label;
    v.removable = removable;
    v.usb = usb;
    v.deviceName = device;
    v.source = QStringLiteral("/dev/") + device;
    return v;
}

// Makes missing parent folders first, so a deep sysfs path can be written in one call. It returns
// true only if the file opened and every byte was written; a 3-byte write that stores 2 gives
// false.
bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Creates a symbolic link at path pointing to target, after making the parent folders. A relative
// target is resolved from the link's own folder, which the sysfs links below rely on.
bool link(const QString &target, const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    return QFile::link(target, path);
}

// Answers Retry once after u"inserting"_s the medium into the fake mount table.
class InsertOnRetry : public qvtest::FakeDialogLayer {
public:
    // Must be set before the first message, because message writes through it without a check.
    FakeVolumeSource *volumes = nullptr;
    // Appended on every message call, so each Retry adds one more copy of this entry.
    MountedVolume inserted;
    // Calls the base first so the message still lands in asked. It then mounts the medium and
    // answers Retry, so the resolver's next lookup finds the label.
    Result message(Kind kind, const QString &title, const QString &text, Buttons buttons, Result def) override
    {
        qvtest::FakeDialogLayer::message(kind, title, text, buttons, def);
        volumes->mounted.append(inserted);
        return ResultRetry;
    }
};

} // namespace

class TestDrives : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives the filesystem type and device flags of a second volume, and the DriveType
    // and PathKind expected for a path inside it. The usb flag alone makes a disk removable even
    // when removable is false. Optical, remote and RAM filesystems are told apart by fsType, and
    // proc yields dtUnknown with pkNotAvailable.
    void classifiesVolumes_data()
    {
        QTest::addColumn<QString>("fsType");
        QTest::addColumn<bool>("removable");
        QTest::addColumn<bool>("usb");
        QTest::addColumn<QString>("device");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("kind");
        QTest::newRow("internal disk")
            << u"ext4"_s << false << false << u"nvme0n1p2"_s << int(dtFixed) << int(pkLocal);
        QTest::newRow("usb disk said fixed")
            << u"ext4"_s << false << true << u"sdb1"_s << int(dtRemovable) << int(pkRemovable);
        QTest::newRow("card reader") << u"vfat"_s << true << false << u"mmcblk0p1"_s << int(dtRemovable)
                                     << int(pkRemovable);
        QTest::newRow("dvd") << u"iso9660"_s << true << false << u"sr0"_s << int(dtOptical)
                             << int(pkRemovable);
        QTest::newRow("udf") << u"udf"_s << false << false << u"sr1"_s << int(dtOptical) << int(pkRemovable);
        QTest::newRow("nfs") << u"nfs4"_s << false << false << u""_s << int(dtRemote) << int(pkNetwork);
        QTest::newRow("samba") << u"cifs"_s << false << false << u""_s << int(dtRemote) << int(pkNetwork);
        QTest::newRow("sshfs") << u"fuse.sshfs"_s << false << false << u""_s << int(dtRemote)
                               << int(pkNetwork);
        QTest::newRow("tmpfs") << u"tmpfs"_s << false << false << u""_s << int(dtRamdisk) << int(pkLocal);
        QTest::newRow("proc") << u"proc"_s << false << false << u""_s << int(dtUnknown)
                              << int(pkNotAvailable);
    }
    // A root ext4 volume is always present, so the path must be matched to the deeper mount rather
    // than to /.
    void classifiesVolumes()
    {
        QFETCH(QString, fsType);
        QFETCH(bool, removable);
        QFETCH(bool, usb);
        QFETCH(QString, device);
        QFETCH(int, type);
        QFETCH(int, kind);
        FakeVolumeSource fake;
        fake.mounted = {volume(QStringLiteral("/"), QStringLiteral("ext4")),
                        volume(QStringLiteral("/media/anna/v"), fsType, QString(), removable, usb, device)};
        const QString path = QStringLiteral("/media/anna/v/some/file.txt");
        QCOMPARE(int(DriveType(path)), type);
        QCOMPARE(int(PathKind(path)), kind);
        // IsLocalPath counts removable media as local, but not network or unavailable paths.
        QCOMPARE(IsLocalPath(path), kind == pkLocal || kind == pkRemovable);
        // IsUsbDrive follows only the usb flag; the card-reader row has removable set and still
        // expects false.
        QCOMPARE(IsUsbDrive(path), usb);
    }

    // Rows are paths whose kind follows from their form alone. A volume GUID prefix is local, a
    // UNC or double-slash prefix is network, and relative or empty paths have no drive.
    void pathKindWithoutDriveQuery_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("kind");
        QTest::newRow("volume guid") << u"\\\\?\\Volume{0b1c}\\Data"_s << int(pkLocal);
        QTest::newRow("unc") << u"\\\\server\\share\\x"_s << int(pkNetwork);
        QTest::newRow("double slash") << u"//server/share/x"_s << int(pkNetwork);
        QTest::newRow("relative") << u"Data/Mail"_s << int(pkNoDrive);
        QTest::newRow("empty") << u""_s << int(pkNoDrive);
    }
    void pathKindWithoutDriveQuery()
    {
        QFETCH(QString, path);
        QFETCH(int, kind);
        FakeVolumeSource fake; // nothing mounted at all
        // With an empty mount table no mount can match, so getting these kinds shows they come
        // from the text of the path.
        QCOMPARE(int(PathKind(path)), kind);
    }

    // With nothing mounted, an absolute path reports dtNotMounted and pkNotAvailable.
    // DriveTypeName falls back to Unknown for a value outside the enum, here 99.
    void nothingMountedIsNotAvailable()
    {
        FakeVolumeSource fake;
        QCOMPARE(int(DriveType(QStringLiteral("/data/x"))), int(dtNotMounted));
        QCOMPARE(int(PathKind(QStringLiteral("/data/x"))), int(pkNotAvailable));
        QCOMPARE(DriveTypeName(dtNotMounted), QStringLiteral("Not mounted"));
        QCOMPARE(DriveTypeName(99), QStringLiteral("Unknown"));
        QString label = QStringLiteral("x");
        // GetVolumeLabel fails and overwrites the prefilled "x" with the not-available text
        // instead of leaving it.
        QVERIFY(!GetVolumeLabel(QStringLiteral("/data/x"), label));
        QCOMPARE(label, QStringLiteral("not available"));
    }

    // Four mounts test longest-prefix matching on whole path components: /media/stickx must not
    // catch paths of /media/stick.
    void innermostMountWins()
    {
        FakeVolumeSource fake;
        fake.mounted = {
            volume(QStringLiteral("/"), QStringLiteral("ext4"), QStringLiteral("root")),
            volume(QStringLiteral("/media"), QStringLiteral("ext4"), QStringLiteral("outer")),
            volume(QStringLiteral("/media/stick"), QStringLiteral("vfat"), QStringLiteral(" Stick "), true),
            volume(QStringLiteral("/media/stickx"), QStringLiteral("ext4"), QStringLiteral("other"))};
        QString label;
        QVERIFY(GetVolumeLabel(QStringLiteral("/media/stick/a/b"), label));
        // The stored label has spaces around it, and the returned label drops them.
        QCOMPARE(label, QStringLiteral("Stick"));
        // "stic" is only part of the component "stick", so /media/stick does not match and /media
        // answers.
        QVERIFY(GetVolumeLabel(QStringLiteral("/media/stic"), label));
        QCOMPARE(label, QStringLiteral("outer"));
        QVERIFY(GetVolumeLabel(QStringLiteral("/home"), label));
        QCOMPARE(label, QStringLiteral("root"));
        // Label lookup ignores case and returns the mount point; an unknown label gives an empty
        // string.
        QCOMPARE(FindDriveByLabel(QStringLiteral("STICK")), QStringLiteral("/media/stick"));
        QCOMPARE(FindDriveByLabel(QStringLiteral("none")), QString());
    }

    // Rows cover the :label:rest form. A doubled colon stands for one colon inside the label, and
    // a slash inside the label is kept. One leading separator of either kind is dropped from the
    // rest. A missing closing colon makes the whole remainder the label, with an empty rest.
    void cutsLabel_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("rest");
        QTest::newRow("plain") << u":Backup Stick:/Data/Mail"_s << u"Backup Stick"_s << u"Data/Mail"_s;
        QTest::newRow("doubled colon") << u":Back::up:/Data"_s << u"Back:up"_s << u"Data"_s;
        QTest::newRow("slash inside label") << u":A/B:/Data"_s << u"A/B"_s << u"Data"_s;
        QTest::newRow("no rest") << u":Stick:"_s << u"Stick"_s << u""_s;
        QTest::newRow("root only") << u":Stick:/"_s << u"Stick"_s << u""_s;
        QTest::newRow("windows separator") << u":Stick:\\Data\\Mail"_s << u"Stick"_s << u"Data\\Mail"_s;
        QTest::newRow("unterminated") << u":Stick"_s << u"Stick"_s << u""_s;
    }
    void cutsLabel()
    {
        QFETCH(QString, path);
        QFETCH(QString, label);
        QFETCH(QString, rest);
        QString gotLabel;
        QString gotRest;
        CutVolumeLabel(path, &gotLabel, &gotRest);
        QCOMPARE(gotLabel, label);
        QCOMPARE(gotRest, rest);
    }

    // The path's label differs in case from the mounted one. Return codes as checked: 1 when the
    // path was rewritten onto the mount point, 0 when it had no volume form and stays as is, and 2
    // for an empty path. The label output keeps the case written in the path.
    void resolvesVolumePath()
    {
        FakeVolumeSource fake;
        fake.mounted = {volume(QStringLiteral("/"), QStringLiteral("ext4")),
                        volume(QStringLiteral("/media/anna/BACKUP"), QStringLiteral("vfat"),
                               QStringLiteral("Backup Stick"), true)};
        qvtest::FakeDialogLayer dialogs;
        QString path = QStringLiteral(":backup stick:/Data/Mail");
        QString label;
        QCOMPARE(ResolveVolumePath(path, label, true), 1);
        QCOMPARE(path, QStringLiteral("/media/anna/BACKUP/Data/Mail"));
        QCOMPARE(label, QStringLiteral("backup stick"));

        path = QStringLiteral("/home/anna");
        QCOMPARE(ResolveVolumePath(path, label, true), 0);
        QCOMPARE(path, QStringLiteral("/home/anna"));
        path.clear();
        QCOMPARE(ResolveVolumePath(path, label, true), 2);
        // None of the three calls may show a message, even with prompting allowed.
        QVERIFY(dialogs.asked.isEmpty());
    }

    // With prompting off, a missing volume returns 2 at once, leaves the path untouched and shows
    // nothing.
    void missingVolumeWithoutPromptFailsAtOnce()
    {
        FakeVolumeSource fake;
        qvtest::FakeDialogLayer dialogs;
        QString path = QStringLiteral(":Stick:/Data");
        QString label;
        QCOMPARE(ResolveVolumePath(path, label, false), 2);
        QCOMPARE(path, QStringLiteral(":Stick:/Data"));
        QVERIFY(dialogs.asked.isEmpty());
    }

    // Answers are consumed in order. Retry looks again and, with the volume still missing, asks a
    // second time; Cancel then ends with 2, so two messages are expected.
    void missingVolumePromptsUntilCancel()
    {
        FakeVolumeSource fake;
        qvtest::FakeDialogLayer dialogs;
        dialogs.messageAnswers = {DialogLayer::ResultRetry, DialogLayer::ResultCancel};
        QString path = QStringLiteral(":Stick:/Data");
        QString label;
        QCOMPARE(ResolveVolumePath(path, label, true), 2);
        QCOMPARE(dialogs.asked.size(), 2);
        // The two sentences of the prompt are joined by CR LF.
        QCOMPARE(dialogs.asked[0].text,
                 QStringLiteral("Volume \"Stick\" not found!\r\nPlease insert medium!"));
    }

    // The dialog mounts the stick during the first prompt, so the retry finds it and the call
    // needs exactly one message.
    void retryFindsInsertedMedium()
    {
        FakeVolumeSource fake;
        InsertOnRetry dialogs;
        dialogs.volumes = &fake;
        dialogs.inserted = volume(QStringLiteral("/run/media/anna/STICK"), QStringLiteral("exfat"),
                                  QStringLiteral("Stick"), true, true);
        QString path = QStringLiteral(":Stick:/Data");
        QString label;
        QCOMPARE(ResolveVolumePath(path, label, true), 1);
        // The rest /Data is appended to the mount point of the volume inserted during the prompt.
        QCOMPARE(path, QStringLiteral("/run/media/anna/STICK/Data"));
        QCOMPARE(dialogs.asked.size(), 1);
    }

    // Rows pair a path below a labelled mount with its volume form. The mount root maps to
    // :label:/, and a colon in the label is doubled.
    void togglesBothWays_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("volumeForm");
        QTest::newRow("folder") << u"Stick"_s << u"/media/e/Data/Mail"_s << u":Stick:/Data/Mail"_s;
        QTest::newRow("root") << u"Stick"_s << u"/media/e"_s << u":Stick:/"_s;
        QTest::newRow("colon in label") << u"A:B"_s << u"/media/e/x"_s << u":A::B:/x"_s;
    }
    // Converts both ways. The way back is compared after QDir::cleanPath, so a trailing slash or
    // doubled separator in the result does not count as a difference.
    void togglesBothWays()
    {
        QFETCH(QString, label);
        QFETCH(QString, path);
        QFETCH(QString, volumeForm);
        FakeVolumeSource fake;
        fake.mounted = {volume(QStringLiteral("/"), QStringLiteral("ext4")),
                        volume(QStringLiteral("/media/e"), QStringLiteral("ext4"), label, false, true)};
        qvtest::FakeDialogLayer dialogs;
        QCOMPARE(ToggleVolumePath(path), volumeForm);
        const QString back = ToggleVolumePath(volumeForm);
        QCOMPARE(QDir::cleanPath(back), path);
        QVERIFY(dialogs.asked.isEmpty());
    }

    // A mount without a label has no volume form, so the toggle returns an empty string and names
    // the mount point in one message.
    void toggleWithoutLabelShowsError()
    {
        FakeVolumeSource fake;
        fake.mounted = {volume(QStringLiteral("/"), QStringLiteral("ext4")),
                        volume(QStringLiteral("/mnt/plain"), QStringLiteral("ext4"))};
        qvtest::FakeDialogLayer dialogs;
        QCOMPARE(ToggleVolumePath(QStringLiteral("/mnt/plain/x")), QString());
        QCOMPARE(dialogs.asked.size(), 1);
        QCOMPARE(dialogs.asked[0].text, QStringLiteral("No volume name available for /mnt/plain"));
        dialogs.asked.clear();
        QCOMPARE(ToggleVolumePath(QStringLiteral(":Gone:/x")), QString()); // Retry/Cancel: default cancel
        QCOMPARE(dialogs.asked.size(), 1);
    }

    // Builds a miniature /proc and /sys below a temporary root and reads it through
    // LinuxVolumeSource constructed with that root.
    void readsFakeMountTableAndSysfs()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = dir.path();
        // Lines follow the kernel mountinfo layout: mount id, parent id, major:minor, root inside
        // the filesystem, mount point, options, optional fields, a dash, fs type and source. \040
        // is the octal escape for a space. The last real line is a bind mount of /Backups from the
        // stick's device, and the garbage line must be skipped, as the count of seven shows.
        const QByteArray mountinfo =
            "28 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
            "40 28 8:17 / /media/anna/My\\040Stick rw,nosuid shared:5 - vfat /dev/sdb1 rw\n"
            "41 28 179:1 / /media/card rw - exfat /dev/mmcblk0p1 rw\n"
            "42 28 11:0 / /media/cd ro - iso9660 /dev/sr0 ro\n"
            "43 28 0:50 / /mnt/nfs rw - nfs4 server:/export rw\n"
            "44 28 0:30 / /tmp rw - tmpfs tmpfs rw\n"
            "45 28 8:17 /Backups /srv/backups rw - vfat /dev/sdb1 rw\n"
            "garbage line\n";
        QVERIFY(writeFile(root + u"/proc/self/mountinfo"_s, mountinfo));
        const QString pci = root + u"/sys/devices/pci0000:00"_s;
        // vda: virtio, not USB
        QVERIFY(QDir().mkpath(pci + u"/0000:00:04.0/virtio1/block/vda"_s));
        QVERIFY(writeFile(pci + u"/0000:00:04.0/virtio1/block/vda/removable"_s, "0\n"));
        QVERIFY(QDir().mkpath(root + u"/sys/bus/virtio"_s));
        // The subsystem link resolves to the bus/virtio folder, the tree the test uses to check
        // that vda is not reported as USB.
        QVERIFY(link(u"../../../../bus/virtio"_s, pci + u"/0000:00:04.0/virtio1/subsystem"_s));
        // sdb1: a partition of a USB disk that says it is not removable
        const QString usbDevice = pci + u"/0000:00:14.0/usb2/2-1"_s;
        // The partition's path runs through the USB device folder, whose subsystem link points at
        // bus/usb; that link is the only USB marker in this tree.
        const QString sdb = usbDevice + u"/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb"_s;
        // removable is 0 on the whole disk, so the USB flag expected below cannot come from this
        // file.
        QVERIFY(writeFile(sdb + u"/removable"_s, "0\n"));
        QVERIFY(writeFile(sdb + u"/sdb1/partition"_s, "1\n"));
        QVERIFY(QDir().mkpath(root + u"/sys/bus/usb"_s));
        QVERIFY(link(u"../../../../../bus/usb"_s, usbDevice + u"/subsystem"_s));
        // mmcblk0: a card reader on the PCI bus with removable media
        const QString mmc = pci + u"/0000:00:1c.0/mmc_host/mmc0/mmc0:0001/block/mmcblk0"_s;
        QVERIFY(writeFile(mmc + u"/removable"_s, "1\n"));
        QVERIFY(writeFile(mmc + u"/mmcblk0p1/partition"_s, "1\n"));
        // The /sys/dev/block links map each major:minor from mountinfo to its device folder. 0:50
        // and 0:30, the nfs and tmpfs mounts, get none.
        QVERIFY(link(u"../../devices/pci0000:00/0000:00:04.0/virtio1/block/vda"_s,
                     root + u"/sys/dev/block/254:0"_s));
        QVERIFY(link(
            u"../../devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb/sdb1"_s,
            root + u"/sys/dev/block/8:17"_s));
        QVERIFY(
            link(u"../../devices/pci0000:00/0000:00:1c.0/mmc_host/mmc0/mmc0:0001/block/mmcblk0/mmcblk0p1"_s,
                 root + u"/sys/dev/block/179:1"_s));
        // The label link escapes the space as \x20, and the expected label My Stick shows the
        // escape is decoded.
        QVERIFY(link(u"../../sdb1"_s, root + u"/dev/disk/by-label/My\\x20Stick"_s));
        QVERIFY(link(u"../../mmcblk0p1"_s, root + u"/dev/disk/by-label/CARD"_s));

        LinuxVolumeSource source(root);
        const QList<MountedVolume> all = source.volumes();
        // Seven entries: the garbage line is dropped, and the bind mount counts as an entry of its
        // own.
        QCOMPARE(all.size(), 7);
        QCOMPARE(all[1].mountPoint, QStringLiteral("/media/anna/My Stick"));
        QCOMPARE(all[1].label, QStringLiteral("My Stick"));
        QCOMPARE(all[1].deviceName, QStringLiteral("sdb1"));
        QVERIFY(all[1].usb);
        // removable stays false as sysfs says, yet DriveType below still gives dtRemovable because
        // usb is set.
        QVERIFY(!all[1].removable);
        QVERIFY(!all[0].usb);
        // fsRoot carries the root field of the bind-mount line.
        QCOMPARE(all[6].fsRoot, QStringLiteral("/Backups"));

        // Installs the reader for the queries and keeps the replaced source, which is put back at
        // the end.
        VolumeSource *previous = SetVolumes(&source);
        QCOMPARE(int(DriveType(QStringLiteral("/home/anna"))), int(dtFixed));
        QCOMPARE(int(DriveType(QStringLiteral("/media/anna/My Stick/Mail"))), int(dtRemovable));
        QVERIFY(IsUsbDrive(QStringLiteral("/media/anna/My Stick/Mail")));
        QCOMPARE(int(DriveType(QStringLiteral("/media/card/DCIM"))), int(dtRemovable));
        QVERIFY(!IsUsbDrive(QStringLiteral("/media/card/DCIM")));
        QCOMPARE(int(DriveType(QStringLiteral("/media/cd"))), int(dtOptical));
        QCOMPARE(int(DriveType(QStringLiteral("/mnt/nfs/a"))), int(dtRemote));
        QCOMPARE(int(PathKind(QStringLiteral("/mnt/nfs/a"))), int(pkNetwork));
        QCOMPARE(int(DriveType(QStringLiteral("/media/cd/x"))), int(dtOptical));
        // The whole filesystem is preferred to a bind mount of one of its folders.
        QString path = QStringLiteral(":MY STICK:/Data");
        QString label;
        // The label is matched regardless of case, and /srv/backups shares the stick's device.
        QCOMPARE(ResolveVolumePath(path, label, false), 1);
        QCOMPARE(path, QStringLiteral("/media/anna/My Stick/Data"));
        QCOMPARE(FindDriveByLabel(QStringLiteral("card")), QStringLiteral("/media/card"));
        SetVolumes(previous);
    }

    // Covers UUID and device-id fields and fstab parsing. Comment lines, the blank line, the swap
    // line and the two-field line are left out. \040 is decoded, tabs and runs of spaces both
    // separate fields, and options split on commas.
    void readsFstabAndUuids()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = dir.path();
        QVERIFY(writeFile(root + u"/proc/self/mountinfo"_s,
                          "28 1 254:1 / / rw - ext4 /dev/vda1 rw\n"
                          "40 28 8:17 / /media/anna/STICK rw - vfat /dev/sdb1 rw\n"
                          "41 28 0:45 / /mnt/nas rw - nfs4 srv:/export rw\n"));
        QVERIFY(writeFile(root + u"/etc/fstab"_s, "# <file system> <mount point> <type> <options> <dump> <pass>\n"
                                                  "UUID=0a1b /  ext4 errors=remount-ro 0 1\n"
                                                  "\n"
                                                  "/dev/sdc1\t/mnt/My\\040Disk  ext4  noauto,user  0  0\n"
                                                  "srv:/export /mnt/nas nfs4 x-systemd.automount\n"
                                                  "/swapfile none swap sw 0 0\n"
                                                  "/dev/sdd1 /data\n"));
        QVERIFY(QDir().mkpath(root + u"/sys/block/sdb/sdb1"_s));
        QVERIFY(link(u"../../block/sdb/sdb1"_s, root + u"/sys/dev/block/8:17"_s));
        QVERIFY(link(u"../../sdb1"_s, root + u"/dev/disk/by-uuid/5E2A-11F0"_s));
        LinuxVolumeSource source(root);
        const QList<MountedVolume> all = source.volumes();
        QCOMPARE(all.size(), 3);
        QCOMPARE(all[1].uuid, u"5E2A-11F0"_s);
        QCOMPARE(all[1].deviceId, u"8:17"_s);
        // The root device has no by-uuid link, so uuid stays empty.
        QCOMPARE(all[0].uuid, QString());
        // deviceId comes from mountinfo even without a /sys/dev/block link for 0:45.
        QCOMPARE(all[2].deviceId, u"0:45"_s);
        const QList<FstabEntry> table = source.fstab();
        QCOMPARE(table.size(), 3);
        QCOMPARE(table[0].mountPoint, u"/"_s);
        QCOMPARE(table[1].source, u"/dev/sdc1"_s);
        QCOMPARE(table[1].mountPoint, u"/mnt/My Disk"_s);
        QCOMPARE(table[1].options, (QStringList{u"noauto"_s, u"user"_s}));
        QCOMPARE(table[2].fsType, u"nfs4"_s);
        // A root without etc/fstab yields an empty table instead of failing.
        QVERIFY(LinuxVolumeSource(root + u"/nothing"_s).fstab().isEmpty());
    }

    // Rows expect dtNotMounted for paths below /media, /run/media and /mnt that no current mount
    // covers, and for the bare fstab mount point /srv/disk. /srv/other falls back to the root
    // volume as dtFixed.
    void notMountedPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("type");
        QTest::newRow("stick away") << u"/media/anna/STICK/Backup"_s << int(dtNotMounted);
        QTest::newRow("stick of the user away") << u"/run/media/anna/STICK"_s << int(dtNotMounted);
        QTest::newRow("stick there") << u"/media/anna/CARD/Backup"_s << int(dtRemovable);
        QTest::newRow("nas away") << u"/mnt/nas/Backup"_s << int(dtNotMounted);
        QTest::newRow("fstab disk away, the bare mount folder") << u"/srv/disk"_s << int(dtNotMounted);
        QTest::newRow("no medium's place") << u"/srv/other/Backup"_s << int(dtFixed);
    }
    void notMountedPaths()
    {
        QFETCH(QString, path);
        QFETCH(int, type);
        FakeVolumeSource fake;
        fake.mounted = {volume(u"/"_s, u"ext4"_s), volume(u"/media/anna/CARD"_s, u"vfat"_s, u"CARD"_s, true)};
        fake.table = {FstabEntry{u"/dev/sdc1"_s, u"/srv/disk"_s, u"ext4"_s, {u"noauto"_s}}};
        QCOMPARE(int(DriveType(path)), type);
        // PathKind and DriveTypeName must agree with DriveType on the not-mounted case.
        QCOMPARE(PathKind(path) == pkNotAvailable, type == dtNotMounted);
        QCOMPARE(DriveTypeName(DriveType(path)) == u"Not mounted"_s, type == dtNotMounted);
    }

    // Collects a drive type name and a prompt text in German, then switches back to English before
    // comparing. A failing QCOMPARE returns at once and would otherwise leave German active for
    // later tests.
    void germanTexts()
    {
        qputenv("QV_LOCALE_DIR", QByteArray(QV_BIN_DIR "/../share/locale"));
        SetTranslationLanguage(u"de"_s);
        const QString removable = DriveTypeName(dtRemovable);
        FakeVolumeSource fake;
        qvtest::FakeDialogLayer dialogs;
        QString path = u":Stick:/x"_s;
        QString label;
        // The return value is ignored; only the text of the first message is checked.
        ResolveVolumePath(path, label, true);
        SetTranslationLanguage(u"en"_s);
        QCOMPARE(removable, u"Wechseldatenträger"_s);
        // value(0) gives an empty text if no message was shown, so the check fails instead of
        // indexing past the end.
        QCOMPARE(dialogs.asked.value(0).text,
                 u"Laufwerk \"Stick\" nicht gefunden!\r\nBitte Medium einlegen!"_s);
    }

    // Reads the host's real mount table, so it only expects a root mount, a home folder on a known
    // drive type, and /proc reported as dtUnknown.
    void readsRealMountTable()
    {
        LinuxVolumeSource source;
        const QList<MountedVolume> all = source.volumes();
        QVERIFY(!all.isEmpty());
        bool hasRoot = false;
        for (const MountedVolume &v : all)
            hasRoot = hasRoot || v.mountPoint == QLatin1String("/");
        QVERIFY(hasRoot);
        QVERIFY(DriveType(QDir::homePath()) != dtNotMounted);
        QVERIFY(DriveType(QDir::homePath()) != dtUnknown);
        QCOMPARE(int(DriveType(QStringLiteral("/proc/self"))), int(dtUnknown));
    }
};

QTEST_GUILESS_MAIN(TestDrives)
#include "tst_drives.moc"
