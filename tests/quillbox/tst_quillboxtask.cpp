// Quillbox's task files: the backup task as the engine and Dirsentry read it, the restore
// task, the profile record, the engine's options and where the engine's log lies.
#include "foundation/clock.h"
#include "foundation/system/identity.h"
#include "foundation/unicodeinifile.h"
#include "mail/storedpassword.h"
#include "quillbox/backuptarget.h"
#include "quillbox/engineoptions.h"
#include "quillbox/quillboxtask.h"
#include "quillbox/tasklogfile.h"

#include <QDir>
#include <QRegularExpression>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Converts each C string as UTF-8, so non-ASCII test data keeps its characters.
QStringList list(std::initializer_list<const char *> items)
{
    QStringList result;
    for (const char *item : items)
        result << QString::fromUtf8(item);
    return result;
}

// QV_TEST_FIXTURES is a string literal joined to the suffix at compile time.
QString fixture(const QString &name)
{
    return QStringLiteral(QV_TEST_FIXTURES "/quillbox/") + name;
}

// A profile as the window holds it with Quillbox.ini's default lists.
TQuillboxTask sampleTask()
{
    // The paths, lists and mail fields used by most of the task tests.
    TQuillboxTask t;
    t.MailDir = QStringLiteral("/home/alex/.thunderbird/k2x9.default-release/");
    t.DestDir = QStringLiteral("/media/alex/Backup/Mail");
    t.ExcludedFiles = QStringLiteral("parent.lock,global-messages-db.sqlite");
    t.ExcludedTypes = QStringLiteral("SQLITE-SHM,SQLITE-WAL,LZ4,BAK,LOCK");
    t.MailData.SMTP = QStringLiteral("mail.example.org");
    t.MailData.Sender = QStringLiteral("alex@example.org");
    t.MailData.Recipients = QStringLiteral("alex@example.org");
    t.MailData.Subject = QStringLiteral("Backup %taskname%");
    return t;
}

// The decoded text of a task file with the writer's version blanked, after checking that
// it is UTF-16LE with byte-order mark and CR LF lines.
QString taskText(const QString &fileName)
{
    QFile f(fileName);
    // Problems come back as marker strings rather than failures, so the golden comparison shows
    // which check went wrong.
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing>");
    const QByteArray bytes = f.readAll();
    // FF FE is the UTF-16LE byte-order mark. The text is decoded from the bytes that follow it.
    if (!bytes.startsWith("\xFF\xFE"))
        return QStringLiteral("<no byte-order mark>");
    QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    // Equal counts mean every newline is preceded by a carriage return.
    if (text.count(QStringLiteral("\r\n")) != text.count(QLatin1Char('\n')))
        return QStringLiteral("<not CR LF>");
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Blanking the Version line keeps the golden files independent of the writer's version.
    static const QRegularExpression version(QStringLiteral("(?m)^Version=.*$"));
    return text.replace(version, QStringLiteral("Version=<version>"));
}

// Reads a golden file as UTF-8. A missing file yields a marker that taskText never returns.
QString golden(const QString &name)
{
    QFile f(fixture(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<no golden file>");
}

// Returns the permission bits including setuid, setgid and sticky (07777), or -1 if stat fails. A
// private task file reads 0600.
int modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Seeds a file through TUnicodeIniFile, the same class the tests use to read task files back.
void writeFile(const QString &fileName, const QString &text)
{
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(fileName, true);
    ini.SetText(text);
    ini.Save();
}

} // namespace

// Covers the task files Quillbox writes and reads: file names, the full backup and restore texts,
// updates in place, refusals, file modes, backup kinds, the profile record, engine options, log
// and target placeholders, and backup preparation.
class TestQuillboxTask : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void taskFileName_data();
    void taskFileName();
    void newTaskMatchesGolden();
    void roundTrip();
    void loadEdgeCases();
    void automaticRun();
    void masks_data();
    void masks();
    void updateInPlaceKeepsUnknownKeysAndOldMasks();
    void refusals_data();
    void refusals();
    void privateModes();
    void restoreTaskMatchesGolden();
    void restoreTaskUpdatesInPlace();
    void backupKind_data();
    void backupKind();
    void profileRecord();
    void engineOptions_data();
    void engineOptions();
    void taskLogFileName_data();
    void taskLogFileName();
    void backupTarget_data();
    void backupTarget();
    void prepareBackup();
};

