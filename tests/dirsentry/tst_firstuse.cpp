// Dirsentry's first start on a fresh account (a temporary HOME without any folder below it):
// the start-on-logon entry, the dark style, settings taken over from older places, the date
// formats of the locale, and the real program starting on taken-over settings.
// With QV_SCREENSHOT_DIR set, the dark window is saved as dirsentry-dark.png; its example
// folders lie below QV_SCREENSHOT_ROOT when set (see tst_mainform.cpp for how to run it so
// that the picture shows /home/alex).
#include "common/testutil.h"
#include "dirsentry/dirsentryapp.h"
#include "dirsentry/mainform.h"
#include "dirsentry/startonlogon.h"
#include "fakecopier.h"
#include "fakes.h"
#include "foundation/environment.h"
#include "foundation/localeformats.h"
#include "foundation/system/desktopentry.h"
#include "foundation/system/windowstyle.h"
#include "foundation/unicodeinifile.h"
#include "taskfile.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QListWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>

using Keys = QMap<QString, QString>;

namespace {

// Creates the missing parent folders first, so a path deep inside the fresh temporary home can be
// written. An existing file is cut to the new data. A failed open records a test failure, but
// QVERIFY only returns from this helper, so the caller keeps running.
void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Returns an empty array for a missing or unreadable file, so a check against an empty expected
// value treats "absent" and "empty" alike.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An icon name counts when a hicolor folder of the desktop's data folders holds it.
bool themeHasIcon(const QString &name)
{
    // Looks for the scalable SVG first and then the 48x48 PNG; a hit in either place is enough.
    for (const QString &sub : {QStringLiteral("scalable/apps/%1.svg"), QStringLiteral("48x48/apps/%1.png")}) {
        if (!QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                    QStringLiteral("icons/hicolor/") + sub.arg(name))
                 .isEmpty())
            return true;
    }
    return false;
}

} // namespace

// Each test runs in a fresh temporary home that init() sets up and cleanup() deletes, so no test
// sees files that another test wrote.
class TestFirstUse : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Q_INIT_RESOURCE(dirsentry); }
    void init();
    void cleanup();
    void startOnLogonCreatesAutostartFolder();
    void darkStyle_data();
    void darkStyle();
    void settingsTakeOver_data();
    void settingsTakeOver();
    void localeFormats_data();
    void localeFormats();
    void programStartsOnTakenOverSettings();

private:
    std::unique_ptr<DirsentryApp> makeApp(const DirsentryStartup &startup);
    void fillForScreenshot(DirsentryApp *app);
    // Closes any box the code under test opens, so a failure cannot hang the test.
    void watchForBoxes();

    // Owns the temporary home; resetting it in cleanup() deletes the folder and everything the
    // tests wrote into it.
    std::unique_ptr<QTemporaryDir> m_tmp;
    QString m_home;
    QString m_config;
    // Not owned: makeApp's watcher factory appends each fake change source here in creation order,
    // so index 0 is the first watcher the monitor asked for.
    QList<FakeChangeSource *> m_sources;
    // Titles of the modal boxes that watchForBoxes() closed; a test that expects no box checks
    // that this list is empty.
    QStringList m_boxes;
};

void TestFirstUse::init()
{
    m_tmp = std::make_unique<QTemporaryDir>();
    m_home = m_tmp->filePath(QStringLiteral("home"));
    m_config = m_home + QStringLiteral("/.config");
    QVERIFY(QDir().mkpath(m_home));
    // The environment is changed before the program paths are derived, so the settings and
    // autostart folders fall below the temporary home; darkStyle checks this through
    // LanguageFile().
    qputenv("HOME", m_home.toUtf8());
    qputenv("XDG_CONFIG_HOME", m_config.toUtf8());
    qputenv("XDG_DATA_HOME", (m_home + QStringLiteral("/.local/share")).toUtf8());
    qv::InitProgramPaths(qv::GetSuiteSettingsFolder(QStringLiteral("Quorvane6/")),
                         QStringLiteral("Quorvane.cfg"), {});
    // Entries left over from the previous test would point into objects that no longer exist, and
    // they would break exact counts such as the two sources in fillForScreenshot.
    m_sources.clear();
    m_boxes.clear();
}

