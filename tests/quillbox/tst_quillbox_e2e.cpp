// quillbox /force and qvtool quillbox task, run as a user's scheduled job would: no display,
// a temporary HOME with Thunderbird's registry, the stub engine found on PATH.
#include "common/testutil.h"
#include "foundation/unicodeinifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Runs copies of the quillbox and qvtool programs as child processes, as an unattended job would,
// with no display. Each test works in a fresh temporary folder: a HOME holding the mail client's
// registry and profile folders, a settings file, and the programs in their own bin folder next to
// a stub engine script. environment() builds the child's variables and, for some setups, removes
// the stub beside the programs. The stub is given QV_STUB_ENGINE_DIR and leaves files there (argv,
// cwd, task) that show whether and how it was started. The tests check exit codes, the stderr
// lines beginning with "Quillbox: ", the written files and their permission bits.
enum Setup {
    Plain,
    EngineOnPath,
    NoEngine,
    TaskFolderIsFile,
    TaskFileIsFolder,
    NoDestination,
    DestinationUnderFile
};

// Returns the permission bits, including setuid, setgid and sticky, or -1 when stat fails; for
// example, a mode of 0100600 gives 0600.
int modeOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

// Keeps only the program's own "Quillbox: " lines, so other stderr output cannot disturb the
// comparisons; empty lines are dropped.
QStringList quillboxLines(const QByteArray &err)
{
    QStringList lines;
    for (const QString &line : QString::fromUtf8(err).split(u'\n', Qt::SkipEmptyParts))
        if (line.startsWith(u"Quillbox: "_s))
            lines << line;
    return lines;
}

} // namespace

class TestQuillboxE2E : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void backupRuns();
    void exitCodes_data();
    void exitCodes();
    void taskCommand();
    void windowNotYet();

private:
    QProcessEnvironment environment(Setup setup = Plain) const;
    qvtest::RunResult quillbox(const QStringList &args, const QProcessEnvironment &env) const;
    qvtest::RunResult qvtool(const QStringList &args, const QProcessEnvironment &env) const;
    static bool engineInstalled();
    void writeSettings(const QString &backupDirectory);
    QString path(const QString &relative) const { return m_dir->path() + u'/' + relative; }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_home;
    // Ends with a separator, since file names are appended to it directly.
    QString m_tb;
    // Where task files are expected; ends with a separator, as "tb-<key>.buj" names are appended
    // to it.
    QString m_jobDir;
    // Handed to the stub; the argv file here exists only after the stub has run.
    QString m_stubDir;
};