// The file name is "tb-" + key + ".buj". Each reserved character or control character becomes an
// underscore, while dots and non-ASCII letters stay. The nine reserved characters give nine
// underscores.
void TestQuillboxTask::taskFileName_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "default-release"
                           << "/jobs/tb-default-release.buj";
    QTest::newRow("dot kept") << "john.doe"
                              << "/jobs/tb-john.doe.buj";
    QTest::newRow("second dot kept") << "john.work"
                                     << "/jobs/tb-john.work.buj";
    QTest::newRow("colon and slash") << "a:b/c"
                                     << "/jobs/tb-a_b_c.buj";
    QTest::newRow("all reserved") << "\"*/:<>?\\|"
                                  << "/jobs/tb-_________.buj";
    QTest::newRow("control") << QStringLiteral("x\ty\x01") << "/jobs/tb-x_y_.buj";
    QTest::newRow("non-ASCII") << "Jürgen"
                               << "/jobs/tb-Jürgen.buj";
}

// RestoreTaskName replaces the last three characters: "tb-x.buj" becomes "tb-x.rsj".
void TestQuillboxTask::taskFileName()
{
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(TaskFileName(QStringLiteral("/jobs/"), key), expected);
    QCOMPARE(RestoreTaskName(expected), expected.chopped(3) + QStringLiteral("rsj"));
}

// Saves a fresh task, with mail on errors and two excluded folders, and compares the whole decoded
// text with new.buj.txt. SaveTask also writes the default note back into the caller's t.
void TestQuillboxTask::newTaskMatchesGolden()
{
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("tb-alex.buj"));
    TQuillboxTask t = sampleTask();
    t.MailMode = mmError;
    t.ExcludedDirs = QStringLiteral("tmp,old");
    QString error;
    QVERIFY2(SaveTask(file, t, TTaskRunOptions(), &error), qPrintable(error));
    QCOMPARE(taskText(file), golden(QStringLiteral("new.buj.txt")));
    // The default note becomes the task's note.
    QCOMPARE(t.TaskNote, QStringLiteral("#Thunderbird mail backup#"));
}

// Every field that was set survives saving and loading. The archive password is stored encoded
// rather than as plain text.
void TestQuillboxTask::roundTrip()
{
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("t.buj"));
    TQuillboxTask t = sampleTask();
    t.TaskNote = QStringLiteral("Mail of Alex");
    t.DriveId = QStringLiteral("Lw?");
    t.NoCompression = true;
    t.MailMode = mmAlways;
    t.MailData.Password = QStringLiteral("smtp-Geheimnis");
    t.EncryptFiles = true;
    t.CryptMode = 3;
    t.FixedPassword = true;
    t.CryptPwd = QStringLiteral("Passwört€ 12");
    t.LogIndex = 1;
    t.SyncMode = 1;
    t.UseRecycler = true;
    QString error;
    QVERIFY2(SaveTask(file, t, TTaskRunOptions(), &error), qPrintable(error));

    const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(file);
    const QString stored = ini.ReadString(QStringLiteral("Global"), QStringLiteral("Password"), QString());
    QVERIFY(!stored.isEmpty());
    // The stored form must not contain the plain password's start, yet it must decode back to the
    // original.
    QVERIFY(!stored.contains(QStringLiteral("Passw")));
    QCOMPARE(DecodeStoredPassword(stored), t.CryptPwd);

    TQuillboxTask back;
    QVERIFY(LoadTask(file, back));
    QCOMPARE(back.TaskNote, t.TaskNote);
    QCOMPARE(back.DriveId, t.DriveId);
    QCOMPARE(back.NoCompression, true);
    QCOMPARE(back.MailMode, mmAlways);
    QCOMPARE(back.MailData, t.MailData);
    QCOMPARE(back.EncryptFiles, true);
    QCOMPARE(back.CryptMode, 3);
    QCOMPARE(back.FixedPassword, true);
    QCOMPARE(back.CryptPwd, t.CryptPwd);
    QCOMPARE(back.LogIndex, 1);
    QCOMPARE(back.SyncMode, 1);
    QCOMPARE(back.UseRecycler, true);
    // BackupCount loads as 1 although the test never sets it.
    QCOMPARE(back.BackupCount, 1);
    // Loading a missing file reports failure.
    QVERIFY(!LoadTask(tmp.filePath(QStringLiteral("missing.buj")), back));
}