void TestFirstUse::cleanup()
{
    // Undoes the locale set by a localeFormats row and derives the formats again, so later tests
    // run on the system's formats.
    QLocale::setDefault(QLocale::system());
    qv::SetLocaleFormats(QLocale());
    m_tmp.reset();
}

void TestFirstUse::watchForBoxes()
{
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] {
        // The timer fires every 50 ms but acts only while a modal widget is active; it records the
        // title before closing the box, so the failure message can say what appeared.
        if (QWidget *box = QApplication::activeModalWidget()) {
            m_boxes.append(box->windowTitle());
            box->close();
        }
    });
    timer->start(50);
}

std::unique_ptr<DirsentryApp> TestFirstUse::makeApp(const DirsentryStartup &startup)
{
    // Fakes stand in for watching, copying and probing, so the app touches no real folders. The
    // factory runs once for each watcher the monitor creates.
    DirsentryMonitor::Services services;
    services.watchers = [this] {
        auto s = std::make_unique<FakeChangeSource>();
        m_sources.append(s.get());
        return std::unique_ptr<ChangeSource>(std::move(s));
    };
    services.copier = std::make_shared<FakeCopier>();
    services.probe = std::make_shared<FakeProbe>();
    return std::make_unique<DirsentryApp>(startup, services, true);
}

void TestFirstUse::startOnLogonCreatesAutostartFolder()
{
    // The autostart folder must not exist yet, so that the test proves triggering the item creates
    // it.
    const QString autostart = m_config + QStringLiteral("/autostart");
    QVERIFY(!QFileInfo::exists(autostart));
    const DirsentryStartup startup = DirsentryStartup::ForProcess({});
    auto app = makeApp(startup);
    QAction *item = app->Window()->findChild<QAction *>(QStringLiteral("pmiStartup"));
    QVERIFY(item);
    QVERIFY(!item->isChecked());
    // Boxes are watched before triggering, so a message box opened on a failed write is closed and
    // reported instead of blocking trigger().
    watchForBoxes();
    item->trigger();
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(QLatin1Char('\n'))));
    QVERIFY(item->isChecked());

    const QString file = autostart + QStringLiteral("/Dirsentry.desktop");
    // EntryFile() must resolve below the XDG_CONFIG_HOME that init() set.
    QCOMPARE(StartOnLogon::EntryFile(), file);
    qv::DesktopEntry entry;
    QCOMPARE(entry.load(file), 0);
    // The entry starts the running executable with /hide and /force.
    QCOMPARE(qv::DesktopEntry::execWords(entry.value(QStringLiteral("Exec"))),
             (QStringList{QCoreApplication::applicationFilePath(), QStringLiteral("/hide"),
                          QStringLiteral("/force")}));
    QCOMPARE(entry.value(QStringLiteral("Comment")), startup.progVersName);
    const QString icon = entry.value(QStringLiteral("Icon"));
    // An absolute icon path must name an existing file; a bare name must be found in a hicolor
    // folder.
    QVERIFY2(icon.startsWith(QLatin1Char('/')) ? QFileInfo(icon).isFile() : themeHasIcon(icon),
             qPrintable(icon));

    // Validation runs only when the tool is on the PATH and is otherwise skipped without notice.
    // Output that contains "error" fails the test even when the exit code is 0.
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (!validator.isEmpty()) {
        QProcess p;
        p.start(validator, {file});
        QVERIFY(p.waitForFinished(10000));
        const QByteArray output = p.readAllStandardOutput() + p.readAllStandardError();
        QVERIFY2(p.exitCode() == 0 && !output.contains("error"), output.constData());
    }

    // Unchecking removes the entry again.
    item->trigger();
    QVERIFY(!item->isChecked());
    QVERIFY(!QFileInfo::exists(file));
    QVERIFY(m_boxes.isEmpty());
}