void TestQuillboxE2E::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_home = path(u"home"_s);
    m_tb = m_home + u"/.thunderbird/"_s;
    m_jobDir = m_home + u"/Documents/Quorvane/"_s;
    m_stubDir = path(u"stub"_s);

    // Thunderbird's registry as Thunderbird writes it, the absolute profile moved into HOME.
    QFile fixture(QStringLiteral(QV_TEST_FIXTURES "/thunderbird-linux/profiles.ini"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    const QString work = m_home + u"/elsewhere/workprof"_s;
    QVERIFY(QDir().mkpath(m_tb));
    QFile registry(m_tb + u"profiles.ini"_s);
    QVERIFY(registry.open(QIODevice::WriteOnly));
    // Moves the fixture's absolute profile path into this test's HOME, so the absolute profile is
    // a real folder here.
    registry.write(fixture.readAll().replace("/tmp/tbhome1/elsewhere/workprof", QFile::encodeName(work)));
    registry.close();
    // Every profile folder in the registry must exist, including one with a non-ASCII name.
    for (const QString &folder : {m_tb + u"ydh0s1q3.default-release"_s, m_tb + u"abc123.jürgen"_s, work})
        QVERIFY(QDir().mkpath(folder));

    // The programs in a folder of their own, so that the engine beside them is the stub
    // (whatever engine the build folder holds); a second stub waits on PATH.
    QVERIFY(QDir().mkpath(path(u"bin"_s)));
    QVERIFY(QDir().mkpath(path(u"engine"_s)));
    for (const QString &program : {u"quillbox"_s, u"qvtool"_s}) {
        QVERIFY(QFile::copy(qvtest::binPath(program), path(u"bin/"_s + program)));
        // The copies keep the originals' permissions, so they stay executable.
        QVERIFY(
            QFile::setPermissions(path(u"bin/"_s + program), QFile::permissions(qvtest::binPath(program))));
    }
    // The same stub goes beside the programs and into engine/, which is on PATH only for
    // EngineOnPath.
    for (const QString &engine : {path(u"bin/quorvane"_s), path(u"engine/quorvane"_s)}) {
        QVERIFY(QFile::copy(QStringLiteral(QV_SOURCE_DIR "/tests/peers/stub-engine.sh"), engine));
        QVERIFY(QFile::setPermissions(engine, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner));
    }

    // backupRuns expects %year% to stay as it is in the task but to become the current year in the
    // backup folder.
    writeSettings(path(u"backup/%year%"_s));
}

void TestQuillboxE2E::writeSettings(const QString &backupDirectory)
{
    // HOME/.config is where the settings are looked up, because environment() removes
    // XDG_CONFIG_HOME.
    const QString folder = m_home + u"/.config/Quorvane6"_s;
    QVERIFY(QDir().mkpath(folder));
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(folder + u"/Quillbox.ini"_s, true);
    ini.WriteString(u"Config"_s, u"BackupDirectory"_s, backupDirectory);
    // Naming work here lets backupRuns show that a run without a profile argument uses the default
    // profile and saves that instead.
    ini.WriteString(u"Config"_s, u"MailProfile"_s, u"work"_s);
    // A key of no meaning here, which must survive the settings being saved.
    ini.WriteString(u"Config"_s, u"Extra"_s, u"kept"_s);
    ini.Save();
}

QProcessEnvironment TestQuillboxE2E::environment(Setup setup) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With no display variables the programs run as on a machine with no display, and without the
    // XDG variables HOME decides the folders.
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_CONFIG_HOME",
                             "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR", "JOURNAL_STREAM"})
        env.remove(QString::fromLatin1(name));
    env.insert(u"HOME"_s, m_home);
    // A UTF-8 locale, so file names such as abc123.jürgen are encoded as UTF-8.
    env.insert(u"LANG"_s, u"C.UTF-8"_s);
    env.insert(u"QV_STUB_ENGINE_DIR"_s, m_stubDir);
    // A power action after the run can only fail here, and says so.
    env.insert(u"DBUS_SYSTEM_BUS_ADDRESS"_s, u"unix:path="_s + path(u"no-bus"_s));
    // Only system folders are searched, plus engine/ for EngineOnPath.
    QString searchPath = u"/usr/bin:/bin"_s;
    if (setup == EngineOnPath)
        searchPath.prepend(path(u"engine:"_s));
    // A side effect that lasts until the next init: without bin/quorvane the engine is found only
    // on PATH, or for NoEngine only if the machine has one installed.
    if (setup == EngineOnPath || setup == NoEngine)
        QFile::remove(path(u"bin/quorvane"_s));
    env.insert(u"PATH"_s, searchPath);
    return env;
}

// An engine of the machine's installation would be found where the tests expect none.
bool TestQuillboxE2E::engineInstalled()
{
    // An installed engine would be found through the registry file or the system PATH folders.
    return QFile::exists(u"/etc/quorvane-registry.ini"_s) || QFile::exists(u"/usr/bin/quorvane"_s) ||
           QFile::exists(u"/bin/quorvane"_s);
}

qvtest::RunResult TestQuillboxE2E::qvtool(const QStringList &args, const QProcessEnvironment &env) const
{
    qvtest::RunOptions options;
    options.env = env;
    // qvtool gets "quillbox" as its first argument, followed by the test's arguments.
    return qvtest::runExecutable(path(u"bin/qvtool"_s), QStringList{u"quillbox"_s} + args, options);
}

