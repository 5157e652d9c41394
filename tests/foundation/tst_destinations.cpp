/*
 * Tests how CheckDestination judges a destination path against mounted volumes, fstab entries and
 * a filesystem identity recorded in a DestinationStore. Each test creates a FakeVolumeSource and
 * sometimes changes the FakeSystemEnvironment's user, and never passes either on, so the code
 * under test picks them up while they exist. init builds a fresh temporary root with bare mount
 * folders and points XDG_RUNTIME_DIR into it, and cleanup undoes this. Table rows write "@" for
 * that root, replaced in rule() before anything runs. Further tests cover SameFilesystem's
 * matching rules and how the store reads and writes its file.
 */
#include "foundation/system/destinations.h"
#include "foundation/system/drives.h"
#include "foundation/system/fakesystemenvironment.h"
#include "foundation/system/fakevolumesource.h"
#include "foundation/unicodeinifile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace qv;
using namespace Qt::StringLiterals;

// Lets these types be columns of QTest data tables.
Q_DECLARE_METATYPE(qv::MountedVolume)
Q_DECLARE_METATYPE(qv::FstabEntry)
Q_DECLARE_METATYPE(qv::FilesystemIdentity)

namespace {

// "@" in paths of the tables stands for the test's temporary folder.
QString at(const QString &text, const QString &root)
{
    // Copies first, because QString::replace changes the string in place.
    return QString(text).replace(QLatin1Char('@'), root);
}

MountedVolume mount(const QString &mountPoint, const QString &fsType, const QString &device,
                    const QString &source, const QString &uuid = QString(), const QString &label = QString())
{
    MountedVolume v;
    v.mountPoint = mountPoint;
    v.fsType = fsType;
    v.deviceId = device;
    v.source = source;
    v.uuid = uuid;
    v.label = label;
    return v;
}

MountedVolume rootFs()
{
    // Most rows include this root volume beside whatever else is mounted.
    return mount(u"/"_s, u"ext4"_s, u"254:1"_s, u"/dev/vda1"_s, u"0a1b-root"_s);
}

MountedVolume stick(const QString &uuid)
{
    // Label STICK is the name rule() expects when this stick's identity is recorded and another
    // stick, or none, is there.
    return mount(u"@/stick"_s, u"vfat"_s, u"8:17"_s, u"/dev/sdb1"_s, uuid, u"STICK"_s);
}

FilesystemIdentity identity(const MountedVolume &v)
{
    return IdentityOf(v);
}

} // namespace