void TestQuillboxTask::loadEdgeCases()
{
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("t.buj"));
    // The note is delimited by #, LogFile 5 is out of range, and FixPassword and UseRecycler are
    // set while encryption and sync are off. SMTP is empty and there are no recipients.
    writeFile(file, QStringLiteral("[Global]\nNote=#Thunderbird mail backup#\nLogFile=5\nEncrypt=0\n"
                                   "FixPassword=1\nSyncMode=0\nUseRecycler=1\nSendMail=1\nBackupCount=9\n"
                                   "[Mail]\nSMTP=\n"));
    TQuillboxTask t;
    // The file has no drive key, yet after loading DriveId is "Lw?".
    t.DriveId = DefaultDriveId(QStringLiteral("de"));
    QVERIFY(LoadTask(file, t));
    QCOMPARE(t.TaskNote, QStringLiteral("\"Thunderbird mail backup\""));
    QCOMPARE(t.LogIndex, 0);          // out of range: "Short"
    QCOMPARE(t.FixedPassword, false); // only while encrypting
    QCOMPARE(t.UseRecycler, false);   // only while synchronising
    QCOMPARE(t.MailMode, mmNone);     // no server, no recipients
    QCOMPARE(t.DriveId, QStringLiteral("Lw?"));
    QCOMPARE(t.BackupCount, 9);
    QCOMPARE(t.NoCompression, false);

    // The loaded note is saved back as it was loaded.
    QString error;
    QVERIFY2(SaveTask(file, t, TTaskRunOptions(), &error), qPrintable(error));
    const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(file);
    QCOMPARE(ini.ReadString(QStringLiteral("Global"), QStringLiteral("Note"), QString()),
             QStringLiteral("\"Thunderbird mail backup\""));
}

// In an automatic run, BuDir replaces Destination and LogMode 0 is written as LogFile=0. LogName
// is built from LogDir plus %taskname%.log.
void TestQuillboxTask::automaticRun()
{
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("t.buj"));
    TQuillboxTask t = sampleTask();
    t.LogIndex = 1;
    t.LogDir = QStringLiteral("/var/log/alex/");
    TTaskRunOptions run;
    run.Automatic = true;
    run.BuDir = QStringLiteral(":Stick:/Mail");
    run.LogMode = 0;
    QString error;
    QVERIFY2(SaveTask(file, t, run, &error), qPrintable(error));
    const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(file);
    QCOMPARE(ini.ReadString(QStringLiteral("Global"), QStringLiteral("Destination"), QString()),
             QStringLiteral(":Stick:/Mail"));
    QCOMPARE(ini.ReadInteger(QStringLiteral("Global"), QStringLiteral("LogFile"), -1), 0);
    QCOMPARE(ini.ReadString(QStringLiteral("Global"), QStringLiteral("LogName"), QString()),
             QStringLiteral("/var/log/alex/%taskname%.log"));

    // Without /logmode: and /backupdir: the window's settings hold.
    run.BuDir.clear();
    // Both -1 and an empty BuDir mean "not given". The window's LogIndex 1 is then written as
    // LogFile=2, and Destination is the task's DestDir.
    run.LogMode = -1;
    QVERIFY2(SaveTask(file, t, run, &error), qPrintable(error));
    const TUnicodeIniFile again = TUnicodeIniFile::CreateForRead(file);
    QCOMPARE(again.ReadString(QStringLiteral("Global"), QStringLiteral("Destination"), QString()), t.DestDir);
    QCOMPARE(again.ReadInteger(QStringLiteral("Global"), QStringLiteral("LogFile"), -1), 2);
}

// Items are split on commas and empty items are kept: "," gives two empty masks.
void TestQuillboxTask::masks_data()
{
    QTest::addColumn<QString>("excluded");
    QTest::addColumn<QStringList>("extra"); // masks after the six defaults
    QTest::newRow("none") << QString() << QStringList();
    QTest::newRow("/exclude:tmp,old") << "tmp,old" << list({"tmp", "old"});
    QTest::newRow("empty item") << "a,,b" << list({"a", "", "b"});
    QTest::newRow("only a comma") << "," << list({"", ""});
}

// Six fixed masks come first, then the extras. Count holds the total, each mask is stored as
// MaskNNN with three zero-padded digits, and Dir000's DirFilter joins them with commas.
void TestQuillboxTask::masks()
{
    QFETCH(QString, excluded);
    QFETCH(QStringList, extra);
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("t.buj"));
    TQuillboxTask t = sampleTask();
    t.ExcludedDirs = excluded;
    QString error;
    QVERIFY2(SaveTask(file, t, TTaskRunOptions(), &error), qPrintable(error));
    const QStringList expected =
        list({"*cache*", "log*", "crash*", "calendar-data", "backup", "datareporting"}) + extra;
    const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(file);
    QCOMPARE(ini.ReadInteger(QStringLiteral("DirFilter"), QStringLiteral("Count"), -1), int(expected.size()));
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(ini.ReadString(QStringLiteral("DirFilter"),
                                QStringLiteral("Mask%1").arg(i, 3, 10, QLatin1Char('0')),
                                QStringLiteral("<none>")),
                 expected.at(i));
    QCOMPARE(ini.ReadString(QStringLiteral("Dir000"), QStringLiteral("DirFilter"), QString()),
             expected.join(QLatin1Char(',')));
}

