// What Quillbox takes from its command line, Thunderbird's registry and its settings file.
#include "foundation/unicodeinifile.h"
#include "quillbox/quillboxsettings.h"
#include "quillbox/quillboxstartup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// Builds a QuillboxStartup from arguments, the base folders and a Thunderbird folder holding two
// profiles. It checks which profile is chosen, the resolved paths, the engine path and the
// settings file round trip.
class TestQuillboxStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void chosenProfile_data();
    void chosenProfile();
    void engineBesideProgram();
    void settingsRoundTrip();

private:
    QuillboxStartup create(const QStringList &args) const;
    void writeSettings(const QString &profile);

    std::unique_ptr<QTemporaryDir> m_dir;
    // SuiteFolder equals AppPath, so Quillbox.ini is read from and written to config/Quorvane6/.
    QuillboxPlaces m_places;
};

void TestQuillboxStartup::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    const QString root = m_dir->path() + u'/';
    m_places.AppPath = root + u"config/Quorvane6/"_s;
    m_places.SuiteFolder = m_places.AppPath;
    m_places.ProgramFolder = root + u"prog/"_s;
    m_places.UserPath = root + u"docs/"_s;
    m_places.CurrentDir = root;
    for (const QString &folder :
         {m_places.AppPath, m_places.ProgramFolder, root + u"tb/p.first"_s, root + u"tb/p.second"_s})
        QVERIFY(QDir().mkpath(folder));
    QFile registry(root + u"tb/profiles.ini"_s);
    QVERIFY(registry.open(QIODevice::WriteOnly));
    // Profile1 ("second") is listed first and is the default, so the choice cannot simply follow
    // file order.
    registry.write("[Profile1]\nName=second\nIsRelative=1\nPath=p.second\nDefault=1\n\n"
                   "[Profile0]\nName=first\nIsRelative=1\nPath=p.first\n");
}

QuillboxStartup TestQuillboxStartup::create(const QStringList &args) const
{
    // The program folder is given separately from the places. It is where engineBesideProgram puts
    // the quorvane file.
    return QuillboxStartup::Create(args, m_places, m_places.ProgramFolder, m_dir->path() + u"/tb/"_s);
}

// Stores the last used profile and a backup folder that still holds a %date% placeholder.
void TestQuillboxStartup::writeSettings(const QString &profile)
{
    QuillboxSettings s;
    s.MailProfile = profile;
    s.BackupDirectory = u"/media/backup/%date%"_s;
    QString error;
    QVERIFY2(s.Write(m_places.AppPath + u"Quillbox.ini"_s, &error), qPrintable(error));
}

void TestQuillboxStartup::chosenProfile_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("lastProfile");
    QTest::addColumn<QString>("chosen");
    // With no arguments the last profile from the settings is chosen if the registry knows it, and
    // an empty name otherwise.
    QTest::newRow("window: the last one") << QStringList() << u"first"_s << u"first"_s;
    QTest::newRow("window: the last one is gone") << QStringList() << u"gone"_s << QString();
    // /f without a name takes the registry's default, second, even though the settings name first.
    QTest::newRow("force: the default, not the last one")
        << QStringList{u"/f"_s} << u"first"_s << u"second"_s;
    // A named profile is kept exactly as typed, FIRST, and later plain arguments are ignored.
    QTest::newRow("named, as written")
        << QStringList{u"/force"_s, u"FIRST"_s, u"second"_s} << u"second"_s << u"FIRST"_s;
    QTest::newRow("named, unknown") << QStringList{u"/force"_s, u"nobody"_s} << u"first"_s << u"nobody"_s;
}

// ProfFound holds in every row, including the empty and unknown choices. DestDir keeps %date%
// unexpanded and RealDir equals it. JobDir falls back to the documents folder because no
// Quorvane.ini exists.
void TestQuillboxStartup::chosenProfile()
{
    QFETCH(QStringList, args);
    QFETCH(QString, lastProfile);
    QFETCH(QString, chosen);
    writeSettings(lastProfile);
    const QuillboxStartup s = create(args);
    QVERIFY(s.ProfFound);
    QCOMPARE(s.MailProfile, chosen);
    QCOMPARE(s.DestDir, u"/media/backup/%date%"_s);
    QCOMPARE(s.RealDir, s.DestDir);
    QCOMPARE(s.Paths.IniName, m_places.AppPath + u"Quillbox.ini"_s);
    QCOMPARE(s.Paths.JobDir, m_places.UserPath + u"Quorvane/"_s);
}

// QvPath stays empty until the program folder holds a file named quorvane that its owner may
// execute.
void TestQuillboxStartup::engineBesideProgram()
{
    QCOMPARE(create({}).QvPath, QString());
    const QString engine = m_places.ProgramFolder + u"quorvane"_s;
    QFile file(engine);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QCOMPARE(create({}).QvPath, engine);
}

// Reading a missing file yields the defaults. A written set of values reads back unchanged, and
// the Config section holds its keys in a fixed order.
void TestQuillboxStartup::settingsRoundTrip()
{
    const QString name = m_places.AppPath + u"Quillbox.ini"_s;
    const QuillboxSettings defaults = QuillboxSettings::Read(name);
    QCOMPARE(defaults.ExcludedFiles, u"parent.lock,global-messages-db.sqlite"_s);
    QCOMPARE(defaults.ExcludedTypes, u"SQLITE-SHM,SQLITE-WAL,LZ4,BAK,LOCK"_s);
    QCOMPARE(defaults.WaitTime, 5);
    QCOMPARE(defaults.StatusWindow, 1);
    QVERIFY(defaults.BackupCalendar);

    QuillboxSettings s;
    s.Top = 12;
    s.Left = 34;
    s.BackupDirectory = u":Backup:/mail"_s;
    s.MailProfile = u"Jürgen"_s;
    s.BackupCalendar = false;
    s.WaitTime = 9;
    s.StatusWindow = 4;
    s.ExcludedFiles = u"a.txt"_s;
    s.ExcludedTypes = u"TMP"_s;
    QString error;
    QVERIFY(s.Write(name, &error));
    const QuillboxSettings back = QuillboxSettings::Read(name);
    QCOMPARE(back.Top, 12);
    QCOMPARE(back.Left, 34);
    QCOMPARE(back.BackupDirectory, s.BackupDirectory);
    QCOMPARE(back.MailProfile, s.MailProfile);
    QCOMPARE(back.BackupCalendar, false);
    QCOMPARE(back.WaitTime, 9);
    QCOMPARE(back.StatusWindow, 4);
    QCOMPARE(back.ExcludedFiles, s.ExcludedFiles);
    QCOMPARE(back.ExcludedTypes, s.ExcludedTypes);
    const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(name);
    QCOMPARE(ini.ReadSection(u"Config"_s),
             (QStringList{u"Top"_s, u"Left"_s, u"BackupDirectory"_s, u"MailProfile"_s, u"BackupCalendar"_s,
                          u"WaitTime"_s, u"StatusWindow"_s, u"ExcludedFiles"_s, u"ExcludedTypes"_s}));

    // A file that cannot be written: the message names it.
    QVERIFY(QDir().mkpath(m_dir->path() + u"/isfolder.ini"_s));
    QVERIFY(!s.Write(m_dir->path() + u"/isfolder.ini"_s, &error));
    QVERIFY2(error.startsWith(u"Error writing to \""_s + m_dir->path() + u"/isfolder.ini\""_s),
             qPrintable(error));
}

QTEST_GUILESS_MAIN(TestQuillboxStartup)
#include "tst_quillboxstartup.moc"