qvtest::RunResult TestQuillboxE2E::quillbox(const QStringList &args, const QProcessEnvironment &env) const
{
    qvtest::RunOptions options;
    options.env = env;
    // Started somewhere else than the task folder, which the engine must get as its own.
    options.workingDirectory = m_dir->path();
    return qvtest::runExecutable(path(u"bin/quillbox"_s), args, options);
}

void TestQuillboxE2E::backupRuns()
{
    const qvtest::RunResult r = quillbox({u"/force"_s}, environment());
    QVERIFY2(r.exitCode == 0, r.err.constData());
    // A clean run prints no "Quillbox: " line at all.
    QCOMPARE(quillboxLines(r.err), QStringList());

    // The default profile, not the one the settings name; the task folder made privately.
    const QString task = m_jobDir + u"tb-default-release.buj"_s;
    QFile argv(m_stubDir + u"/argv"_s);
    QVERIFY(argv.open(QIODevice::ReadOnly));
    // The task path comes first, then the options in this order; the settings give no wait time or
    // prompt of their own, so these are the defaults.
    QCOMPARE(QString::fromUtf8(argv.readAll()).split(u'\n', Qt::SkipEmptyParts),
             (QStringList{task, u"/startapp:quillbox"_s, u"/prompt:delay"_s, u"/wait:5"_s,
                          u"/status:normal"_s, u"/hide"_s, u"/force"_s}));
    QFile cwd(m_stubDir + u"/cwd"_s);
    QVERIFY(cwd.open(QIODevice::ReadOnly));
    // Compared canonically and with one trailing separator on both sides, since the stub records
    // the resolved working directory.
    QCOMPARE(QString::fromUtf8(cwd.readAll()).trimmed() + u'/',
             QFileInfo(m_jobDir).canonicalFilePath() + u'/');
    // The task file is readable only by its owner, and the task folder is private to its owner.
    QCOMPARE(modeOf(task), 0600);
    QCOMPARE(modeOf(m_jobDir), 0700);

    const TUnicodeIniFile written = TUnicodeIniFile::CreateForRead(m_stubDir + u"/task"_s);
    // The task keeps the destination with %year% unexpanded.
    QCOMPARE(written.ReadString(u"Global"_s, u"Destination"_s, QString()), path(u"backup/%year%"_s));
    QCOMPARE(written.ReadString(u"Dir000"_s, u"Source"_s, QString()), m_tb + u"ydh0s1q3.default-release"_s);

    // The record file lies in the destination with %year% replaced by the current year.
    const QString folder = path(u"backup/"_s) + QString::number(QDate::currentDate().year());
    const TUnicodeIniFile record = TUnicodeIniFile::CreateForRead(folder + u"/bu-profiles.ini"_s);
    QCOMPARE(record.ReadString(u"default-release"_s, u"Path"_s, QString()),
             m_tb + u"ydh0s1q3.default-release"_s);

    // Settings saved as on closing the window; keys of others kept.
    const TUnicodeIniFile settings =
        TUnicodeIniFile::CreateForRead(m_home + u"/.config/Quorvane6/Quillbox.ini"_s);
    QCOMPARE(settings.ReadString(u"Unicode"_s, u"Program"_s, QString()), u"Quillbox"_s);
    QCOMPARE(settings.ReadString(u"Config"_s, u"MailProfile"_s, QString()), u"default-release"_s);
    QCOMPARE(settings.ReadString(u"Config"_s, u"BackupDirectory"_s, QString()), path(u"backup/%year%"_s));
    QCOMPARE(settings.ReadString(u"Config"_s, u"Extra"_s, QString()), u"kept"_s);
    // mid(3) skips the three keys writeSettings put first; the remaining keys follow in the order
    // the program saves them.
    QCOMPARE(settings.ReadSection(u"Config"_s).mid(3),
             (QStringList{u"Top"_s, u"Left"_s, u"BackupCalendar"_s, u"WaitTime"_s, u"StatusWindow"_s,
                          u"ExcludedFiles"_s, u"ExcludedTypes"_s}));

    // A named profile (letter case ignored), the offscreen platform counting as no display.
    QProcessEnvironment env = environment();
    // The offscreen platform counts as no display even though DISPLAY is set.
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.insert(u"DISPLAY"_s, u":97"_s);
    // "/f" is accepted like "/force", the key "WORK" matches work regardless of case, and
    // /prompt:quiet replaces the default /prompt:delay.
    const qvtest::RunResult named = quillbox({u"/f"_s, u"/prompt:quiet"_s, u"WORK"_s}, env);
    QVERIFY2(named.exitCode == 0, named.err.constData());
    // Reopened so that the argv written by the second run is read from the start.
    argv.close();
    QVERIFY(argv.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(argv.readAll()).split(u'\n', Qt::SkipEmptyParts).mid(0, 3),
             (QStringList{m_jobDir + u"tb-work.buj"_s, u"/startapp:quillbox"_s, u"/prompt:quiet"_s}));
}

