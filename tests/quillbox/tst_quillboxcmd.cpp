// qvtool quillbox profiles / running, run as a user would, in a temporary HOME.
#include "common/testutil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

// Runs the real qvtool quillbox subcommands as child processes. Each test gets its own temporary
// HOME, so a run sees only the Thunderbird registry, lock links and profile folders that the test
// built there.
class TestQuillboxCmd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void profiles();
    void noProfiles();
    void runningByLock();
    void runningUnknownProfile();
    void move();
    void moveRefused_data();
    void moveRefused();
    void backupKind_data();
    void backupKind();

private:
    qvtest::RunResult qvtool(const QStringList &args) const;
    void writeRegistry(const QByteArray &ini);

    // Recreated by init() before each test slot; replacing the pointer destroys the previous
    // QTemporaryDir, which removes that test's tree.
    std::unique_ptr<QTemporaryDir> m_home;
    // The Thunderbird data folder below the temporary HOME, where the tests place profiles.ini and
    // the profile folders. It ends in a slash so that file names can be appended to it directly.
    QString m_tb;
};

void TestQuillboxCmd::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    m_tb = m_home->path() + u"/.var/app/org.mozilla.Thunderbird/.thunderbird/"_s;
}

// Copies the caller's environment and replaces only HOME, so the child resolves the Thunderbird
// folder inside m_home. It also puts the quillbox subcommand in front of the given arguments and
// passes 60000 as the run limit.
qvtest::RunResult TestQuillboxCmd::qvtool(const QStringList &args) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"HOME"_s, m_home->path());
    return qvtest::run(u"qvtool"_s, QStringList{u"quillbox"_s} + args, 60000, env);
}

// Creates m_tb if needed and writes the bytes as profiles.ini unchanged. A failing QVERIFY here
// returns only from this helper: the failure is recorded, but the calling test goes on.
void TestQuillboxCmd::writeRegistry(const QByteArray &ini)
{
    QVERIFY(QDir().mkpath(m_tb));
    QFile f(m_tb + u"profiles.ini"_s);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(ini);
}