class TestDestinations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // init runs before every test function and every data row, so each one gets a fresh folder
        // and store file.
        m_tmp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_tmp->isValid());
        m_root = m_tmp->path();
        // What stays of a medium's place when it is away: the bare mount folder.
        for (const QString &folder : {u"stick/Backup"_s, u"nas"_s, u"auto"_s, u"run/gvfs"_s, u"home"_s})
            QVERIFY(QDir().mkpath(m_root + QLatin1Char('/') + folder));
        m_env = std::make_unique<FakeSystemEnvironment>();
        m_env->user = u"alex"_s;
        // Saved for cleanup. Pointing it into the root puts the desktop-share row's run/gvfs
        // folder inside the temporary folder.
        m_runtime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", (m_root + u"/run"_s).toUtf8());
    }
    void cleanup()
    {
        // Undoes init in reverse order.
        qputenv("XDG_RUNTIME_DIR", m_runtime);
        m_env.reset();
        m_tmp.reset();
    }

    void rule_data()
    {
        QTest::addColumn<QList<MountedVolume>>("mounted");
        QTest::addColumn<QList<FstabEntry>>("fstab");
        QTest::addColumn<FilesystemIdentity>("recorded"); // empty: nothing recorded
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("shown");

        const QList<FstabEntry> noFstab;
        const FilesystemIdentity none;
        // Two volumes without UUID, a tmpfs and an NFS share, used as recorded identities below.
        const MountedVolume tmpfsStick = mount(u"@/stick"_s, u"tmpfs"_s, u"0:41"_s, u"USBSTICK"_s);
        const MountedVolume nfs = mount(u"@/stick"_s, u"nfs4"_s, u"0:52"_s, u"server:/backup"_s);

        QTest::newRow("recorded, same filesystem")
            << QList{rootFs(), stick(u"11-22"_s)} << noFstab << identity(stick(u"11-22"_s))
            << u"@/stick/Backup"_s << int(dsReady) << QString();
        // A different UUID on the same mount point is another filesystem, named by the recorded
        // label.
        QTest::newRow("recorded, another stick in its place")
            << QList{rootFs(), stick(u"33-44"_s)} << noFstab << identity(stick(u"11-22"_s))
            << u"@/stick/Backup"_s << int(dsOtherFilesystem) << u"STICK"_s;
        // With the stick away, its mount folder is still there on the parent filesystem, which
        // also counts as another filesystem rather than not mounted.
        QTest::newRow("recorded, stick away, folder left on the parent")
            << QList{rootFs()} << noFstab << identity(stick(u"11-22"_s)) << u"@/stick/Backup"_s
            << int(dsOtherFilesystem) << u"STICK"_s;
        // Below /media the folder is missing entirely, so the result is dsNotMounted, still named
        // by the recorded label "Work".
        QTest::newRow("recorded, stick away, below /media")
            << QList{rootFs()} << noFstab
            << identity(mount(u"/media/alex/USBSTICK"_s, u"vfat"_s, u"8:17"_s, u"/dev/sdb1"_s, u"55-66"_s,
                              u"Work"_s))
            << u"/media/alex/USBSTICK/Backup"_s << int(dsNotMounted) << u"Work"_s;
        // The tmpfs was mounted again with a new device number (0:57 vs 0:41); the same type and
        // source still make it ready.
        QTest::newRow("recorded tmpfs, mounted anew")
            << QList{rootFs(), mount(u"@/stick"_s, u"tmpfs"_s, u"0:57"_s, u"USBSTICK"_s)} << noFstab
            << identity(tmpfsStick) << u"@/stick/Backup"_s << int(dsReady) << QString();
        // For a share the source decides: server:/music is not server:/backup. Without a label the
        // name shown is the mount folder's name.
        QTest::newRow("recorded share, another share mounted there")
            << QList{rootFs(), mount(u"@/stick"_s, u"nfs4"_s, u"0:52"_s, u"server:/music"_s)} << noFstab
            << identity(nfs) << u"@/stick/Backup"_s << int(dsOtherFilesystem) << u"stick"_s;
        // A disk without UUID is judged by device number, 8:33 against the recorded 8:17.
        QTest::newRow("recorded disk without UUID, other device")
            << QList{rootFs(), mount(u"@/stick"_s, u"ext2"_s, u"8:33"_s, u"/dev/sdc1"_s)} << noFstab
            << identity(mount(u"@/stick"_s, u"ext2"_s, u"8:17"_s, u"/dev/sdb1"_s)) << u"@/stick/Backup"_s
            << int(dsOtherFilesystem) << u"stick"_s;
        // With nothing recorded, the name is the medium folder below /media, /media/<user> or
        // /run/media/<user>, such as USBSTICK for /media/alex/USBSTICK/Backup.
        QTest::newRow("nothing recorded, missing below /media")
            << QList{rootFs()} << noFstab << none << u"/media/alex/USBSTICK/Backup"_s << int(dsNotMounted)
            << u"USBSTICK"_s;
        QTest::newRow("nothing recorded, missing below /media of another user")
            << QList{rootFs()} << noFstab << none << u"/media/USBSTICK/Backup"_s << int(dsNotMounted)
            << u"USBSTICK"_s;
        QTest::newRow("nothing recorded, missing below /run/media")
            << QList{rootFs()} << noFstab << none << u"/run/media/alex/CARD/DCIM"_s << int(dsNotMounted)
            << u"CARD"_s;
        QTest::newRow("nothing recorded, stick mounted below /media")
            << QList{rootFs(), mount(u"/media/alex/USBSTICK"_s, u"vfat"_s, u"8:17"_s, u"/dev/sdb1"_s)}
            << noFstab << none << u"/media/alex/USBSTICK/Backup"_s << int(dsReady) << QString();
        // Below /mnt the name is the folder right under it: /mnt/usb/Backup shows "usb".
        QTest::newRow("nothing recorded, missing below /mnt")
            << QList{rootFs()} << noFstab << none << u"/mnt/usb/Backup"_s << int(dsNotMounted) << u"usb"_s;
        QTest::newRow("nothing recorded, medium mounted on /mnt itself")
            << QList{rootFs(), mount(u"/mnt"_s, u"ext4"_s, u"8:49"_s, u"/dev/sdd1"_s)} << noFstab << none
            << u"/mnt/Backup"_s << int(dsReady) << QString();
        // A missing folder in an ordinary place is ready; only a missing medium counts as not
        // mounted.
        QTest::newRow("nothing recorded, missing in home")
            << QList{rootFs()} << noFstab << none << u"@/home/new/Backup"_s << int(dsReady) << QString();
        // A path below an fstab mount point that is not mounted is not mounted, named after the
        // mount point folder.
        QTest::newRow("fstab noauto mount point, not mounted")
            << QList{rootFs()}
            << QList{FstabEntry{u"UUID=77-88"_s, u"@/nas"_s, u"ext4"_s, {u"noauto"_s, u"user"_s}}} << none
            << u"@/nas/Backup"_s << int(dsNotMounted) << u"nas"_s;
        QTest::newRow("fstab mount point itself, not mounted")
            << QList{rootFs()}
            << QList{FstabEntry{u"//server/share"_s, u"@/nas"_s, u"cifs"_s, {u"x-systemd.automount"_s}}}
            << none << u"@/nas"_s << int(dsNotMounted) << u"nas"_s;
        QTest::newRow("fstab mount point, mounted")
            << QList{rootFs(), mount(u"@/nas"_s, u"ext4"_s, u"8:65"_s, u"/dev/sde1"_s)}
            << QList{FstabEntry{u"UUID=77-88"_s, u"@/nas"_s, u"ext4"_s, {u"noauto"_s}}} << none
            << u"@/nas/Backup"_s << int(dsReady) << QString();
        // An autofs entry with nothing mounted over it leaves the path not mounted.
        QTest::newRow("automount point with nothing on it")
            << QList{rootFs(), mount(u"@/auto"_s, u"autofs"_s, u"0:60"_s, u"systemd-1"_s)} << noFstab << none
            << u"@/auto/Backup"_s << int(dsNotMounted) << u"auto"_s;
        // A desktop share that is gone is named by its folder below run/gvfs.
        QTest::newRow("desktop share gone")
            << QList{rootFs()} << noFstab << none << u"@/run/gvfs/smb-share:server=nas,share=data/Backup"_s
            << int(dsNotMounted) << u"smb-share:server=nas,share=data"_s;
        // With no volumes at all, even an existing folder is not mounted and gets no name.
        QTest::newRow("no filesystem at all")
            << QList<MountedVolume>{} << noFstab << none << u"@/home"_s << int(dsNotMounted) << QString();
    }
    void rule()
    {
        QFETCH(QList<MountedVolume>, mounted);
        QFETCH(QList<FstabEntry>, fstab);
        QFETCH(FilesystemIdentity, recorded);
        QFETCH(QString, path);
        QFETCH(int, state);
        QFETCH(QString, shown);
        FakeVolumeSource volumes;
        // "@" is replaced in mount points, fstab entries and the recorded identity as well as in
        // the path, so every row lives in this test's folder.
        for (MountedVolume &v : mounted)
            v.mountPoint = at(v.mountPoint, m_root);
        for (FstabEntry &e : fstab)
            e.mountPoint = at(e.mountPoint, m_root);
        volumes.mounted = mounted;
        volumes.table = fstab;
        recorded.mountPoint = at(recorded.mountPoint, m_root);
        path = at(path, m_root);
        DestinationStore store(m_root + u"/Destinations.ini"_s);
        if (!recorded.mountPoint.isEmpty())
            QVERIFY(store.Record(path, recorded));
        const bool existed = QFileInfo::exists(path);

        // Preset to "x", so a row expecting an empty name proves the check cleared it.
        QString name = u"x"_s;
        QCOMPARE(int(CheckDestination(path, &store, &name)), state);
        QCOMPARE(name, shown);
        // Only rows with no record are also checked with DriveType and PathKind, which are given
        // no store.
        if (state == dsNotMounted && recorded.mountPoint.isEmpty()) {
            QCOMPARE(int(DriveType(path)), int(dtNotMounted));
            QCOMPARE(int(PathKind(path)), int(pkNotAvailable));
        }
        // Nothing is ever created by a check.
        QCOMPARE(QFileInfo::exists(path), existed);
        // A ready destination is now tied to its filesystem; anything else keeps its record.
        FilesystemIdentity after;
        const bool known = store.Lookup(path, &after);
        // A ready path must now be recorded with exactly the identity of the volume it is on.
        if (state == dsReady) {
            QVERIFY(known);
            MountedVolume volume;
            QVERIFY(FindVolume(path, &volume));
            QCOMPARE(after, IdentityOf(volume));
        } else {
            // Otherwise the store is unchanged: a record exists only if the row made one, and it
            // keeps its recorded value.
            QCOMPARE(known, !recorded.mountPoint.isEmpty());
            if (known)
                QCOMPARE(after, recorded);
        }
    }

    // The folder a faulty pass may have left on the parent filesystem is used, but
    // never recorded: the stick must still be accepted when it comes back.
    void folderLeftOnParentIsNotRecorded()
    {
        // Any folder below a media place of this machine serves; nothing is created there.
        QString left;
        // Uses a real folder of this machine because MediumState is checked against the actual
        // directory.
        for (const QString &place : {u"/media"_s, u"/mnt"_s, u"/run/media"_s}) {
            const QStringList folders =
                QDir(place).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
            if (!folders.isEmpty()) {
                left = place + QLatin1Char('/') + folders.first();
                break;
            }
        }
        if (left.isEmpty())
            QSKIP("no folder below /media, /mnt or /run/media on this machine");
        FakeVolumeSource volumes;
        volumes.mounted = {rootFs()};
        m_env->user = u"nobody-here"_s;
        // With only the root volume, an existing folder below a media place is on the parent
        // filesystem, and a missing one below it is not mounted.
        QCOMPARE(int(MediumState(left)), int(msParentFilesystem));
        QCOMPARE(int(MediumState(left + u"/no-such-folder"_s)), int(msNotMounted));
        DestinationStore store(m_root + u"/Destinations.ini"_s);
        QString name;
        // Ready but not recorded, so a stick that later appears on that place is not rejected as
        // another filesystem.
        QCOMPARE(int(CheckDestination(left, &store, &name)), int(dsReady));
        FilesystemIdentity after;
        QVERIFY(!store.Lookup(left, &after));
        // The medium on that place afterwards is taken and recorded.
        volumes.mounted.append(mount(left, u"vfat"_s, u"8:17"_s, u"/dev/sdb1"_s, u"11-22"_s));
        // The appended volume counts at once, without creating a new FakeVolumeSource.
        QCOMPARE(int(MediumState(left)), int(msMounted));
        QCOMPARE(int(CheckDestination(left, &store, &name)), int(dsReady));
        QVERIFY(store.Lookup(left, &after));
        QCOMPARE(after.uuid, u"11-22"_s);
    }

    // A link in the home folder to a folder on the stick follows the stick.
    void linkToStickFollowsTheStick()
    {
        const QString link = m_root + u"/home/Backup"_s;
        // The link's target does not exist; the check follows the link's text to the missing media
        // place.
        QVERIFY(QFile::link(u"/media/alex/USBSTICK/Backup"_s, link));
        FakeVolumeSource volumes;
        volumes.mounted = {rootFs()};
        DestinationStore store(m_root + u"/Destinations.ini"_s);
        QString name;
        QCOMPARE(int(CheckDestination(link, &store, &name)), int(dsNotMounted));
        QCOMPARE(name, u"USBSTICK"_s);
        // DriveType follows the link too, even for a path below it.
        QCOMPARE(int(DriveType(link + u"/sub"_s)), int(dtNotMounted));
    }

    void sameFilesystem_data()
    {
        QTest::addColumn<FilesystemIdentity>("recorded");
        QTest::addColumn<FilesystemIdentity>("now");
        QTest::addColumn<bool>("same");
        // The first four fields are uuid, device, mountPoint and fsType, as the copies below
        // change them.
        const FilesystemIdentity a{u"AB-CD"_s, u"8:17"_s, u"/media/a/S"_s, u"vfat"_s, u"/dev/sdb1"_s, u"S"_s};
        FilesystemIdentity elsewhere = a;
        elsewhere.device = u"8:33"_s;
        elsewhere.mountPoint = u"/media/a/S1"_s;
        FilesystemIdentity lowerCase = a;
        lowerCase.uuid = u"ab-cd"_s;
        FilesystemIdentity otherUuid = a;
        otherUuid.uuid = u"EF-01"_s;
        FilesystemIdentity noUuid = a;
        noUuid.uuid.clear();
        FilesystemIdentity noUuidOtherDevice = noUuid;
        noUuidOtherDevice.device = u"8:33"_s;
        const FilesystemIdentity share{QString(), u"0:50"_s,   u"/mnt/nas"_s,
                                       u"nfs4"_s, u"srv:/a"_s, QString()};
        FilesystemIdentity shareRemounted = share;
        shareRemounted.device = u"0:77"_s;
        FilesystemIdentity shareOtherType = shareRemounted;
        shareOtherType.fsType = u"cifs"_s;
        // Device and mount point may change when the UUID matches.
        QTest::newRow("same uuid, other device and place") << a << elsewhere << true;
        QTest::newRow("uuid ignores case") << a << lowerCase << true;
        QTest::newRow("other uuid") << a << otherUuid << false;
        // If the current side has no UUID, the device decides: the same device is the same
        // filesystem, another device is not.
        QTest::newRow("uuid unknown now, same device") << a << noUuid << true;
        QTest::newRow("uuid unknown now, other device") << a << noUuidOtherDevice << false;
        // Shares without UUID match across a new device number but not across a change of type.
        QTest::newRow("share mounted anew") << share << shareRemounted << true;
        QTest::newRow("share of another type") << share << shareOtherType << false;
    }
    void sameFilesystem()
    {
        QFETCH(FilesystemIdentity, recorded);
        QFETCH(FilesystemIdentity, now);
        QFETCH(bool, same);
        QCOMPARE(SameFilesystem(recorded, now), same);
    }

    void storeKeepsRecordsInSettingsFile()
    {
        const QString file = DestinationStore::DefaultFileName(m_root + u"/Quorvane6/"_s);
        // DefaultFileName puts Destinations.ini into the given folder without doubling the
        // trailing slash.
        QCOMPARE(file, m_root + u"/Quorvane6/Destinations.ini"_s);
        const FilesystemIdentity a = identity(stick(u"11-22"_s));
        const FilesystemIdentity b = identity(mount(u"/mnt/nas"_s, u"nfs4"_s, u"0:50"_s, u"srv:/x=y"_s));
        {
            DestinationStore store(file);
            // A trailing slash in the key, and brackets and "=" in the values, check that the
            // lookups below still find the records and read them back equal.
            QVERIFY(store.Record(u"/media/a/S/Backup/"_s, a));
            QVERIFY(store.Record(u"/mnt/nas/[Backup]"_s, b));
        }
        DestinationStore again(file);
        FilesystemIdentity read;
        QVERIFY(again.Lookup(u"/media/a/S/Backup"_s, &read));
        QCOMPARE(read, a);
        QVERIFY(again.Lookup(u"/mnt/nas/[Backup]"_s, &read));
        QCOMPARE(read, b);
        // A parent path has no record of its own: lookups are exact, not by prefix.
        QVERIFY(!again.Lookup(u"/media/a/S"_s, &read));
        // The suite's settings-file format.
        QFile raw(file);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        // The file must start with these two bytes, as the suite's settings format requires.
        QVERIFY(raw.readAll().startsWith("\xFF\xFE"));
        // An unchanged record leaves the file alone.
        const QDateTime written = QFileInfo(file).lastModified();
        // The file is made read-only, so any write would fail; Record still succeeds and the
        // file's time stays the same.
        QFile::setPermissions(file, QFile::ReadOwner);
        QVERIFY(again.Record(u"/media/a/S/Backup"_s, a));
        QCOMPARE(QFileInfo(file).lastModified(), written);
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        // Forget removes only its own record; the other one stays.
        QVERIFY(again.Forget(u"/media/a/S/Backup"_s));
        QVERIFY(!again.Lookup(u"/media/a/S/Backup"_s, &read));
        QVERIFY(again.Lookup(u"/mnt/nas/[Backup]"_s, &read));
    }

    void storeThatCannotBeWrittenFails()
    {
        // The store is built on a folder; Record reports the failure by returning false.
        DestinationStore store(m_root + u"/stick/Backup"_s); // a folder, not a file
        QVERIFY(!store.Record(u"/x"_s, identity(rootFs())));
    }

private:
    // Held by pointer so init can create them anew for each test and row, and cleanup can drop
    // them.
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<FakeSystemEnvironment> m_env;
    QString m_root;
    // XDG_RUNTIME_DIR as it was before init, restored in cleanup.
    QByteArray m_runtime;
};

QTEST_GUILESS_MAIN(TestDestinations)
#include "tst_destinations.moc"