// The old file has twelve masks and keys unknown to the writer. After the update, the section
// order is kept, Unicode and Dir001 are appended, unknown keys remain, and only the first eight
// masks are overwritten.
void TestQuillboxTask::updateInPlaceKeepsUnknownKeysAndOldMasks()
{
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("t.buj"));
    QString old = QStringLiteral("[Global]\nBackupCount=7\nDestination=/old\nSpecial=kept\n"
                                 "[Mail]\nSMTP=old.example.org\nSendLog=1\n[DirFilter]\n");
    for (int i = 0; i < 12; ++i)
        old += QStringLiteral("Mask%1=old%2\n").arg(i, 3, 10, QLatin1Char('0')).arg(i);
    old += QStringLiteral(
        "Count=12\n[Dir000]\nSource=/old\nIncludeDirs=1\nSubDir000=x\n[Schedule]\nEvery=day\n");
    writeFile(file, old);

    TQuillboxTask t = sampleTask();
    t.ExcludedDirs = QStringLiteral("tmp,old");
    QString error;
    QVERIFY2(SaveTask(file, t, TTaskRunOptions(), &error), qPrintable(error));
    const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(file);
    QCOMPARE(ini.ReadSections(),
             list({"Global", "Mail", "DirFilter", "Dir000", "Schedule", "Unicode", "Dir001"}));
    QCOMPARE(ini.ReadInteger(QStringLiteral("Global"), QStringLiteral("BackupCount"), 0), 7);
    QCOMPARE(ini.ReadString(QStringLiteral("Global"), QStringLiteral("Special"), QString()),
             QStringLiteral("kept"));
    QCOMPARE(ini.ReadString(QStringLiteral("Global"), QStringLiteral("Destination"), QString()), t.DestDir);
    // Destination keeps its old position, second in Global, while new keys go at the end, with
    // DirCount last.
    QCOMPARE(ini.ReadSection(QStringLiteral("Global")).indexOf(QStringLiteral("Destination")), 1);
    QCOMPARE(ini.ReadSection(QStringLiteral("Global")).last(), QStringLiteral("DirCount"));
    // The mail section is rewritten as a whole.
    QCOMPARE(ini.ReadString(QStringLiteral("Mail"), QStringLiteral("SMTP"), QString()), t.MailData.SMTP);
    QVERIFY(!ini.ValueExists(QStringLiteral("Mail"), QStringLiteral("SendLog")));
    // Eight masks now; the old ones behind them stay.
    QCOMPARE(ini.ReadInteger(QStringLiteral("DirFilter"), QStringLiteral("Count"), 0), 8);
    QCOMPARE(ini.ReadString(QStringLiteral("DirFilter"), QStringLiteral("Mask007"), QString()),
             QStringLiteral("old"));
    QCOMPARE(ini.ReadString(QStringLiteral("DirFilter"), QStringLiteral("Mask008"), QString()),
             QStringLiteral("old8"));
    QCOMPARE(ini.ReadString(QStringLiteral("DirFilter"), QStringLiteral("Mask011"), QString()),
             QStringLiteral("old11"));
    QCOMPARE(ini.ReadString(QStringLiteral("Dir000"), QStringLiteral("SubDir000"), QString()),
             QStringLiteral("x"));
    // IncludeDirs is overwritten with 0, while SubDir000 in the same section stays.
    QCOMPARE(ini.ReadInteger(QStringLiteral("Dir000"), QStringLiteral("IncludeDirs"), -1), 0);
    QCOMPARE(ini.ReadString(QStringLiteral("Schedule"), QStringLiteral("Every"), QString()),
             QStringLiteral("day"));
}

// Passwords are refused when empty while fixed, when they hold characters outside Windows-1252, or
// when they exceed 64 characters. The zip row mixes €, which Windows-1252 has, with a character it
// lacks, and its reason names the mail password too.
void TestQuillboxTask::refusals_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty fixed password") << "crypt"
                                          << ""
                                          << "must not be empty";
    QTest::newRow("password outside Windows-1252")
        << "crypt" << QStringLiteral("Passwort\u4E2D") << "cannot be stored";
    QTest::newRow("password too long") << "crypt" << QString(65, QLatin1Char('x')) << "cannot be stored";
    QTest::newRow("mail password") << "mail" << QStringLiteral("\u0141odz-1234")
                                   << "mail password cannot be stored";
    QTest::newRow("zip password") << "zip" << QStringLiteral("\u20AC\u4E2D")
                                  << "mail password cannot be stored";
}