void TestFirstUse::darkStyle_data()
{
    // Columns: whether /dark is passed, the text written to the language config before start (an
    // empty value writes nothing), and whether the dark style is expected.
    QTest::addColumn<bool>("option");
    QTest::addColumn<QByteArray>("cfg");
    QTest::addColumn<bool>("dark");
    QTest::newRow("normal") << false << QByteArray() << false;
    QTest::newRow("/dark") << true << QByteArray() << true;
    // DarkMode sits after another section here, so it must be read from [Config] and not from the
    // first section.
    QTest::newRow("DarkMode=1") << false << QByteArray("[Language]\nLangID=en\n[Config]\nDarkMode=1\n")
                                << true;
    QTest::newRow("DarkMode=0") << false << QByteArray("[Config]\nDarkMode=0\n") << false;
}

void TestFirstUse::darkStyle()
{
    QFETCH(bool, option);
    QFETCH(QByteArray, cfg);
    QFETCH(bool, dark);
    qv::SetDarkMode(false); // what an earlier row switched on
    // Captured only after dark mode is switched off, so the light rows compare against the normal
    // palette.
    const QColor normalWindow = QApplication::palette().color(QPalette::Window);
    if (!cfg.isEmpty())
        writeFile(qv::LanguageFile(), cfg);
    // Confirms that the file written above is the one the program reads, inside the temporary
    // home.
    QCOMPARE(qv::LanguageFile(), m_config + QStringLiteral("/Quorvane6/Quorvane.cfg"));
    const DirsentryStartup startup =
        DirsentryStartup::ForProcess(option ? QStringList{QStringLiteral("/dark")} : QStringList());
    // The decision is checked before the app exists; the applied style and palette are checked
    // after makeApp.
    QCOMPARE(DirsentryApp::UsesDarkStyle(startup), dark);
    auto app = makeApp(startup);
    TMainForm *window = app->Window();
    QCOMPARE(qv::ActiveStyleName().compare(qv::DarkStyleDefaultName(), Qt::CaseInsensitive) == 0, dark);
    const QColor shown = window->palette().color(QPalette::Window);
    if (dark) {
        QCOMPARE(shown, qv::DarkPalette().color(QPalette::Window));
        QCOMPARE(window->palette().color(QPalette::WindowText),
                 qv::DarkPalette().color(QPalette::WindowText));
        QCOMPARE(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
        fillForScreenshot(app.get());
        const QString dir = qEnvironmentVariable("QV_SCREENSHOT_DIR");
        // Only the /dark row saves a picture, so a single file results even though the DarkMode=1
        // row is dark too.
        if (!dir.isEmpty() && option)
            QVERIFY(window->grab().save(dir + QStringLiteral("/dirsentry-dark.png")));
        // Hidden so the shown window does not carry over into the next row.
        window->hide();
    } else {
        QCOMPARE(shown, normalWindow);
    }
}

// The window as a user sees it in the morning: three folders, files waiting, two lines logged.
void TestFirstUse::fillForScreenshot(DirsentryApp *app)
{
    DirsentryMonitor *monitor = app->Monitor();
    TMainForm *window = app->Window();
    QString root = qEnvironmentVariable("QV_SCREENSHOT_ROOT");
    // Without QV_SCREENSHOT_ROOT, the example folders go into the temporary folder and are deleted
    // in cleanup().
    if (root.isEmpty())
        root = m_tmp->path();
    const QString alex = QDir::cleanPath(root + QStringLiteral("/home/alex"));
    const QStringList dirs{QStringLiteral("Documents"), QStringLiteral("Projects/website"),
                           QStringLiteral("Pictures")};
    const QStringList tasks{QStringLiteral("Documents"), QStringLiteral("Website"),
                            QStringLiteral("Pictures")};
    for (int i = 0; i < dirs.size(); ++i) {
        const QString dir = alex + QLatin1Char('/') + dirs.at(i);
        QDir().mkpath(dir);
        const QString task =
            alex + QStringLiteral("/Documents/Quorvane/") + tasks.at(i) + QStringLiteral(".buj");
        QDir().mkpath(QFileInfo(task).absolutePath());
        Keys global;
        // Only the first task gets the compression keys.
        if (i == 0)
            global = {{QStringLiteral("Compress"), QStringLiteral("1")},
                      {QStringLiteral("CompressAsZip"), QStringLiteral("1")}};
        WriteTaskFile(task, {QStringLiteral("/media/alex/Backup/Dirsentry"), {dir}, global, {}});
        auto e = std::make_unique<TMonTask>(task, dir);
        e->RetainBak = 2;
        // Disabling the third entry explains why starting the monitor yields two change sources
        // below.
        if (i == 2)
            e->MonStatus = mtDisabled;
        monitor->Entries().push_back(std::move(e));
    }
    // The entries were pushed into the monitor directly, so the list must be refreshed to show all
    // three.
    window->RefreshList();
    window->resize(760, 680);
    window->show();
    // Waits until the window is exposed, so a grab shows painted content.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto *list = window->findChild<QListWidget *>(QStringLiteral("lbDirs"));
    QCOMPARE(list->count(), 3);
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("bbStart")), Qt::LeftButton);
    QVERIFY(monitor->Monitoring());
    QCOMPARE(m_sources.size(), 2);
    // Three modified files arrive in the first watcher and one added file in the second; Tick()
    // then processes them.
    for (const char *name : {"report.odt", "notes.txt", "budget.xlsx"})
        m_sources.at(0)->fire(ChangeSource::Modified, QString::fromLatin1(name));
    m_sources.at(1)->fire(ChangeSource::Added, QStringLiteral("index.html"));
    monitor->Tick();
    monitor->AddLog(QStringLiteral("2026-12-12 09:14:03 - 01: %1/letter.odt => %2 (+2)")
                        .arg(monitor->Entry(1)->Dir, monitor->Entry(1)->DestDir));
    monitor->AddLog(QStringLiteral("2026-12-12 09:14:03 - 02: %1/style.css => %2 (+1)")
                        .arg(monitor->Entry(2)->Dir, monitor->Entry(2)->DestDir));
    list->setCurrentRow(0);
    for (int t = 0; t < 420; ++t)
        monitor->Tick();
    // The short wait lets queued events such as repaints run before the caller grabs the window.
    QTest::qWait(50);
}

