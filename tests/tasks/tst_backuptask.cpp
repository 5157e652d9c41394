// Writing backup task files: key order of a new file, keys of others kept in place,
// private file modes.
#include "foundation/unicodeinifile.h"
#include "tasks/backuptask.h"
#include "tasks/taskkeys.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Returns the permission bits, setuid, setgid and sticky included, or -1 when stat fails, so a
// missing file never equals an expected mode.
int modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

} // namespace

class TestBackupTask : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newFileLayout();
    void rewriteKeepsOtherKeys();
    void privateModes();
    void unwritableFolder();

private:
    static BackupTask sample();
};

// Builds a task that exercises each layout rule checked below: two sources in different modes, a
// filter on one only, an empty second folder mask and a subfolder name holding quotes and a blank.
BackupTask TestBackupTask::sample()
{
    BackupTask t;
    t.destination = QStringLiteral("/media/alex/Backup/Docs");
    t.note = QStringLiteral("Docs");
    t.compress = true;
    t.compressAsZip = true;
    t.noCompTypes = BackupTask::DefaultNoCompTypes();
    // The empty second mask must still be written, as an empty value under Count 2.
    t.dirFilterMasks = {QStringLiteral("*cache*"), QStringLiteral("")};
    BackupTaskSource a;
    a.source = QStringLiteral("/home/alex/Documents");
    a.exclude = QStringLiteral("tmp,bak");
    BackupTaskSource b;
    b.source = QStringLiteral("/home/alex/Pictures");
    // Mode 0 makes this source write Include rather than Exclude.
    b.backupMode = 0;
    b.include = QStringLiteral("jpg");
    b.filter = QStringLiteral("~*");
    b.filterMode = 2;
    // The quotes must come back unchanged.
    b.subDirs = {QStringLiteral("2024"), QStringLiteral("\"with blank\"")};
    t.sources = {a, b};
    return t;
}

void TestBackupTask::newFileLayout()
{
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("t.buj"));
    QString error;
    QVERIFY2(WriteBackupTask(file, sample(), &error), qPrintable(error));
    const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(file);
    // A new file has these sections in this order, folder sections numbered from 000.
    QCOMPARE(ini.ReadSections(), (QStringList{QStringLiteral("Unicode"), QStringLiteral("Global"),
                                              QStringLiteral("DirFilter"), QStringLiteral("Dir000"),
                                              QStringLiteral("Dir001")}));
    QStringList keys = ini.ReadSection(QStringLiteral("Global"));
    QCOMPARE(keys.first(), QStringLiteral("FtpBackup"));
    QCOMPARE(keys.last(), QStringLiteral("DirCount"));
    // Password must come right after FixPassword.
    QCOMPARE(keys.indexOf(QStringLiteral("Password")), keys.indexOf(QStringLiteral("FixPassword")) + 1);
    QCOMPARE(ini.ReadInteger(QStringLiteral("Global"), QStringLiteral("DirCount"), 0), 2);
    QCOMPARE(ini.ReadInteger(QStringLiteral("Global"), QStringLiteral("CompressAsZip"), 0), 1);
    QCOMPARE(ini.ReadInteger(QStringLiteral("DirFilter"), QStringLiteral("Count"), 0), 2);
    // The default x tells a missing key from an empty one: the empty mask must be present with an
    // empty value.
    QCOMPARE(ini.ReadString(QStringLiteral("DirFilter"), QStringLiteral("Mask001"), QStringLiteral("x")), QString());
    // Include or Exclude by the source's mode; Filter only where one is set.
    QVERIFY(ini.ValueExists(QStringLiteral("Dir000"), QStringLiteral("Exclude")));
    QVERIFY(!ini.ValueExists(QStringLiteral("Dir000"), QStringLiteral("Include")));
    QVERIFY(!ini.ValueExists(QStringLiteral("Dir000"), QStringLiteral("Filter")));
    QCOMPARE(ini.ReadString(QStringLiteral("Dir001"), QStringLiteral("Include"), QString()), QStringLiteral("jpg"));
    QCOMPARE(ini.ReadString(QStringLiteral("Dir001"), QStringLiteral("SubDir001"), QString()),
             QStringLiteral("\"with blank\""));
    QCOMPARE(ini.ReadString(QStringLiteral("Unicode"), QStringLiteral("Program"), QString()), QStringLiteral("Quorvane"));
}