// TaskProblem reports the fault, SaveTask returns an error that starts with the quoted file name,
// and the existing file's bytes stay untouched.
void TestQuillboxTask::refusals()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, reason);
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("t.buj"));
    writeFile(file, QStringLiteral("[Global]\nDestination=/before\n"));
    QFile before(file);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    before.close();

    TQuillboxTask t = sampleTask();
    t.EncryptFiles = true;
    t.CryptMode = 1;
    t.FixedPassword = true;
    t.CryptPwd = QStringLiteral("good password");
    if (field == QLatin1String("crypt"))
        t.CryptPwd = value;
    else if (field == QLatin1String("mail"))
        t.MailData.Password = value;
    else
        t.MailData.CryptKey = value;
    QVERIFY(!TaskProblem(t).isEmpty());
    QString error;
    QVERIFY(!SaveTask(file, t, TTaskRunOptions(), &error));
    QVERIFY2(error.startsWith(QStringLiteral("Error saving task \"%1\"!\n").arg(file)), qPrintable(error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    QVERIFY(before.open(QIODevice::ReadOnly));
    QCOMPARE(before.readAll(), bytes); // nothing written

    // Not encrypting, an empty password is fine.
    t = sampleTask();
    // A fixed password flag without encryption is accepted even with the empty CryptPwd from
    // sampleTask.
    t.FixedPassword = true;
    QVERIFY(TaskProblem(t).isEmpty());
}

// A new task file gets mode 0600, and each folder created for it gets 0700, including the
// intermediate home. Rewriting tightens an existing task's wider mode, and restore tasks get 0600
// too.
void TestQuillboxTask::privateModes()
{
    QTemporaryDir tmp;
    const QString jobDir = tmp.filePath(QStringLiteral("home/Quorvane/"));
    const QString file = TaskFileName(jobDir, QStringLiteral("alex"));
    TQuillboxTask t = sampleTask();
    QString error;
    QVERIFY2(SaveTask(file, t, TTaskRunOptions(), &error), qPrintable(error));
    QCOMPARE(modeOf(file), 0600);
    QCOMPARE(modeOf(tmp.filePath(QStringLiteral("home/Quorvane"))), 0700);
    QCOMPARE(modeOf(tmp.filePath(QStringLiteral("home"))), 0700);

    // An existing task readable by others becomes private when it is written.
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                            QFile::ReadOther));
    QVERIFY2(SaveTask(file, t, TTaskRunOptions(), &error), qPrintable(error));
    QCOMPARE(modeOf(file), 0600);

    const QString restore = RestoreTaskName(file);
    QVERIFY2(SaveRestoreTask(restore, t, QStringLiteral("/b"), QStringLiteral("/t"), 0, false, &error),
             qPrintable(error));
    QCOMPARE(modeOf(restore), 0600);

    // A folder that cannot be created.
    const QString blocked = tmp.filePath(QStringLiteral("file"));
    writeFile(blocked, QString());
    // The parent path runs through a regular file, so the folders cannot be created and the save
    // fails.
    QVERIFY(!SaveTask(blocked + QStringLiteral("/sub/t.buj"), t, TTaskRunOptions(), &error));
    QVERIFY2(error.startsWith(QStringLiteral("Error saving task")), qPrintable(error));
}

// Writes a restore task for the sample profile and compares the whole decoded text with
// new.rsj.txt.
void TestQuillboxTask::restoreTaskMatchesGolden()
{
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("tb-alex.rsj"));
    TQuillboxTask t = sampleTask();
    t.LogIndex = 1;
    QString error;
    QVERIFY2(
        SaveRestoreTask(file, t,
                        QStringLiteral("/media/alex/Backup/Mail/home/alex/.thunderbird/k2x9.default-release"),
                        QStringLiteral("/home/alex/.thunderbird/k2x9.default-release"), 3, true, &error),
        qPrintable(error));
    QCOMPARE(taskText(file), golden(QStringLiteral("new.rsj.txt")));
}

// Updating drops the Global section and the DirPrefix key, puts Source first in Restore, and keeps
// the other keys and sections. With -1 and false passed, the file holds UnCompress=-1 and
// ClearDest=0.
void TestQuillboxTask::restoreTaskUpdatesInPlace()
{
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("t.rsj"));
    writeFile(file,
              QStringLiteral("[Global]\nDestination=/x\n[Restore]\nDirPrefix=Drv\nSource=/old\nExtra=1\n"
                             "[Other]\nkey=value\n"));
    QString error;
    QVERIFY2(SaveRestoreTask(file, sampleTask(), QStringLiteral("/new"), QStringLiteral("/target"), -1, false,
                             &error),
             qPrintable(error));
    const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(file);
    QVERIFY(!ini.SectionExists(QStringLiteral("Global")));
    QVERIFY(!ini.ValueExists(QStringLiteral("Restore"), QStringLiteral("DirPrefix")));
    QCOMPARE(ini.ReadString(QStringLiteral("Restore"), QStringLiteral("Source"), QString()),
             QStringLiteral("/new"));
    QCOMPARE(ini.ReadSection(QStringLiteral("Restore")).first(), QStringLiteral("Source"));
    QCOMPARE(ini.ReadInteger(QStringLiteral("Restore"), QStringLiteral("Extra"), 0), 1);
    QCOMPARE(ini.ReadInteger(QStringLiteral("Restore"), QStringLiteral("UnCompress"), 0), -1);
    QCOMPARE(ini.ReadInteger(QStringLiteral("Restore"), QStringLiteral("ClearDest"), -1), 0);
    QCOMPARE(ini.ReadString(QStringLiteral("Other"), QStringLiteral("key"), QString()),
             QStringLiteral("value"));
}