void TestQuillboxE2E::exitCodes_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("setup");
    QTest::addColumn<QString>("engineExit"); // a number, or "KILL" for the signal
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message"); // the first line on stderr, empty for none
    // Whether stderr reports the failed shutdown that /end:poweroff asks for, which fails here
    // because no system bus is reachable.
    QTest::addColumn<bool>("powerAction");

    const QStringList force{u"/force"_s, u"/end:poweroff"_s};
    QTest::newRow("engine 0") << force << int(Plain) << u"0"_s << 0 << QString() << true;
    QTest::newRow("engine 4") << force << int(Plain) << u"4"_s << 4
                              << u"Quillbox: Error reported by Quorvane: Errors during backup!"_s << true;
    // A killed engine gives exit code 8, and the message names the signal.
    QTest::newRow("engine killed") << force << int(Plain) << u"KILL"_s << 8
                                   << u"Quillbox: Error on executing Quorvane: SIGKILL (Killed)"_s << true;
    QTest::newRow("engine on PATH") << force << int(EngineOnPath) << u"0"_s << 0 << QString() << true;
    QTest::newRow("engine missing") << force << int(NoEngine) << u"0"_s << 7
                                    << u"Quillbox: \"quorvane\" not found on this system!"_s << true;
    // An unknown profile gives exit code 3 before any power action.
    QTest::newRow("profile not found") << force + QStringList{u"nobody"_s} << int(Plain) << u"0"_s << 3
                                       << u"Quillbox: Profile \"nobody\" not found!"_s << false;
    QTest::newRow("task folder not creatable")
        << force << int(TaskFolderIsFile) << u"0"_s << 1
        << u"Quillbox: Error accessing directory: \"%1/home/Documents/Quorvane/\""_s << true;
    QTest::newRow("task file not writable")
        << force << int(TaskFileIsFolder) << u"0"_s << 1 << u"Quillbox: Error saving task \""_s << true;
    QTest::newRow("no destination") << force << int(NoDestination) << u"0"_s << 2
                                    << u"Quillbox: Destination: No directory specified!"_s << true;
    QTest::newRow("destination not creatable") << force << int(DestinationUnderFile) << u"0"_s << 2
                                               << u"Quillbox: Could not create directory: \""_s << true;
    QTest::newRow("relative /backupdir:")
        << force + QStringList{u"/backupdir:relative/dir"_s} << int(Plain) << u"0"_s << 2
        << u"Quillbox: Could not create directory: \"relative/dir\""_s << true;
}

