// Quillbox's command line and the settings and task folders that follow from it.
#include "foundation/unicodeinifile.h"
#include "quillbox/quillboxoptions.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// Checks QuillboxOptions::Parse field by field, and ResolveQuillboxPaths, which turns the options
// plus a set of base folders into the ini file, the settings folder, the task folder and the
// engine's log folder.
class TestQuillboxOptions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void parse_data();
    void parse();
    void firstMatchWins();
    void iniName_data();
    void iniName();
    void settingsFolder_data();
    void settingsFolder();
    void jobDir_data();
    void jobDir();

private:
    QuillboxPlaces places() const;

    // Recreated before each test slot, so the folders and any Quorvane.ini written by one row do
    // not leak into the next.
    std::unique_ptr<QTemporaryDir> m_tmp;
};

void TestQuillboxOptions::init()
{
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
    // Creates every folder that places() and the data rows rely on. Rows naming {tmp}/gone depend
    // on that folder not being created.
    for (const char *d : {"config/Quorvane6", "suite", "prog", "docs", "cwd", "tasks", "enginetasks"})
        QVERIFY(QDir().mkpath(m_tmp->filePath(QString::fromLatin1(d))));
}

// The folder fields end in a slash and CurrentDir does not. The expected values in the rows are
// built on that difference.
QuillboxPlaces TestQuillboxOptions::places() const
{
    QuillboxPlaces p;
    p.AppPath = m_tmp->filePath(u"config/Quorvane6/"_s);
    p.SuiteFolder = m_tmp->filePath(u"suite/"_s);
    p.ProgramFolder = m_tmp->filePath(u"prog/"_s);
    p.UserPath = m_tmp->filePath(u"docs/"_s);
    p.CurrentDir = m_tmp->filePath(u"cwd"_s);
    return p;
}