// Kinds are 3 for zip, 1 for gz or gze, 0 for plain prefs.js and -1 for none. When several forms
// exist, zip is reported.
void TestQuillboxTask::backupKind_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("kind");
    QTest::newRow("nothing") << QStringList() << -1;
    QTest::newRow("plain") << list({"prefs.js"}) << 0;
    QTest::newRow("gz") << list({"prefs.js.gz"}) << 1;
    QTest::newRow("encrypted gz") << list({"prefs.js.gze"}) << 1;
    QTest::newRow("zip first") << list({"prefs.js", "prefs.js.gz", "prefs.js.zip"}) << 3;
    QTest::newRow("other files only") << list({"user.js"}) << -1;
}

// The files are created empty, so the kind follows only from which names are present.
void TestQuillboxTask::backupKind()
{
    QFETCH(QStringList, files);
    QFETCH(int, kind);
    QTemporaryDir tmp;
    for (const QString &name : files) {
        QFile f(tmp.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QCOMPARE(BackupKind(tmp.path()), kind);
}

// Adds a section named after the profile with its Path, keeps the other sections, and fails with a
// quoted path when the folder is missing.
void TestQuillboxTask::profileRecord()
{
    QTemporaryDir tmp;
    const QString record = ProfileRecordName(tmp.path());
    writeFile(record, QStringLiteral("[other]\nPath=/home/bob/.thunderbird/x\n"));
    QString error;
    QVERIFY2(WriteProfileRecord(tmp.path(), QStringLiteral("alex"), QStringLiteral("/home/alex/p"), &error),
             qPrintable(error));
    const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(record);
    QCOMPARE(ini.ReadString(QStringLiteral("alex"), QStringLiteral("Path"), QString()),
             QStringLiteral("/home/alex/p"));
    QCOMPARE(ini.ReadString(QStringLiteral("other"), QStringLiteral("Path"), QString()),
             QStringLiteral("/home/bob/.thunderbird/x"));
    QVERIFY(!WriteProfileRecord(tmp.filePath(QStringLiteral("missing/folder")), QStringLiteral("alex"),
                                QStringLiteral("/p"), &error));
    QVERIFY2(error.startsWith(QStringLiteral("Error writing to \"")), qPrintable(error));
}

// Modes 0 to 4 map to wait, delay, quiet, error and silent. /wait:7 is added only for delay and
// error, onTop gives /status:ontop, and unknown mode 9 gives delay without a wait.
void TestQuillboxTask::engineOptions_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("onTop");
    QTest::addColumn<QString>("expected");
    QTest::newRow("wait for prompt") << 0 << false << "/prompt:wait /status:normal /hide /force";
    QTest::newRow("close automatically") << 1 << false << "/prompt:delay /wait:7 /status:normal /hide /force";
    QTest::newRow("not visible") << 2 << true << "/prompt:quiet /status:ontop /hide /force";
    QTest::newRow("wait only on error") << 3 << false << "/prompt:error /wait:7 /status:normal /hide /force";
    QTest::newRow("not visible except on errors")
        << 4 << false << "/prompt:silent /status:normal /hide /force";
    QTest::newRow("unknown") << 9 << false << "/prompt:delay /status:normal /hide /force";
}

void TestQuillboxTask::engineOptions()
{
    QFETCH(int, mode);
    QFETCH(bool, onTop);
    QFETCH(QString, expected);
    QCOMPARE(EngineOptions(mode, 7, onTop).join(QLatin1Char(' ')), expected);
}

// The clock is fixed at 2025-01-03 14:05:09. So %date% gives 2025-01-03, %time% 140509, %yam%
// 2025-01, and %yaw% 2025-01 (that Friday falls in ISO week 1). A relative LogName resolves
// against the engine log folder given as /logs/.
void TestQuillboxTask::taskLogFileName_data()
{
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("logName"); // "<none>": no LogName key
    QTest::addColumn<QString>("expected");
    const QString user = qv::GetUserName();
    const QString host = qv::GetComputerName();
    QTest::newRow("no log name") << "/b"
                                 << "<none>"
                                 << "";
    QTest::newRow("relative: engine log folder") << "/b"
                                                 << "%taskname%.log"
                                                 << "/logs/tb-john.doe.log";
    QTest::newRow("absolute") << "/b"
                              << "/var/log/%TaskName%.log"
                              << "/var/log/tb-john.doe.log";
    QTest::newRow("date and time") << "/b"
                                   << "/l/%date%_%time%.log"
                                   << "/l/2025-01-03_140509.log";
    QTest::newRow("year and month") << "/b"
                                    << "/l/%yam%-%year%.log"
                                    << "/l/2025-01-2025.log";
    QTest::newRow("year and week, ignoring case") << "/b"
                                                  << "/l/%YAW%.log"
                                                  << "/l/2025-01.log";
    QTest::newRow("names") << "/b"
                           << "/l/%username%@%computername%.log"
                           << QStringLiteral("/l/%1@%2.log").arg(user, host);
    QTest::newRow("dest") << "/b/%year%"
                          << "%dest%/%taskname%.log"
                          << "/b/2025/tb-john.doe.log";
    // With BackupCount=2 in the task, %v#3% becomes 2.
    QTest::newRow("dest counter") << "/b/%v#3%"
                                  << "%dest%/x.log"
                                  << "/b/2/x.log";
    QTest::newRow("dest path placeholder") << "%profile%/b"
                                           << "%dest%/x.log" << QDir::homePath() + QStringLiteral("/b/x.log");
    QTest::newRow("dest volume from Dir000") << "/b/%volume%"
                                             << "%dest%/x.log"
                                             << "/b/Stick/x.log";
    // A set environment variable is substituted, and an unset one leaves its placeholder in place.
    QTest::newRow("dest evar") << "/b/%evar(QV_TEST_LOGSUB)%/%evar(QV_TEST_UNSET)%"
                               << "%dest%/x.log"
                               << "/b/sub/%evar(QV_TEST_UNSET)%/x.log";
    // When %dest% is not at the start, Destination is pasted raw: /l/ + /b/%year% + .log, with
    // %year% left unexpanded.
    QTest::newRow("dest not used elsewhere") << "/b/%year%"
                                             << "/l/%dest%.log"
                                             << "/l//b/%year%.log";
    QTest::newRow("dest on missing volume") << ":NoSuchVolumeQV:/b"
                                            << "%dest%/x.log"
                                            << ":NoSuchVolumeQV:/b/x.log";
    // For a missing :name: volume, %volume% yields the name between the colons.
    QTest::newRow("volume of missing volume") << ":NoSuchVolumeQV:/b"
                                              << "/l/%volume%.log"
                                              << "/l/NoSuchVolumeQV.log";
    QTest::newRow("drive is empty") << "/b"
                                    << "/l/%drive%x.log"
                                    << "/l/x.log";
    QTest::newRow("empty dest") << ""
                                << "%dest%/x.log"
                                << "/x.log";
}

void TestQuillboxTask::taskLogFileName()
{
    QFETCH(QString, destination);
    QFETCH(QString, logName);
    QFETCH(QString, expected);
    // Both variables are set or cleared before each row, so an earlier row or the caller's
    // environment cannot change the evar results.
    qputenv("QV_TEST_LOGSUB", "sub");
    qunsetenv("QV_TEST_UNSET");
    // The fixed clock lives until the function returns, so every placeholder sees the same moment.
    const qv::FixedClockForTesting clock(QDateTime(QDate(2025, 1, 3), QTime(14, 5, 9)));
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("tb-john.doe.buj"));
    QString text = QStringLiteral("[Global]\nDestination=%1\nBackupCount=2\n").arg(destination);
    if (logName != QLatin1String("<none>"))
        text += QStringLiteral("LogName=%1\n").arg(logName);
    text += QStringLiteral("[Dir000]\nVolume=Stick\n");
    writeFile(file, text);
    QCOMPARE(TaskLogFileName(file, QStringLiteral("/logs/")), expected);
    // A task file that does not exist gives an empty log name.
    QCOMPARE(TaskLogFileName(tmp.filePath(QStringLiteral("missing.buj")), QStringLiteral("/logs/")),
             QString());
}

