/*
 * Runs the start-up helpers against a temporary home. The config folder comes from
 * XDG_CONFIG_HOME, and the system language from LANGUAGE, LC_ALL, LC_MESSAGES and LANG.
 * initTestCase sets the paths once, init wipes the config folder and resets the language before
 * every test, and cleanup switches the translation back to English. Tests cover how
 * InitProgramPaths picks the language and language file, the registry files, environment
 * expansion, and the folder and copy helpers used on first start.
 */
#include "foundation/environment.h"
#include "foundation/languagecodes.h"
#include "foundation/registrysettings.h"
#include "foundation/standardfolders.h"
#include "foundation/translate.h"
#include "foundation/unicodeinifile.h"
#include "foundation/writefilestreamerror.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Makes the parent folders, then writes. QVERIFY inside this void helper returns only from the
// helper, so the calling test goes on after a failed open.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Returns an empty array when the file cannot be opened, so a missing file compares unequal to any
// content.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// LANGUAGE gets the given list, empty by default. LC_ALL and LC_MESSAGES are blanked so that LANG
// alone decides, as the empty rows of systemLanguageCodes show empty values are skipped.
void setSystemLanguage(const QByteArray &lang, const QByteArray &language = QByteArray())
{
    qputenv("LANGUAGE", language);
    qputenv("LC_ALL", "");
    qputenv("LC_MESSAGES", "");
    qputenv("LANG", lang);
}

} // namespace

// Start-up as the programs run it, with the user's settings in a temporary folder.
class TestEnvironment : public QObject {
    Q_OBJECT
private:
    // The fake home for the whole run; QTemporaryDir removes it when the test object is destroyed.
    QTemporaryDir m_home;
    QString m_config; // $XDG_CONFIG_HOME

private Q_SLOTS:
    // Runs once before any test, so the helpers see these variables from the first test on.
    void initTestCase()
    {
        m_config = m_home.filePath(QStringLiteral("config"));
        qputenv("XDG_CONFIG_HOME", m_config.toUtf8());
        qputenv("QV_LOCALE_DIR", QByteArray(QV_BIN_DIR "/../share/locale"));
    }
    // Each test starts with an empty config folder and the C locale, so files written by one test
    // cannot steer the next.
    void init()
    {
        QDir(m_config).removeRecursively();
        QDir().mkpath(m_config);
        setSystemLanguage("C.UTF-8");
    }
    // cleanup runs after every test, failed or not, so a German test cannot leave its language
    // behind.
    void cleanup() { qv::SetTranslationLanguage(QStringLiteral("en")); }