// Builds a registry with two relative profiles and one absolute profile. The expected output has
// one tab-separated line per profile: name, shown name, path as displayed (with <Thunderbird> in
// place of m_tb for relative entries), full path, and a last column that is 1 only for
// default-release.
void TestQuillboxCmd::profiles()
{
    QFile fixture(QStringLiteral(QV_TEST_FIXTURES "/thunderbird-linux/profiles.ini"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    const QString work = m_home->path() + u"/elsewhere/workprof"_s;
    // The fixture holds a fixed absolute path for the work profile. Swapping it for a folder under
    // the temporary HOME lets that profile's folder exist in this run.
    writeRegistry(fixture.readAll().replace("/tmp/tbhome1/elsewhere/workprof", QFile::encodeName(work)));
    QVERIFY(QFile::copy(QStringLiteral(QV_TEST_FIXTURES "/thunderbird-linux/installs.ini"),
                        m_tb + u"installs.ini"_s));
    // Each profile folder is created. The folder name with ü is checked in the output, so the
    // listing must carry non-ASCII names through to stdout as UTF-8.
    for (const QString &folder : {m_tb + u"ydh0s1q3.default-release"_s, m_tb + u"abc123.jürgen"_s, work})
        QVERIFY(QDir().mkpath(folder));
    const qvtest::RunResult r = qvtool({u"profiles"_s});
    QCOMPARE(r.exitCode, 0);
    const QString expected = u"default-release\tDefault user\t<Thunderbird>/ydh0s1q3.default-release\t"_s +
                             m_tb + u"ydh0s1q3.default-release\t1\n"_s + u"work\twork\t"_s + work + u'\t' +
                             work + u"\t0\n"_s + u"Jürgen\tJürgen\t<Thunderbird>/abc123.jürgen\t"_s + m_tb +
                             u"abc123.jürgen\t0\n"_s;
    QCOMPARE(QString::fromUtf8(r.out), expected);
}

// Without profiles.ini the command exits 1 and prints its message on stderr only. A registry whose
// single profile folder does not exist also exits 1. A surplus argument gives exit code 2 instead.
void TestQuillboxCmd::noProfiles()
{
    qvtest::RunResult r = qvtool({u"profiles"_s});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.out.isEmpty());
    QCOMPARE(r.err, QByteArray("No Thunderbird profiles found!\n"));
    writeRegistry("[Profile0]\nName=gone\nPath=gone\n");
    r = qvtool({u"profiles"_s});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(qvtool({u"profiles"_s, u"extra"_s}).exitCode, 2);
}

// Two profiles, and only p.main is locked. The lock link's text ends in "+" followed by this
// test's PID, so the profile looks held by a process that is alive while the command runs.
void TestQuillboxCmd::runningByLock()
{
    writeRegistry("[Profile0]\nName=main\nPath=p.main\n[Profile1]\nName=other\nPath=p.other\n");
    QVERIFY(QDir().mkpath(m_tb + u"p.main"_s));
    QVERIFY(QDir().mkpath(m_tb + u"p.other"_s));
    // This test process stands for the instance that holds the profile under another name.
    const QByteArray target = "127.0.1.1:+" + QByteArray::number(::getpid());
    // symlink returns 0 on success. The link text is written as given, and nothing needs to exist
    // at that target.
    QVERIFY(::symlink(target.constData(), QFile::encodeName(m_tb + u"p.main/lock"_s).constData()) == 0);
    const QString reason =
        u"The lock of \"%1\" names the running process %2."_s.arg(m_tb + u"p.main"_s).arg(::getpid());

    // Asking for MAIN finds the profile named main, so the name lookup ignores case. With no name
    // the locked profile is reported too. In both cases the first output line is 1, and one line
    // gives the reason with the folder and PID.
    for (const QStringList &args : {QStringList{u"running"_s, u"MAIN"_s}, QStringList{u"running"_s}}) {
        const qvtest::RunResult r = qvtool(args);
        QCOMPARE(r.exitCode, 0);
        const QStringList lines = QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.value(0), u"1"_s);
        QVERIFY2(lines.contains(reason), r.out.constData());
    }
    // The other profile has no lock, so its output must not mention any path under m_tb.
    const qvtest::RunResult r = qvtool({u"running"_s, u"other"_s});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(!QString::fromUtf8(r.out).contains(m_tb));
}

// A name missing from the registry exits 2 and prints the name, quoted, on stderr.
void TestQuillboxCmd::runningUnknownProfile()
{
    writeRegistry("[Profile0]\nName=main\nPath=p.main\n");
    QVERIFY(QDir().mkpath(m_tb + u"p.main"_s));
    const qvtest::RunResult r = qvtool({u"running"_s, u"nobody"_s});
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.err, QByteArray("Profile \"nobody\" not found!\n"));
}

// Both the relative Path of Profile0 and the Default of the install section point at p.main. After
// the move, both hold the absolute target and IsRelative becomes 0, while every other line, and
// the blank lines between sections, stay in place.
void TestQuillboxCmd::move()
{
    writeRegistry("[Profile0]\nName=main\nIsRelative=1\nPath=p.main\nDefault=1\n\n[General]\nStartWithLastProfile=1\n"
                  "\n[InstallABC]\nDefault=p.main\nLocked=1\n");
    QFile inbox(m_tb + u"p.main/Mail/Inbox"_s);
    QVERIFY(QDir().mkpath(m_tb + u"p.main/Mail"_s));
    QVERIFY(inbox.open(QIODevice::WriteOnly));
    inbox.write("From x\n");
    inbox.close();
    const QString target = m_home->path() + u"/data/mail"_s;
    // The target is passed with a trailing slash, for example ".../data/mail/". The success
    // message and the rewritten registry show it without the slash.
    const qvtest::RunResult r = qvtool({u"move"_s, u"MAIN"_s, target + u'/'});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(QString::fromUtf8(r.out), u"Mail data successfully moved to:\n\"%1\"\n"_s.arg(target));
    QVERIFY(QFile::exists(target + u"/Mail/Inbox"_s));
    QFile ini(m_tb + u"profiles.ini"_s);
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(ini.readAll()),
             u"[Profile0]\nName=main\nIsRelative=0\nPath=%1\nDefault=1\n\n[General]\nStartWithLastProfile=1\n"
             "\n[InstallABC]\nDefault=%1\nLocked=1\n"_s.arg(target));
}