void TestFirstUse::settingsTakeOver_data()
{
    QTest::addColumn<bool>("otherFolder");    // the user's registry file names another settings folder
    QTest::addColumn<QByteArray>("suite");    // Dirsentry.ini in ~/.config/Quorvane6/
    QTest::addColumn<QByteArray>("previous"); // Dirsentry.ini in ~/.config/Quorvane5/
    QTest::addColumn<QByteArray>("existing"); // Dirsentry.ini already in the settings folder
    QTest::addColumn<QByteArray>("expected");
    // Row order: otherFolder, suite, previous, existing, expected. When both older files exist,
    // the suite folder's file wins.
    QTest::newRow("from the suite folder")
        << true << QByteArray("suite") << QByteArray("old") << QByteArray() << QByteArray("suite");
    // With no suite file, the previous version's file is taken over.
    QTest::newRow("from the previous version")
        << true << QByteArray() << QByteArray("old") << QByteArray() << QByteArray("old");
    // A file already in the settings folder is never replaced.
    QTest::newRow("own file stays") << true << QByteArray("suite") << QByteArray("old") << QByteArray("own")
                                    << QByteArray("own");
    // With nothing to take over, no file is created.
    QTest::newRow("nothing to take over")
        << true << QByteArray() << QByteArray() << QByteArray() << QByteArray();
    // The suite folder is the settings folder itself: its file counts, the previous
    // version's is left alone.
    QTest::newRow("suite folder is the settings folder")
        << false << QByteArray() << QByteArray("old") << QByteArray() << QByteArray();
}