void TestQuillboxOptions::parse_data()
{
    // One option each; the columns name the fields that change (others keep their defaults).
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");

    QTest::newRow("/f is force") << QStringList{u"/f"_s} << u"force"_s << u"1"_s;
    QTest::newRow("-FORCE") << QStringList{u"-FORCE"_s} << u"force"_s << u"1"_s;
    // A lone slash sets force: an empty option name is matched against the first entry of the
    // option table.
    QTest::newRow("slash alone is the first option") << QStringList{u"/"_s} << u"force"_s << u"1"_s;
    QTest::newRow("ini") << QStringList{u"/ini:/home/u/q.ini"_s} << u"ini"_s << u"/home/u/q.ini"_s;
    QTest::newRow("taskdir") << QStringList{u"/t:/srv/tasks"_s} << u"taskdir"_s << u"/srv/tasks"_s;
    QTest::newRow("backupdir") << QStringList{u"/b:/media/b"_s} << u"backupdir"_s << u"/media/b"_s;
    QTest::newRow("logmode") << QStringList{u"/logm:2"_s} << u"logmode"_s << u"2"_s;
    // A logmode value that is not a number yields 0.
    QTest::newRow("logmode not a number") << QStringList{u"/logmode:x"_s} << u"logmode"_s << u"0"_s;
    // "/log:3" fits both logmode and logdir as a prefix, and logmode is chosen.
    QTest::newRow("logmode before logdir") << QStringList{u"/log:3"_s} << u"logmode"_s << u"3"_s;
    QTest::newRow("logdir") << QStringList{u"/logd:/var/l"_s} << u"logdir"_s << u"/var/l"_s;
    QTest::newRow("dark") << QStringList{u"/d"_s} << u"dark"_s << u"1"_s;
    QTest::newRow("exclude") << QStringList{u"/ex:Trash,Junk"_s} << u"exclude"_s << u"Trash,Junk"_s;
    // The word after /end: is matched as a prefix in a fixed order. s, l and lo all give
    // dmShutdown, so the lockdown entry is tried before logoff, and only "log" reaches dmLogOff.
    QTest::newRow("end:s is shutdown") << QStringList{u"/end:s"_s} << u"end"_s << QString::number(dmShutdown);
    QTest::newRow("end:l is lockdown") << QStringList{u"/end:l"_s} << u"end"_s << QString::number(dmShutdown);
    QTest::newRow("end:lo, lockdown tried before logoff")
        << QStringList{u"/end:lo"_s} << u"end"_s << QString::number(dmShutdown);
    QTest::newRow("end:log") << QStringList{u"/end:log"_s} << u"end"_s << QString::number(dmLogOff);
    QTest::newRow("end:re") << QStringList{u"/end:re"_s} << u"end"_s << QString::number(dmRestart);
    QTest::newRow("end:poweroff") << QStringList{u"/end:PowerOff"_s} << u"end"_s
                                  << QString::number(dmPowerOff);
    // "/e:" is a prefix of both exclude and end. Exclude wins, so the value s becomes the excluded
    // list rather than a shutdown.
    QTest::newRow("/e: is exclude, tried before end") << QStringList{u"/e:s"_s} << u"exclude"_s << u"s"_s;
    // An unknown end word leaves dmNone rather than keeping a previous mode.
    QTest::newRow("end:other") << QStringList{u"/end:sleep"_s} << u"end"_s << QString::number(dmNone);
    QTest::newRow("suspend:st") << QStringList{u"/s:st"_s} << u"suspend"_s << QString::number(smStandby);
    QTest::newRow("suspend:h") << QStringList{u"/suspend:h"_s} << u"suspend"_s
                               << QString::number(smHibernate);
    QTest::newRow("suspend:other") << QStringList{u"/suspend:x"_s} << u"suspend"_s << QString::number(smNone);
    QTest::newRow("wait") << QStringList{u"/w:12"_s} << u"wait"_s << u"12"_s;
    // A wait value that is not a number gives 5.
    QTest::newRow("wait not a number") << QStringList{u"/wait:soon"_s} << u"wait"_s << u"5"_s;
    // Prompt words map to numbers: w gives 0, quiet 2, e 3, silent 4, and any unknown word 1.
    QTest::newRow("prompt:w") << QStringList{u"/p:w"_s} << u"prompt"_s << u"0"_s;
    QTest::newRow("prompt:quiet") << QStringList{u"/prompt:quiet"_s} << u"prompt"_s << u"2"_s;
    QTest::newRow("prompt:e") << QStringList{u"/prompt:e"_s} << u"prompt"_s << u"3"_s;
    QTest::newRow("prompt:silent") << QStringList{u"/prompt:silent"_s} << u"prompt"_s << u"4"_s;
    QTest::newRow("prompt:xyz") << QStringList{u"/prompt:xyz"_s} << u"prompt"_s << u"1"_s;
    // The first argument that is not an option becomes the profile, and later plain arguments are
    // ignored.
    QTest::newRow("profile") << QStringList{u"john.doe"_s, u"other"_s} << u"profile"_s << u"john.doe"_s;
    // An argument starting with a slash that names no known option is kept whole as the profile.
    QTest::newRow("a path is a profile, no option")
        << QStringList{u"/home/u/p"_s} << u"profile"_s << u"/home/u/p"_s;
    // Options this parser does not know change no field. The row's field "none" matches no name,
    // so every field is compared with its default.
    QTest::newRow("start-up options left alone")
        << QStringList{u"/lang:de"_s, u"/portable"_s} << u"none"_s << QString();
}

// Each field is compared as a string. It must equal the row's value when it is the row's field,
// and a default-constructed QuillboxOptions otherwise, so one row also proves that no other field
// changed.
void TestQuillboxOptions::parse()
{
    QFETCH(QStringList, args);
    QFETCH(QString, field);
    QFETCH(QString, value);

    QuillboxOptions o;
    o.Parse(args);
    const QuillboxOptions d;
    auto pick = [&](const QString &name, const QString &defaultValue, const QString &actual) {
        QCOMPARE(actual, name == field ? value : defaultValue);
    };
    pick(u"force"_s, QString::number(d.Force), QString::number(o.Force));
    pick(u"ini"_s, d.IniArg, o.IniArg);
    pick(u"taskdir"_s, d.JobDirArg, o.JobDirArg);
    pick(u"backupdir"_s, d.BuDir, o.BuDir);
    pick(u"logmode"_s, QString::number(d.LogMode), QString::number(o.LogMode));
    pick(u"logdir"_s, d.LogDirArg, o.LogDirArg);
    pick(u"dark"_s, QString::number(d.UseDarkMode), QString::number(o.UseDarkMode));
    pick(u"exclude"_s, d.ExcludedDirs, o.ExcludedDirs);
    pick(u"end"_s, QString::number(d.LogOffMode), QString::number(o.LogOffMode));
    pick(u"suspend"_s, QString::number(d.SuspendMode), QString::number(o.SuspendMode));
    pick(u"wait"_s, QString::number(d.WaitDelay), QString::number(o.WaitDelay));
    pick(u"prompt"_s, QString::number(d.StatusPrompt), QString::number(o.StatusPrompt));
    pick(u"profile"_s, d.MailProfile, o.MailProfile);
}