// Each row names a way to make the move fail, together with the stderr text expected for it. A %1
// in the text stands for the target folder and is filled in by moveRefused.
void TestQuillboxCmd::moveRefused_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("error");
    QTest::newRow("thunderbird runs") << u"running"_s << u"Thunderbird is still running - cannot move mail data!"_s;
    QTest::newRow("full folder") << u"full"_s << u"The selected directory \"%1\" is not empty!"_s;
    QTest::newRow("unknown profile") << u"unknown"_s << u"Profile \"nobody\" not found!"_s;
}

// Every refusal exits 1 and leaves both the profile folder and profiles.ini exactly as written.
void TestQuillboxCmd::moveRefused()
{
    QFETCH(QString, how);
    QFETCH(QString, error);
    const QByteArray registry = "[Profile0]\nName=main\nPath=p.main\n";
    writeRegistry(registry);
    QVERIFY(QDir().mkpath(m_tb + u"p.main"_s));
    const QString target = m_home->path() + u"/data"_s;
    if (how == u"running"_s) {
        const QByteArray lock = "127.0.1.1:+" + QByteArray::number(::getpid());
        // The same live-PID lock link as in runningByLock makes Thunderbird look as if it is still
        // running.
        QVERIFY(::symlink(lock.constData(), QFile::encodeName(m_tb + u"p.main/lock"_s).constData()) == 0);
    } else if (how == u"full"_s) {
        // A subfolder makes the target folder non-empty.
        QVERIFY(QDir().mkpath(target + u"/other"_s));
    }
    const qvtest::RunResult r =
        qvtool({u"move"_s, how == u"unknown"_s ? u"nobody"_s : u"main"_s, target});
    QCOMPARE(r.exitCode, 1);
    // arg() is applied only to texts containing %1, so a message without it is compared verbatim.
    QCOMPARE(QString::fromUtf8(r.err), (error.contains(u"%1"_s) ? error.arg(target) : error) + u'\n');
    QVERIFY(QFileInfo(m_tb + u"p.main"_s).isDir());
    QFile ini(m_tb + u"profiles.ini"_s);
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QCOMPARE(ini.readAll(), registry);
}

// Each row puts one empty file in a folder. The command prints the kind number and exits 0, or
// prints -1 and exits 1 when none of the prefs.js forms is present.
void TestQuillboxCmd::backupKind_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");
    QTest::newRow("zip") << u"prefs.js.zip"_s << 0 << QByteArray("3\n");
    QTest::newRow("gz") << u"prefs.js.gz"_s << 0 << QByteArray("1\n");
    QTest::newRow("encrypted gz") << u"prefs.js.gze"_s << 0 << QByteArray("1\n");
    QTest::newRow("plain") << u"prefs.js"_s << 0 << QByteArray("0\n");
    QTest::newRow("none") << u"other.js"_s << 1 << QByteArray("-1\n");
}

void TestQuillboxCmd::backupKind()
{
    QFETCH(QString, file);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    const QString folder = m_home->path() + u"/backup"_s;
    QVERIFY(QDir().mkpath(folder));
    QFile f(folder + u'/' + file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    const qvtest::RunResult r = qvtool({u"backup-kind"_s, folder});
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(r.out, out);
    // Only the failing row also writes to stderr, and its message quotes the searched folder.
    if (exitCode != 0)
        QCOMPARE(QString::fromUtf8(r.err), u"No Thunderbird data found in \"%1\"!\n"_s.arg(folder));
}

QTEST_GUILESS_MAIN(TestQuillboxCmd)
#include "tst_quillboxcmd.moc"