// An automatic run's BuDir replaces the entered folder. Placeholders are expanded, and a folder on
// a missing volume is returned unchanged.
void TestQuillboxTask::backupTarget_data()
{
    QTest::addColumn<QString>("realDir");
    QTest::addColumn<QString>("buDir"); // automatic run when not empty
    QTest::addColumn<QString>("expected");
    QTest::newRow("as entered") << "/b/Mail"
                                << ""
                                << "/b/Mail";
    QTest::newRow("date and counter") << "/b/%year%-%month%/%v#3%"
                                      << ""
                                      << "/b/2025-01/2";
    QTest::newRow("path placeholder") << "%profile%/Backup"
                                      << "" << QDir::homePath() + QStringLiteral("/Backup");
    QTest::newRow("backup directory of the automatic run") << "/b"
                                                           << "/auto/%year%"
                                                           << "/auto/2025";
    QTest::newRow("missing volume stays") << "/b"
                                          << ":NoSuchVolumeQV:/x"
                                          << ":NoSuchVolumeQV:/x";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void TestQuillboxTask::backupTarget()
{
    QFETCH(QString, realDir);
    QFETCH(QString, buDir);
    QFETCH(QString, expected);
    const qv::FixedClockForTesting clock(QDateTime(QDate(2025, 1, 3), QTime(14, 5, 9)));
    TTaskRunOptions run;
    run.Automatic = !buDir.isEmpty();
    run.BuDir = buDir;
    // The count 2 is what %v#3% turns into: "/b/2025-01/%v#3%" becomes "/b/2025-01/2".
    QCOMPARE(BackupTargetFolder(realDir, run, 2, false), expected);
}

// A successful preparation creates the target folder, writes the task, and records the profile's
// MailDir in bu-profiles.ini inside the target. A missing or uncreatable destination exits 2
// without writing the task.
void TestQuillboxTask::prepareBackup()
{
    QTemporaryDir tmp;
    const QString task = tmp.filePath(QStringLiteral("jobs/tb-alex.buj"));
    TQuillboxTask t = sampleTask();
    const QString target = tmp.filePath(QStringLiteral("backup/Mail"));
    TBackupPreparation p = PrepareBackup(task, t, target, QStringLiteral("alex"), TTaskRunOptions(), false);
    QCOMPARE(p.ExitCode, 0);
    QCOMPARE(p.Folder, target);
    QVERIFY(p.Notes.isEmpty());
    QVERIFY(QFileInfo(target).isDir());
    QVERIFY(QFileInfo::exists(task));
    const TUnicodeIniFile record =
        TUnicodeIniFile::CreateForRead(target + QStringLiteral("/bu-profiles.ini"));
    QCOMPARE(record.ReadString(QStringLiteral("alex"), QStringLiteral("Path"), QString()), t.MailDir);

    struct Case {
        const char *realDir;
        int exitCode;
        const char *error;
    };
    const QString blocker = tmp.filePath(QStringLiteral("file"));
    writeFile(blocker, QString());
    const QString blocked = blocker + QStringLiteral("/sub");
    const QList<Case> cases = {
        {"", 2, "Destination: No directory specified!"},
        {"relative/Mail", 2, "Could not create directory:\n\"relative/Mail\""},
        {":NoSuchVolumeQV:/x", 2, "Could not create directory:\n\":NoSuchVolumeQV:/x\""},
    };
    for (const Case &c : cases) {
        p = PrepareBackup(tmp.filePath(QStringLiteral("other.buj")), t, QString::fromUtf8(c.realDir),
                          QStringLiteral("alex"), TTaskRunOptions(), false);
        QCOMPARE(p.ExitCode, c.exitCode);
        QCOMPARE(p.Error, QString::fromUtf8(c.error));
        QVERIFY(!QFileInfo::exists(tmp.filePath(QStringLiteral("other.buj"))));
    }
    // A relative destination is refused before anything is created in the working folder.
    QVERIFY(!QFileInfo::exists(QStringLiteral("relative")));
    p = PrepareBackup(tmp.filePath(QStringLiteral("other.buj")), t, blocked, QStringLiteral("alex"),
                      TTaskRunOptions(), false);
    QCOMPARE(p.ExitCode, 2);
    QCOMPARE(p.Error, QStringLiteral("Could not create directory:\n\"%1\"").arg(blocked));

    // A task that cannot be written stops the run; a profile record that cannot be written does not.
    t.EncryptFiles = true;
    t.CryptMode = 1;
    t.FixedPassword = true;
    p = PrepareBackup(task, t, target, QStringLiteral("alex"), TTaskRunOptions(), false);
    QCOMPARE(p.ExitCode, 1);
    QVERIFY(p.Error.startsWith(QStringLiteral("Error saving task")));
    t.FixedPassword = false;
    QVERIFY(QFile::remove(target + QStringLiteral("/bu-profiles.ini")));
    QVERIFY(QDir().mkpath(target + QStringLiteral("/bu-profiles.ini"))); // not writable, even for root
    p = PrepareBackup(task, t, target, QStringLiteral("alex"), TTaskRunOptions(), false);
    QCOMPARE(p.ExitCode, 0);
    QCOMPARE(p.Notes.size(), 1);
    QVERIFY2(p.Notes.first().startsWith(QStringLiteral("Error writing to \"")), qPrintable(p.Notes.first()));
}

QTEST_GUILESS_MAIN(TestQuillboxTask)
#include "tst_quillboxtask.moc"