    // Rows pass options, an optional suite language file and LANG, then expect a language code and
    // a language file path. A /lang or -la option beats the file's LangID, which beats the system
    // language, and unlisted system languages give en. The option value is cut to two characters,
    // and a three-letter LangID such as deu gives de.
    void selectsLanguageAndLanguageFile_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("cfg"); // content of ~/.config/Quorvane6/Quorvane.cfg
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("languageFile"); // <cfg> = ~/.config, <prog> = program folder, <cwd>
        // The default place of the language file: the suite folder under the config folder.
        const QString suiteCfg = QStringLiteral("<cfg>/Quorvane6/Quorvane.cfg");
        const QByteArray none;
        QTest::newRow("nothing: system C gives en")
            << QStringList() << none << QByteArray("C.UTF-8") << QStringLiteral("en") << suiteCfg;
        QTest::newRow("lang option") << QStringList{QStringLiteral("/lang:de")} << none
                                     << QByteArray("fr_FR.UTF-8") << QStringLiteral("de") << suiteCfg;
        QTest::newRow("only two characters count") << QStringList{QStringLiteral("/lang:german")} << none
                                                   << QByteArray("C") << QStringLiteral("ge") << suiteCfg;
        QTest::newRow("upper-case option") << QStringList{QStringLiteral("/LANG:fr")} << none
                                           << QByteArray("C") << QStringLiteral("fr") << suiteCfg;
        QTest::newRow("dash and abbreviation") << QStringList{QStringLiteral("-la:it")} << none
                                               << QByteArray("C") << QStringLiteral("it") << suiteCfg;
        QTest::newRow("other arguments ignored")
            << QStringList{QStringLiteral("task.buj"), QStringLiteral("/force"), QStringLiteral("/lang:es")}
            << none << QByteArray("C") << QStringLiteral("es") << suiteCfg;
        QTest::newRow("language file") << QStringList() << QByteArray("[Language]\r\nLangID=deu\r\n")
                                       << QByteArray("fr_FR.UTF-8") << QStringLiteral("de") << suiteCfg;
        QTest::newRow("option beats language file")
            << QStringList{QStringLiteral("/lang:nl")} << QByteArray("[Language]\nLangID=de\n")
            << QByteArray("C") << QStringLiteral("nl") << suiteCfg;
        QTest::newRow("system language")
            << QStringList() << none << QByteArray("fr_FR.UTF-8") << QStringLiteral("fr") << suiteCfg;
        QTest::newRow("unlisted system language")
            << QStringList() << none << QByteArray("he_IL.UTF-8") << QStringLiteral("en") << suiteCfg;
        // The portable switch, whether /portable, /p or a bare dash, moves the language file into
        // the program folder.
        QTest::newRow("portable alone") << QStringList{QStringLiteral("/portable")} << none << QByteArray("C")
                                        << QStringLiteral("en") << QStringLiteral("<prog>Quorvane.cfg");
        QTest::newRow("p is portable") << QStringList{QStringLiteral("/p")} << none << QByteArray("C")
                                       << QStringLiteral("en") << QStringLiteral("<prog>Quorvane.cfg");
        QTest::newRow("bare dash is portable")
            << QStringList{QStringLiteral("-")} << none << QByteArray("C") << QStringLiteral("en")
            << QStringLiteral("<prog>Quorvane.cfg");
        // An /ini option moves the language file to the ini's folder. Its base name is kept only
        // in portable mode, so my.ini becomes my.cfg there; otherwise the name passed to
        // InitProgramPaths is used.
        QTest::newRow("portable with absolute ini")
            << QStringList{QStringLiteral("/portable"), QStringLiteral("/ini:/srv/cfg/my.ini")} << none
            << QByteArray("C") << QStringLiteral("en") << QStringLiteral("/srv/cfg/my.cfg");
        QTest::newRow("ini names a folder")
            << QStringList{QStringLiteral("/ini:/srv/cfg/")} << none << QByteArray("C")
            << QStringLiteral("en") << QStringLiteral("/srv/cfg/Quorvane.cfg");
        QTest::newRow("absolute ini keeps the cfg name")
            << QStringList{QStringLiteral("/ini:/srv/cfg/my.ini")} << none << QByteArray("C")
            << QStringLiteral("en") << QStringLiteral("/srv/cfg/Quorvane.cfg");
        // A :label: form counts as absolute and is kept unresolved.
        QTest::newRow("volume name form is absolute")
            << QStringList{QStringLiteral("/ini::Stick:/cfg/my.ini")} << none << QByteArray("C")
            << QStringLiteral("en") << QStringLiteral(":Stick:/cfg/Quorvane.cfg");
        QTest::newRow("ini with environment variable")
            << QStringList{QStringLiteral("/ini:%QVTEST_CFG%/my.ini")} << none << QByteArray("C")
            << QStringLiteral("en") << QStringLiteral("/opt/qvtest/Quorvane.cfg");
        // A bare file name leaves the suite folder in place. A relative folder is taken from the
        // current directory, or from the program folder in portable mode.
        QTest::newRow("ini name only") << QStringList{QStringLiteral("/ini:my.ini")} << none
                                       << QByteArray("C") << QStringLiteral("en") << suiteCfg;
        QTest::newRow("ini relative folder")
            << QStringList{QStringLiteral("/ini:sub/my.ini")} << none << QByteArray("C")
            << QStringLiteral("en") << QStringLiteral("<cwd>/sub/Quorvane.cfg");
        QTest::newRow("portable ini name only")
            << QStringList{QStringLiteral("/portable"), QStringLiteral("/ini:my.ini")} << none
            << QByteArray("C") << QStringLiteral("en") << QStringLiteral("<prog>my.cfg");
        QTest::newRow("portable ini relative folder")
            << QStringList{QStringLiteral("/ini:sub/my.ini"), QStringLiteral("/portable")} << none
            << QByteArray("C") << QStringLiteral("en") << QStringLiteral("<prog>sub/my.cfg");
        // The file written below port/ sets sv, so the language comes from the language file found
        // at the new place.
        QTest::newRow("language file beside the ini")
            << QStringList{QStringLiteral("/ini:%QVTEST_HOME%/port/")} << none << QByteArray("C")
            << QStringLiteral("sv") << QStringLiteral("<home>/port/Quorvane.cfg");
    }
    void selectsLanguageAndLanguageFile()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, cfg);
        QFETCH(QByteArray, lang);
        QFETCH(QString, code);
        QFETCH(QString, languageFile);
        setSystemLanguage(lang);
        qputenv("QVTEST_CFG", "/opt/qvtest");
        qputenv("QVTEST_HOME", m_home.path().toUtf8());
        // Written for every row but read only by the row whose /ini points at port/.
        writeFile(m_home.filePath(QStringLiteral("port/Quorvane.cfg")),
                  QByteArray("[Language]\nLangID=sv\n"));
        // An empty cfg column means no suite language file.
        if (!cfg.isEmpty())
            writeFile(m_config + QStringLiteral("/Quorvane6/Quorvane.cfg"), cfg);

        // The suite folder is derived through the registry lookup, as at start-up; init leaves no
        // registry file, so the default folder results.
        qv::InitProgramPaths(qv::GetSuiteSettingsFolder(QStringLiteral("Quorvane6/")),
                             QStringLiteral("Quorvane.cfg"), args);
        QString expectedFile = languageFile;
        // Placeholders in the expected path are replaced by the real folders of this run.
        expectedFile.replace(QLatin1String("<cfg>"), m_config)
            .replace(QLatin1String("<prog>"), qv::ProgramFolder())
            .replace(QLatin1String("<home>"), m_home.path())
            .replace(QLatin1String("<cwd>"), QDir::currentPath());
        QCOMPARE(qv::LanguageFile(), expectedFile);
        QCOMPARE(qv::LanguageCode(), code);
        QCOMPARE(qv::TranslationLanguage(), code);
        // A relative suite folder is kept as the relative settings path; an absolute one leaves it
        // empty, as absoluteSettingsFolder checks.
        QCOMPARE(qv::RelativeSettingsPath(), QStringLiteral("Quorvane6/"));
    }

    // With /lang:de, both the _ lookup and the message of an exception class come out in German.
    void langOptionGivesGermanTexts()
    {
        qv::InitProgramPaths(QStringLiteral("Quorvane6/"), QStringLiteral("Quorvane.cfg"),
                             {QStringLiteral("/lang:de")});
        QCOMPARE(_("Help is not available on this system!"),
                 QStringLiteral("Die Hilfe ist auf diesem System nicht verfügbar!"));
        QCOMPARE(EWriteFileStreamError(QStringLiteral("/x/a.ini")).Message(),
                 QStringLiteral("Fehler beim Schreiben in \"/x/a.ini\""));
    }

    // After the language is set, InstallQtTranslations makes Qt's own strings, such as the
    // platform theme's Cancel, come out in German.
    void qtTextsFollowTheLanguage()
    {
        qv::InitProgramPaths(QStringLiteral("Quorvane6/"), QStringLiteral("Quorvane.cfg"),
                             {QStringLiteral("/lang:de")});
        qv::InstallQtTranslations();
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    }

    // Rows write the user registry file. An IniPath value under the right key replaces the default
    // folder, while a missing file, an empty value or another key keeps the default. The value may
    // be stored as UTF-8 or Windows-1252, and both read as the same text.
    void settingsFolderFromUserRegistry_data()
    {
        QTest::addColumn<QByteArray>("registry");
        QTest::addColumn<QString>("folder");
        QTest::newRow("no file") << QByteArray() << QStringLiteral("Quorvane6/");
        QTest::newRow("value") << QByteArray("[HKEY_CURRENT_USER\\Software\\Quorvane6]\nIniPath=/data/qv/\n")
                               << QStringLiteral("/data/qv/");
        QTest::newRow("empty value") << QByteArray("[HKEY_CURRENT_USER\\Software\\Quorvane6]\nIniPath=\n")
                                     << QStringLiteral("Quorvane6/");
        QTest::newRow("other key") << QByteArray("[HKEY_CURRENT_USER\\Software\\Other]\nIniPath=/x/\n")
                                   << QStringLiteral("Quorvane6/");
        QTest::newRow("hand-written utf-8")
            << QByteArray("[HKEY_CURRENT_USER\\Software\\Quorvane6]\nIniPath=/home/j\xC3\xBCrgen/\n")
            << QStringLiteral("/home/jürgen/");
        QTest::newRow("windows-1252")
            << QByteArray("[HKEY_CURRENT_USER\\Software\\Quorvane6]\nIniPath=/home/j\xFCrgen/\n")
            << QStringLiteral("/home/jürgen/");
    }
    void settingsFolderFromUserRegistry()
    {
        QFETCH(QByteArray, registry);
        QFETCH(QString, folder);
        if (!registry.isEmpty())
            writeFile(m_config + QStringLiteral("/quorvane-registry.ini"), registry);
        // The user registry file lives directly in the config folder.
        QCOMPARE(qv::UserRegistryFile(), m_config + QStringLiteral("/quorvane-registry.ini"));
        QCOMPARE(qv::GetSuiteSettingsFolder(QStringLiteral("Quorvane6/")), folder);
    }

    // An absolute IniPath leaves the relative settings path empty. With no file name given, the
    // language file takes the program's name plus .cfg.
    void absoluteSettingsFolder()
    {
        writeFile(m_config + QStringLiteral("/quorvane-registry.ini"),
                  QByteArray("[HKEY_CURRENT_USER\\Software\\Quorvane6]\nIniPath=") + m_home.path().toUtf8() +
                      "/abs/\n");
        qv::InitProgramPaths(qv::GetSuiteSettingsFolder(QStringLiteral("Quorvane6/")), QString(), {});
        QCOMPARE(qv::LanguageFile(), m_home.path() + QStringLiteral("/abs/tst_environment.cfg"));
        QVERIFY(qv::RelativeSettingsPath().isEmpty());
    }

    // The default machine registry file is under /etc. The test points it at a temporary file and
    // passes an empty string afterwards. Key and value names match regardless of case, and a
    // missing value returns the given default.
    void machineRegistry()
    {
        const QString file = m_home.filePath(QStringLiteral("etc/quorvane-registry.ini"));
        writeFile(file, QByteArray("[HKEY_LOCAL_MACHINE\\Software\\Quorvane6]\nProgram=/usr/bin/quorvane\n"));
        QCOMPARE(qv::MachineRegistryFile(), QStringLiteral("/etc/quorvane-registry.ini"));
        qv::SetMachineRegistryFile(file);
        QCOMPARE(qv::ReadMachineRegistryString(QStringLiteral("software\\quorvane6"),
                                               QStringLiteral("program"), QString()),
                 QStringLiteral("/usr/bin/quorvane"));
        QCOMPARE(qv::ReadMachineRegistryString(QStringLiteral("Software\\Quorvane6"),
                                               QStringLiteral("IniPath"), QStringLiteral("d")),
                 QStringLiteral("d"));
        qv::SetMachineRegistryFile(QString());
    }

    // Rows set the four locale variables and expect a two-letter code. The first entry of LANGUAGE
    // wins, then LC_ALL, LC_MESSAGES and LANG. Some codes are mapped, such as nb to no, sr to hr
    // and ckb to ku; unlisted languages, POSIX and nothing set give en.
    void systemLanguageCodes_data()
    {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QByteArray>("lcAll");
        QTest::addColumn<QByteArray>("lcMessages");
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<QString>("code");
        QTest::newRow("LANG") << QByteArray() << QByteArray() << QByteArray() << QByteArray("de_AT.UTF-8")
                              << QStringLiteral("de");
        QTest::newRow("LANGUAGE list first") << QByteArray("pt_BR:en") << QByteArray() << QByteArray()
                                             << QByteArray("de_DE.UTF-8") << QStringLiteral("pt");
        QTest::newRow("LC_ALL beats LC_MESSAGES")
            << QByteArray() << QByteArray("ja_JP.UTF-8") << QByteArray("ko_KR.UTF-8") << QByteArray("de_DE")
            << QStringLiteral("ja");
        QTest::newRow("LC_MESSAGES beats LANG") << QByteArray() << QByteArray() << QByteArray("ko_KR.UTF-8")
                                                << QByteArray("de_DE") << QStringLiteral("ko");
        QTest::newRow("Hebrew is not listed") << QByteArray() << QByteArray() << QByteArray()
                                              << QByteArray("he_IL.UTF-8") << QStringLiteral("en");
        QTest::newRow("Norwegian Bokmal") << QByteArray() << QByteArray() << QByteArray()
                                          << QByteArray("nb_NO.UTF-8") << QStringLiteral("no");
        QTest::newRow("Serbian shares Croatian") << QByteArray() << QByteArray() << QByteArray()
                                                 << QByteArray("sr_RS@latin") << QStringLiteral("hr");
        QTest::newRow("Kurdish") << QByteArray() << QByteArray() << QByteArray() << QByteArray("ckb_IQ.UTF-8")
                                 << QStringLiteral("ku");
        QTest::newRow("Filipino is not listed") << QByteArray() << QByteArray() << QByteArray()
                                                << QByteArray("fil_PH.UTF-8") << QStringLiteral("en");
        QTest::newRow("POSIX") << QByteArray() << QByteArray() << QByteArray() << QByteArray("POSIX")
                               << QStringLiteral("en");
        QTest::newRow("nothing set") << QByteArray() << QByteArray() << QByteArray() << QByteArray()
                                     << QStringLiteral("en");
    }
    void systemLanguageCodes()
    {
        QFETCH(QByteArray, language);
        QFETCH(QByteArray, lcAll);
        QFETCH(QByteArray, lcMessages);
        QFETCH(QByteArray, lang);
        QFETCH(QString, code);
        qputenv("LANGUAGE", language);
        qputenv("LC_ALL", lcAll);
        qputenv("LC_MESSAGES", lcMessages);
        qputenv("LANG", lang);
        QCOMPARE(qv::SystemLanguageCode(), code);
    }

    // Names between percent signs match regardless of case, and unset names become empty. A lone
    // percent stays, and expanded values are not scanned again.
    void expandsEnvironmentVariables_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one") << QStringLiteral("%QVTEST_A%/x") << QStringLiteral("alpha/x");
        QTest::newRow("two") << QStringLiteral("%QVTEST_A%-%QVTEST_B%") << QStringLiteral("alpha-beta");
        QTest::newRow("other case") << QStringLiteral("%qvtest_a%") << QStringLiteral("alpha");
        QTest::newRow("unset") << QStringLiteral("a%QVTEST_UNSET%b") << QStringLiteral("ab");
        QTest::newRow("single percent") << QStringLiteral("50% off") << QStringLiteral("50% off");
        QTest::newRow("value not expanded again")
            << QStringLiteral("%QVTEST_P%") << QStringLiteral("%QVTEST_A%");
        QTest::newRow("no variables") << QStringLiteral("/home/u") << QStringLiteral("/home/u");
    }
    void expandsEnvironmentVariables()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        qputenv("QVTEST_A", "alpha");
        qputenv("QVTEST_B", "beta");
        qputenv("QVTEST_P", "%QVTEST_A%");
        qunsetenv("QVTEST_UNSET");
        QCOMPARE(qv::ExpandEnvironmentVariables(text), expected);
    }

    // A :label: path counts as absolute, a tilde path does not, and an empty path is not absolute.
    void absolutePaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("absolute");
        QTest::newRow("root") << QStringLiteral("/home/u") << true;
        QTest::newRow("volume name") << QStringLiteral(":Stick:/backup") << true;
        QTest::newRow("relative") << QStringLiteral("Quorvane6/") << false;
        QTest::newRow("home tilde") << QStringLiteral("~/x") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void absolutePaths()
    {
        QFETCH(QString, path);
        QFETCH(bool, absolute);
        QCOMPARE(qv::IsAbsolutePath(path), absolute);
    }

    // The documents folder is read from user-dirs.dirs in the config folder. AppPath is the suite
    // folder under the config folder, and ProgPath is the parent of the program folder, each with
    // a trailing slash.
    void defaultFolders()
    {
        const QString docs = m_home.filePath(QStringLiteral("Dokumente"));
        QDir().mkpath(docs);
        writeFile(m_config + QStringLiteral("/user-dirs.dirs"),
                  QByteArray("XDG_DOCUMENTS_DIR=\"") + docs.toUtf8() + "\"\n");
        const auto folders = qv::GetDefaultFolders();
        QCOMPARE(folders.AppPath, m_config + QStringLiteral("/Quorvane6/"));
        QCOMPARE(folders.UserPath, docs + QLatin1Char('/'));
        QCOMPARE(folders.ProgPath,
                 QDir::cleanPath(qv::ProgramFolder() + QStringLiteral("..")) + QLatin1Char('/'));
        QVERIFY(!QFileInfo::exists(folders.AppPath)); // not created here
    }

    // With create set to true, the folder is made below the config folder; with false, only the
    // path is returned.
    void appDataSubfolder()
    {
        const QString sub = qv::GetAppDataSubfolder(QStringLiteral("Quorvane6/logs"), true);
        QCOMPARE(sub, m_config + QStringLiteral("/Quorvane6/logs"));
        QVERIFY(QFileInfo(sub).isDir());
        QCOMPARE(qv::GetAppDataSubfolder(QStringLiteral("later"), false),
                 m_config + QStringLiteral("/later"));
        QVERIFY(!QFileInfo::exists(m_config + QStringLiteral("/later")));
        // A file in the way: the program folder serves instead.
        writeFile(m_config + QStringLiteral("/blocked"), "x");
        QCOMPARE(qv::GetAppDataSubfolder(QStringLiteral("blocked/sub"), true), qv::ProgramFolder());
    }

    // The suite copy is the file of the same name in the suite folder under the config folder.
    void copiesFromSuiteFolder()
    {
        const QString suite = m_config + QStringLiteral("/Quorvane6/");
        writeFile(suite + QStringLiteral("Quillbox.ini"), "suite");
        // The very file itself.
        QVERIFY(qv::CopyFromSuiteFolder(suite + QStringLiteral("Quillbox.ini")));
        QCOMPARE(readFile(suite + QStringLiteral("Quillbox.ini")), QByteArray("suite"));
        // Absent here, present there: copied.
        const QString portable = m_home.filePath(QStringLiteral("portable/Quillbox.ini"));
        QDir().mkpath(QFileInfo(portable).path());
        QVERIFY(qv::CopyFromSuiteFolder(portable));
        QCOMPARE(readFile(portable), QByteArray("suite"));
        // Present here: left alone.
        writeFile(portable, "own");
        QVERIFY(!qv::CopyFromSuiteFolder(portable));
        QCOMPARE(readFile(portable), QByteArray("own"));
        // Absent in both places.
        QVERIFY(!qv::CopyFromSuiteFolder(m_home.filePath(QStringLiteral("portable/Other.ini"))));
        QVERIFY(!QFileInfo::exists(m_home.filePath(QStringLiteral("portable/Other.ini"))));
        // A copy that fails still counts as taken over; the program starts with defaults.
        QVERIFY(qv::CopyFromSuiteFolder(m_home.filePath(QStringLiteral("no/such/Quillbox.ini"))));
    }

    // The previous version's file is copied only while the target is missing. The second call,
    // with a trailing slash on the base folder, must not overwrite the existing target.
    void copiesFromPreviousVersion()
    {
        writeFile(m_config + QStringLiteral("/Quorvane5/Dirsentry.ini"), "old");
        const QString target = m_config + QStringLiteral("/Quorvane6/Dirsentry.ini");
        QDir().mkpath(QFileInfo(target).path());
        qv::CopyFromPreviousVersion(m_config, target);
        QCOMPARE(readFile(target), QByteArray("old"));
        writeFile(target, "new");
        qv::CopyFromPreviousVersion(m_config + QLatin1Char('/'), target);
        QCOMPARE(readFile(target), QByteArray("new"));
    }

    // ProgramName is the executable's base name, and ProgramFolder ends in a slash, here the tests
    // folder of the build.
    void programName()
    {
        QCOMPARE(qv::ProgramName(), QStringLiteral("tst_environment"));
        QVERIFY(qv::ProgramFolder().endsWith(QStringLiteral("/tests/")));
    }
};

QTEST_GUILESS_MAIN(TestEnvironment)
#include "tst_environment.moc"