void TestQuillboxE2E::exitCodes()
{
    QFETCH(QStringList, args);
    QFETCH(int, setup);
    QFETCH(QString, engineExit);
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(bool, powerAction);

    // NoEngine only holds when the machine has no engine of its own.
    if (setup == NoEngine && engineInstalled())
        QSKIP("an engine is installed on this machine");
    QProcessEnvironment env = environment(Setup(setup));
    // The stub either kills itself with the named signal or exits with the given number.
    if (engineExit == u"KILL"_s)
        env.insert(u"QV_STUB_ENGINE_SIGNAL"_s, engineExit);
    else
        env.insert(u"QV_STUB_ENGINE_EXIT"_s, engineExit);
    switch (Setup(setup)) {
    case TaskFolderIsFile: {
        QVERIFY(QDir().mkpath(m_home + u"/Documents"_s));
        // An empty file named Quorvane takes the place of the task folder.
        QFile file(m_home + u"/Documents/Quorvane"_s);
        QVERIFY(file.open(QIODevice::WriteOnly));
        break;
    }
    case TaskFileIsFolder:
        // A folder at the task file's path makes saving the task fail.
        QVERIFY(QDir().mkpath(m_jobDir + u"tb-default-release.buj"_s));
        break;
    case NoDestination:
        // An empty BackupDirectory gives the "No directory specified" error.
        writeSettings(QString());
        break;
    case DestinationUnderFile: {
        QFile file(path(u"plainfile"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The destination lies below a regular file, so it cannot be created.
        writeSettings(path(u"plainfile/backup"_s));
        break;
    }
    case Plain:
    case EngineOnPath:
    case NoEngine:
        break;
    }

    const qvtest::RunResult r = quillbox(args, env);
    QCOMPARE(r.exitCode, code);
    const QStringList lines = quillboxLines(r.err);
    if (message.isEmpty())
        QVERIFY2(lines.isEmpty() || lines.first().contains(u"*** Error on shutting down"_s),
                 r.err.constData());
    else
        QVERIFY2(lines.value(0).startsWith(QString(message).replace(u"%1"_s, m_dir->path())),
                 r.err.constData());
    const bool powered = !lines.filter(u"Quillbox: *** Error on shutting down or logging off!"_s).isEmpty();
    QVERIFY2(powered == powerAction, r.err.constData());
    // The engine runs only when everything before it went well.
    QCOMPARE(QFile::exists(m_stubDir + u"/argv"_s), (setup == Plain || setup == EngineOnPath) &&
                                                        !args.contains(u"nobody"_s) &&
                                                        !args.join(u' ').contains(u"relative"_s));
}

void TestQuillboxE2E::taskCommand()
{
    const QProcessEnvironment env = environment();
    // "task" writes the task file and prints its path, without starting the engine.
    qvtest::RunResult r = qvtool({u"task"_s, u"/prompt:wait"_s, u"work"_s}, env);
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const QString task = m_jobDir + u"tb-work.buj"_s;
    QCOMPARE(QString::fromUtf8(r.out), task + u'\n');
    QCOMPARE(modeOf(task), 0600);
    QVERIFY(!QFile::exists(m_stubDir + u"/argv"_s));
    const TUnicodeIniFile written = TUnicodeIniFile::CreateForRead(task);
    QCOMPARE(written.ReadString(u"Global"_s, u"Destination"_s, QString()), path(u"backup/%year%"_s));

    r = qvtool({u"task"_s, u"nobody"_s}, env);
    QCOMPARE(r.exitCode, 3);
    // Exit code 3 with exactly one line on stderr and nothing else.
    QCOMPARE(r.err, QByteArray("Quillbox: Profile \"nobody\" not found!\n"));
    // The remaining check needs a machine with no engine installed.
    if (engineInstalled())
        return;
    // Without an engine, "task" fails with 7 and prints no task path.
    r = qvtool({u"task"_s}, environment(NoEngine));
    QCOMPARE(r.exitCode, 7);
    QVERIFY(r.out.isEmpty());
}

void TestQuillboxE2E::windowNotYet()
{
    QProcessEnvironment env = environment();
    // Without /force the program wants its window, which ends with 2.
    qvtest::RunResult r = quillbox({u"work"_s}, env);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains("window is not available yet"), r.err.constData());
    // With DISPLAY set and no offscreen platform, even /force ends with 2, before the engine
    // starts.
    env.insert(u"DISPLAY"_s, u":97"_s);
    r = quillbox({u"/force"_s, u"work"_s}, env);
    QCOMPARE(r.exitCode, 2);
    QVERIFY(!QFile::exists(m_stubDir + u"/argv"_s));
}

QTEST_GUILESS_MAIN(TestQuillboxE2E)
#include "tst_quillbox_e2e.moc"