// The options table is tried in order and the first prefix match wins. "/l:/var/log" is therefore
// read as a logmode that is not a number, giving 0, and logdir stays empty. The other arguments
// are still parsed normally: /end:r gives dmRestart.
void TestQuillboxOptions::firstMatchWins()
{
    // "/l:..." could be logmode or logdir: logmode comes first in the table.
    QuillboxOptions o;
    o.Parse({u"/l:/var/log"_s, u"/force"_s, u"john"_s, u"/end:r"_s});
    QCOMPARE(o.LogMode, 0);
    QVERIFY(o.LogDirArg.isEmpty());
    QVERIFY(o.Force);
    QCOMPARE(o.MailProfile, u"john"_s);
    QCOMPARE(o.LogOffMode, dmRestart);
}

void TestQuillboxOptions::iniName_data()
{
    // {tmp} is the temporary root; settings folder = {tmp}/suite/, current folder = {tmp}/cwd.
    QTest::addColumn<QString>("arg");
    QTest::addColumn<QString>("expected");
    // With no /ini: option the file is Quillbox.ini in the settings folder.
    QTest::newRow("not given") << QString() << u"{tmp}/suite/Quillbox.ini"_s;
    QTest::newRow("absolute file") << u"{tmp}/cfg/my.ini"_s << u"{tmp}/cfg/my.ini"_s;
    QTest::newRow("absolute, other extension") << u"{tmp}/cfg/my.conf"_s << u"{tmp}/cfg/my.conf"_s;
    // An absolute path without an extension is taken as a folder and gets Quillbox.ini appended,
    // whether or not that folder exists.
    QTest::newRow("absolute without extension names a folder")
        << u"{tmp}/cfg"_s << u"{tmp}/cfg/Quillbox.ini"_s;
    QTest::newRow("absolute folder with slash") << u"{tmp}/cfg/"_s << u"{tmp}/cfg/Quillbox.ini"_s;
    // A bare name lands in the settings folder, and .ini is added only when the name has no dot.
    QTest::newRow("bare name without dot") << u"work"_s << u"{tmp}/suite/work.ini"_s;
    QTest::newRow("bare name with dot") << u"work.cfg"_s << u"{tmp}/suite/work.cfg"_s;
    // A relative path containing a slash resolves against CurrentDir. The .ini check ignores case,
    // so .INI is kept as is.
    QTest::newRow("relative path") << u"sub/work"_s << u"{tmp}/cwd/sub/work.ini"_s;
    QTest::newRow("relative path with .ini") << u"sub/work.INI"_s << u"{tmp}/cwd/sub/work.INI"_s;
    // Here ../sub/work.cfg collapses to {tmp}/sub/work.cfg and then gets .ini appended. The bare
    // name work.cfg in the row above keeps .cfg with nothing added.
    QTest::newRow("relative path, other extension") << u"../sub/work.cfg"_s << u"{tmp}/sub/work.cfg.ini"_s;
}

void TestQuillboxOptions::iniName()
{
    QFETCH(QString, arg);
    QFETCH(QString, expected);
    QuillboxOptions o;
    // arg is replaced in place, so the IniGiven check further down sees the expanded value.
    o.IniArg = arg.replace(u"{tmp}"_s, m_tmp->path());
    const QuillboxPaths r = ResolveQuillboxPaths(o, places());
    QCOMPARE(r.IniName, expected.replace(u"{tmp}"_s, m_tmp->path()));
    QCOMPARE(r.IniGiven, !arg.isEmpty());
}

