// The program's destination checks on fake mount tables: the names a destination that
// is not ready is reported with, and which destinations are tied to their filesystem.
#include "dirsentry/systemdestinationprobe.h"
#include "foundation/system/fakesystemenvironment.h"
#include "foundation/system/fakevolumesource.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

qv::MountedVolume mount(const QString &mountPoint, const QString &fsType, const QString &device,
                        const QString &uuid = QString(), const QString &label = QString())
{
    qv::MountedVolume v;
    v.mountPoint = mountPoint;
    v.fsType = fsType;
    v.deviceId = device;
    v.source = u"/dev/"_s + device;
    v.uuid = uuid;
    v.label = label;
    return v;
}

} // namespace

class TestSystemDestinationProbe : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_tmp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_tmp->isValid());
        m_store = m_tmp->filePath(u"Destinations.ini"_s);
        m_stick = m_tmp->filePath(u"stick"_s);
        QVERIFY(QDir().mkpath(m_stick + u"/Backup"_s));
        m_volumes = std::make_unique<qv::FakeVolumeSource>();
        m_volumes->mounted = {mount(u"/"_s, u"ext4"_s, u"254:1"_s),
                              mount(m_stick, u"vfat"_s, u"8:17"_s, u"11-22"_s, u"Holiday"_s)};
    }
    void cleanup()
    {
        m_volumes.reset();
        m_tmp.reset();
    }

    void shownNames_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<bool>("available");
        QTest::addColumn<QString>("shown");
        QTest::newRow("stick there") << u"@/Backup"_s << true << QString();
        QTest::newRow("below /media, nothing mounted")
            << u"/media/alex/USBSTICK/Backup"_s << false << u"USBSTICK"_s;
        QTest::newRow("below /mnt, nothing mounted") << u"/mnt/nas/Backup"_s << false << u"nas"_s;
        QTest::newRow("volume form, stick there") << u":Holiday:/Backup"_s << true << QString();
    }
    void shownNames()
    {
        QFETCH(QString, destination);
        QFETCH(bool, available);
        QFETCH(QString, shown);
        qv::FakeSystemEnvironment env;
        env.user = u"alex"_s;
        SystemDestinationProbe probe(m_store);
        QString path = QString(destination).replace(QLatin1Char('@'), m_stick);
        QString label;
        QVERIFY(probe.ResolveVolume(&path, &label) != 2);
        QString name;
        QCOMPARE(probe.Available(path, label, &name), available);
        QCOMPARE(name, shown);
    }

    // A plain destination is tied to the stick it was found on; another stick in its
    // place is refused and reported with the label of the first.
    void plainDestinationIsTiedToItsStick()
    {
        SystemDestinationProbe probe(m_store);
        const QString dest = m_stick + u"/Backup"_s;
        QString name;
        QVERIFY(probe.Available(dest, QString(), &name));
        m_volumes->mounted[1] = mount(m_stick, u"vfat"_s, u"8:17"_s, u"33-44"_s, u"Work"_s);
        QVERIFY(!probe.Available(dest, QString(), &name));
        QCOMPARE(name, u"Holiday"_s);
        // The records live in the file: a new probe (a new program start) knows them.
        SystemDestinationProbe again(m_store);
        QVERIFY(!again.Available(dest, QString(), &name));
        // Without a file nothing is tied.
        SystemDestinationProbe none;
        QVERIFY(none.Available(dest, QString(), &name));
    }

    // A destination in volume form goes to whichever stick carries the label today.
    void volumeFormFollowsTheLabel()
    {
        SystemDestinationProbe probe(m_store);
        QString path = u":Holiday:/Backup"_s;
        QString label;
        QCOMPARE(probe.ResolveVolume(&path, &label), 1);
        QString name;
        QVERIFY(probe.Available(path, label, &name));
        QVERIFY(!QFile::exists(m_store));
        m_volumes->mounted[1] = mount(m_stick, u"vfat"_s, u"8:33"_s, u"55-66"_s, u"Holiday"_s);
        path = u":Holiday:/Backup"_s;
        QCOMPARE(probe.ResolveVolume(&path, &label), 1);
        QVERIFY(probe.Available(path, label, &name));
    }

private:
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<qv::FakeVolumeSource> m_volumes;
    QString m_store;
    QString m_stick;
};

QTEST_GUILESS_MAIN(TestSystemDestinationProbe)
#include "tst_systemdestinationprobe.moc"