void TestBackupTask::rewriteKeepsOtherKeys()
{
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("t.buj"));
    {
        // Builds an older file by hand: Destination is the second key of Global, four masks exist,
        // and Mail is a section a new file does not have.
        TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(file, false);
        ini.WriteInteger(QStringLiteral("Global"), QStringLiteral("BackupCount"), 7);
        ini.WriteString(QStringLiteral("Global"), QStringLiteral("Destination"), QStringLiteral("/old"));
        for (int i = 0; i < 4; ++i)
            ini.WriteString(QStringLiteral("DirFilter"), BujKeys::MaskKey(i), QStringLiteral("old%1").arg(i));
        ini.WriteInteger(QStringLiteral("DirFilter"), QStringLiteral("Count"), 4);
        ini.WriteString(QStringLiteral("Mail"), QStringLiteral("Server"), QStringLiteral("smtp.example.org"));
        // The inner scope ends this writer before WriteBackupTask opens the same file.
        ini.Save();
    }
    QVERIFY(WriteBackupTask(file, sample(), nullptr));
    const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(file);
    // A key the task does not set keeps its old value.
    QCOMPARE(ini.ReadInteger(QStringLiteral("Global"), QStringLiteral("BackupCount"), 0), 7);
    QCOMPARE(ini.ReadString(QStringLiteral("Global"), QStringLiteral("Destination"), QString()),
             QStringLiteral("/media/alex/Backup/Docs"));
    // Replaced in place: the key stays where it was, the new ones follow.
    QCOMPARE(ini.ReadSection(QStringLiteral("Global")).indexOf(QStringLiteral("Destination")), 1);
    // Count drops to the two new masks, yet Mask003 from the old file stays, so only Count tells
    // which masks are current.
    QCOMPARE(ini.ReadInteger(QStringLiteral("DirFilter"), QStringLiteral("Count"), 0), 2);
    QCOMPARE(ini.ReadString(QStringLiteral("DirFilter"), QStringLiteral("Mask003"), QString()), QStringLiteral("old3"));
    QCOMPARE(ini.ReadString(QStringLiteral("Mail"), QStringLiteral("Server"), QString()), QStringLiteral("smtp.example.org"));
}

void TestBackupTask::privateModes()
{
    QTemporaryDir tmp;
    // Neither new nor Tasks exists yet, so WriteBackupTask must create both folders.
    const QString folder = tmp.filePath(QStringLiteral("new/Tasks"));
    const QString file = folder + QStringLiteral("/t.buj");
    QVERIFY(WriteBackupTask(file, sample(), nullptr));
    QCOMPARE(modeOf(file), 0600);
    QCOMPARE(modeOf(folder), 0700);
    // A second write keeps the private mode.
    QVERIFY(WriteBackupTask(file, sample(), nullptr));
    QCOMPARE(modeOf(file), 0600);
}

void TestBackupTask::unwritableFolder()
{
    // A folder that cannot exist (a file of that name is in the way), even for root.
    QTemporaryDir tmp;
    // A plain file named file makes file/Tasks impossible, since a path cannot pass through a
    // regular file.
    QFile blocker(tmp.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    QVERIFY(!WriteBackupTask(tmp.filePath(QStringLiteral("file/Tasks/t.buj")), sample(), &error));
    // The error text must name the task file.
    QVERIFY2(error.contains(QStringLiteral("t.buj")), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestBackupTask)
#include "tst_backuptask.moc"