void TestFirstUse::settingsTakeOver()
{
    QFETCH(bool, otherFolder);
    QFETCH(QByteArray, suite);
    QFETCH(QByteArray, previous);
    QFETCH(QByteArray, existing);
    QFETCH(QByteArray, expected);
    // By default the settings folder is the suite folder. With otherFolder, the registry file
    // redirects it to a folder whose name contains a space.
    QString folder = m_config + QStringLiteral("/Quorvane6/");
    if (otherFolder) {
        folder = m_home + QStringLiteral("/data/qv settings/");
        writeFile(m_config + QStringLiteral("/quorvane-registry.ini"),
                  "[HKEY_CURRENT_USER\\Software\\Quorvane6]\nIniPath=" + folder.toUtf8() + '\n');
    }
    if (!suite.isEmpty())
        writeFile(m_config + QStringLiteral("/Quorvane6/Dirsentry.ini"), suite);
    if (!previous.isEmpty())
        writeFile(m_config + QStringLiteral("/Quorvane5/Dirsentry.ini"), previous);
    if (!existing.isEmpty())
        writeFile(folder + QStringLiteral("Dirsentry.ini"), existing);

    const DirsentryStartup startup = DirsentryStartup::ForProcess({});
    // ForProcess resolves the settings folder and does the take-over. The trailing slash is kept,
    // so iniName is the folder followed by the file name.
    QCOMPARE(startup.settingsFolder, folder);
    QCOMPARE(startup.iniName, folder + QStringLiteral("Dirsentry.ini"));
    // For an empty expected value, readFile also returns an empty array, so both checks agree on
    // absence.
    QCOMPARE(QFileInfo::exists(startup.iniName), !expected.isEmpty());
    QCOMPARE(readFile(startup.iniName), expected);
    // The sources are left as they were.
    QCOMPARE(readFile(m_config + QStringLiteral("/Quorvane5/Dirsentry.ini")), previous);
}

void TestFirstUse::localeFormats_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("datePicture");
    QTest::addColumn<QString>("timePicture");
    QTest::addColumn<QString>("longTime");
    // The long-time column uses the program's own notation, with nn for minutes.
    QTest::newRow("de_DE") << QStringLiteral("de_DE") << QStringLiteral("dd.MM.yyyy")
                           << QStringLiteral("HH:mm") << QStringLiteral("hh:nn:ss");
    QTest::newRow("en_US") << QStringLiteral("en_US") << QStringLiteral("MM/dd/yyyy")
                           << QStringLiteral("hh:mm tt") << QStringLiteral("hh:nn:ss am/pm");
    QTest::newRow("sv_SE") << QStringLiteral("sv_SE") << QStringLiteral("yyyy-MM-dd")
                           << QStringLiteral("HH:mm") << QStringLiteral("hh:nn:ss");
    QTest::newRow("C") << QStringLiteral("C") << QStringLiteral("yyyy-MM-dd") << QStringLiteral("HH:mm")
                       << QStringLiteral("hh:nn:ss");
}

void TestFirstUse::localeFormats()
{
    QFETCH(QString, locale);
    QFETCH(QString, datePicture);
    QFETCH(QString, timePicture);
    QFETCH(QString, longTime);
    // The default locale is set before ForProcess, because that call derives the formats;
    // cleanup() restores the system locale.
    QLocale::setDefault(QLocale(locale));
    // Called only for its effect on the formats; the result is discarded.
    DirsentryStartup::ForProcess({});
    QCOMPARE(qv::DatePicture(), datePicture);
    QCOMPARE(qv::ShortDateFormat(), datePicture);
    QCOMPARE(qv::TimePicture(), timePicture);
    QCOMPARE(qv::LongTimeFormat(), longTime);
    // The expected text comes from replacing dd, MM and yyyy in the picture with the zero-padded
    // day, month and four-digit year, so the check also proves the padding.
    QCOMPARE(qv::DateText(QDate(2026, 3, 7)), QString(datePicture)
                                                  .replace(QStringLiteral("dd"), QStringLiteral("07"))
                                                  .replace(QStringLiteral("MM"), QStringLiteral("03"))
                                                  .replace(QStringLiteral("yyyy"), QStringLiteral("2026")));
}