// An installed program keeps its settings in the suite folder. On a USB drive, or without an
// application-data folder, they go to the program folder.
void TestQuillboxOptions::settingsFolder_data()
{
    QTest::addColumn<bool>("onUsb");
    QTest::addColumn<bool>("noAppPath");
    QTest::addColumn<QString>("expected");
    QTest::newRow("installed") << false << false << u"suite"_s;
    QTest::newRow("program on a USB drive keeps settings beside it") << true << false << u"prog"_s;
    QTest::newRow("no application-data folder") << false << true << u"prog"_s;
}

// The settings folder carries both files: Quillbox.ini and Quorvane.ini.
void TestQuillboxOptions::settingsFolder()
{
    QFETCH(bool, onUsb);
    QFETCH(bool, noAppPath);
    QFETCH(QString, expected);
    QuillboxPlaces p = places();
    p.ProgramOnUsb = onUsb;
    if (noAppPath)
        p.AppPath.clear();
    const QuillboxPaths r = ResolveQuillboxPaths(QuillboxOptions(), p);
    const QString folder = m_tmp->filePath(expected) + u'/';
    QCOMPARE(r.SettingsFolder, folder);
    QCOMPARE(r.IniName, folder + u"Quillbox.ini"_s);
    QCOMPARE(r.SuiteIni, folder + u"Quorvane.ini"_s);
}

// The chain is: the /taskdir: value if its folder exists, otherwise the engine's JobDir if that
// exists, otherwise Quorvane/ under the user's documents folder.
void TestQuillboxOptions::jobDir_data()
{
    // arg: /taskdir: value; engine: [Config] JobDir of Quorvane.ini ("-" = no file).
    QTest::addColumn<QString>("arg");
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("expected");
    QTest::newRow("given, absolute") << u"{tmp}/tasks"_s << u"{tmp}/enginetasks"_s << u"{tmp}/tasks/"_s;
    // A relative value resolves against CurrentDir: {tmp}/cwd/../tasks becomes {tmp}/tasks/.
    QTest::newRow("given, relative") << u"../tasks"_s << u"-"_s << u"{tmp}/tasks/"_s;
    QTest::newRow("given, missing: the engine's")
        << u"{tmp}/gone"_s << u"{tmp}/enginetasks"_s << u"{tmp}/enginetasks/"_s;
    // An engine value that already ends in a slash does not get a second one.
    QTest::newRow("not given: the engine's")
        << QString() << u"{tmp}/enginetasks/"_s << u"{tmp}/enginetasks/"_s;
    QTest::newRow("engine's missing: documents") << QString() << u"{tmp}/gone"_s << u"{tmp}/docs/Quorvane/"_s;
    QTest::newRow("no engine settings: documents") << QString() << u"-"_s << u"{tmp}/docs/Quorvane/"_s;
}

// Writes Quorvane.ini into SuiteFolder with JobDir and ProtDir. EngineLogDir is taken from ProtDir
// and is empty when there is no such file.
void TestQuillboxOptions::jobDir()
{
    QFETCH(QString, arg);
    QFETCH(QString, engine);
    QFETCH(QString, expected);
    const QuillboxPlaces p = places();
    if (engine != u"-"_s) {
        TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(p.SuiteFolder + u"Quorvane.ini"_s, true);
        ini.WriteString(u"Config"_s, u"JobDir"_s, engine.replace(u"{tmp}"_s, m_tmp->path()));
        ini.WriteString(u"Config"_s, u"ProtDir"_s, u"/var/log/q"_s);
        ini.Save();
    }
    QuillboxOptions o;
    o.JobDirArg = arg.replace(u"{tmp}"_s, m_tmp->path());
    const QuillboxPaths r = ResolveQuillboxPaths(o, p);
    QCOMPARE(r.JobDir, expected.replace(u"{tmp}"_s, m_tmp->path()));
    QCOMPARE(r.EngineLogDir, engine == u"-"_s ? QString() : u"/var/log/q"_s);
}

QTEST_GUILESS_MAIN(TestQuillboxOptions)
#include "tst_quillboxoptions.moc"