// The real program, headless, on a first start in another settings folder: it takes the
// suite folder's Dirsentry.ini over, monitors what that file lists and writes it back there.
void TestFirstUse::programStartsOnTakenOverSettings()
{
    // The registry file redirects the settings folder, so starting the program must take the suite
    // folder's file over.
    const QString folder = m_home + QStringLiteral("/qv/");
    writeFile(m_config + QStringLiteral("/quorvane-registry.ini"),
              "[HKEY_CURRENT_USER\\Software\\Quorvane6]\nIniPath=" + folder.toUtf8() + '\n');
    const QString src = m_home + QStringLiteral("/Documents/letters");
    QVERIFY(QDir().mkpath(src));
    const QString task = m_home + QStringLiteral("/Documents/Quorvane/letters.buj");
    QDir().mkpath(QFileInfo(task).absolutePath());
    WriteTaskFile(task, {m_home + QStringLiteral("/backup"), {src}, {}, {}});
    const QString suiteIni = m_config + QStringLiteral("/Quorvane6/Dirsentry.ini");
    QDir().mkpath(QFileInfo(suiteIni).absolutePath());
    {
        // Scoped, so the file is saved and released before the child process reads it; Count is 1
        // to match the single Monitor00 section.
        TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(suiteIni, false);
        ini.WriteInteger(QStringLiteral("Config"), QStringLiteral("Interval"), 1);
        ini.WriteInteger(QStringLiteral("Config"), QStringLiteral("Count"), 1);
        ini.WriteString(QStringLiteral("Monitor00"), QStringLiteral("BackupTask"), task);
        ini.WriteString(QStringLiteral("Monitor00"), QStringLiteral("Directory"), src);
        ini.WriteBool(QStringLiteral("Monitor00"), QStringLiteral("Enabled"), true);
        ini.Save();
    }
    // Snapshot used at the end to prove the source file is left byte for byte unchanged.
    const QByteArray before = readFile(suiteIni);

    QProcess proc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program run without a display; every other variable is
    // inherited.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    proc.setProcessEnvironment(env); // HOME and XDG folders as set in init()
    // Merged channels make the log line appear in readAll() whichever stream prints it.
    proc.setProcessChannelMode(QProcess::MergedChannels);
    proc.start(qvtest::binPath(QStringLiteral("dirsentry")),
               {QStringLiteral("/force"), QStringLiteral("/hide")});
    QVERIFY(proc.waitForStarted(10000));
    QByteArray out;
    QDeadlineTimer deadline(20000);
    // Reads in 50 ms steps until the line appears, 20 seconds pass, or the child stops running.
    while (!out.contains("Monitoring ") && !deadline.hasExpired() && proc.state() == QProcess::Running) {
        proc.waitForReadyRead(50);
        out += proc.readAll();
    }
    // The count must be exactly 1, matching the one entry in the file.
    QVERIFY2(out.contains("Monitoring 1 directories"), out.constData());
    ::kill(pid_t(proc.processId()), SIGTERM);
    // The program is expected to end on SIGTERM with exit code 0.
    QVERIFY(proc.waitForFinished(15000));
    out += proc.readAll();
    QCOMPARE(proc.exitCode(), 0);

    // The taken-over file in the redirected folder must still list the same folder and task.
    const TUnicodeIniFile taken = TUnicodeIniFile::CreateForRead(folder + QStringLiteral("Dirsentry.ini"));
    QCOMPARE(taken.ReadString(QStringLiteral("Monitor00"), QStringLiteral("Directory"), QString()), src);
    QCOMPARE(taken.ReadString(QStringLiteral("Monitor00"), QStringLiteral("BackupTask"), QString()), task);
    QCOMPARE(readFile(suiteIni), before);
}

QTEST_MAIN(TestFirstUse)
#include "tst_firstuse.moc"
