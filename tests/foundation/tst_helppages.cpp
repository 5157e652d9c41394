/*
 * Each shipped help page is parsed as XML into a Page record holding its language, title, anchors,
 * links, style sheets and visible text. The tests compare those records against topics found in
 * the sources, against each other across the language folders, and against captions and log lines
 * put through the translation function _. init swaps the help opener for a lambda that only
 * records URLs in m_opened, so ShowHelp can be checked without opening anything, and cleanup
 * switches the language back to English. Tests that change the language first point QV_LOCALE_DIR
 * at the built locale tree.
 */
#include "common/fakedialoglayer.h"
#include "foundation/help.h"
#include "foundation/translate.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <QtTest>

// The help pages as shipped: every topic a window opens exists in every language, the
// pages parse, their links lead somewhere, and F1 under German opens the German page.
namespace {

// English pages sit directly in this folder and other languages in a subfolder named by language
// code. The path is joined at compile time by literal concatenation, so QV_SOURCE_DIR must expand
// to a string literal.
const QString kHelpSource = QStringLiteral(QV_SOURCE_DIR "/data/quorvane/help");

// Result of readPage: ok is false and error is set when the file cannot be opened or parsed. The
// other fields then hold whatever was read up to that point.
struct Page {
    bool ok = false;
    QString error;
    QString lang;
    QString title;
    // Values of every id and name attribute on any element except meta. Being a set, repeated
    // anchors collapse into one.
    QSet<QString> anchors;
    // href of every a element in document order, including external and mailto links, which the
    // link check skips later.
    QStringList links;
    // Only link elements whose rel is exactly "stylesheet" count; the comparison is case-sensitive
    // and takes the whole value.
    QStringList styleSheets;
    QString text; // the visible text, blanks collapsed
};

// The page is streamed as XML, so it must be well-formed XHTML: an unclosed tag or an HTML-only
// entity makes it fail with a line number. Character data inside title goes to title, data outside
// head goes to text, and any other data inside head is dropped.
Page readPage(const QString &path)
{
    Page page;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        page.error = file.errorString();
        return page;
    }
    QXmlStreamReader xml(&file);
    // These flags decide where character data goes. They are set on the start tag and cleared on
    // the matching end tag.
    bool inTitle = false;
    bool inHead = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto attrs = xml.attributes();
            const QString name = xml.name().toString();
            // A missing lang attribute leaves lang empty, which then fails the language comparison
            // in pagesAreWellFormed.
            if (name == QLatin1String("html"))
                page.lang = attrs.value(QLatin1String("lang")).toString();
            else if (name == QLatin1String("head"))
                inHead = true;
            else if (name == QLatin1String("title"))
                inTitle = true;
            // Both attribute names are checked on every element. meta is left out because its name
            // attribute names metadata, not a link target.
            for (const char *key : {"id", "name"}) {
                if (attrs.hasAttribute(QLatin1String(key)) && name != QLatin1String("meta"))
                    page.anchors.insert(attrs.value(QLatin1String(key)).toString());
            }
            if (name == QLatin1String("a") && attrs.hasAttribute(QLatin1String("href")))
                page.links.append(attrs.value(QLatin1String("href")).toString());
            if (name == QLatin1String("link") &&
                attrs.value(QLatin1String("rel")) == QLatin1String("stylesheet"))
                page.styleSheets.append(attrs.value(QLatin1String("href")).toString());
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("title"))
                inTitle = false;
            else if (xml.name() == QLatin1String("head"))
                inHead = false;
        } else if (xml.isCharacters()) {
            // Character data is appended without separators, so "<b>a</b><i>b</i>" yields "ab".
            // Only the whitespace written in the source keeps words apart.
            if (inTitle)
                page.title += xml.text();
            else if (!inHead)
                page.text += xml.text();
        }
    }
    // A parse error ends the read here, and ok stays false.
    if (xml.hasError()) {
        page.error = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
        return page;
    }
    // simplified turns every run of blanks and line breaks into one space and trims the ends, so a
    // caption split over source lines still matches with contains.
    page.text = page.text.simplified();
    page.ok = true;
    return page;
}

// The folder of one language's pages.
QString languageFolder(const QString &language)
{
    // For example, "de" gives kHelpSource + "/de".
    return language == QLatin1String("en") ? kHelpSource : kHelpSource + QLatin1Char('/') + language;
}

// Every test iterates these languages, and English must be first in line with languageFolder.
const QStringList kLanguages = {QStringLiteral("en"), QStringLiteral("de")};

// Topics the programs of the suite open: those named in the sources, and the fixed
// ones of the tools that call them through their own tables.
QStringList namedTopics()
{
    // The fixed topics form the seed set, so a topic that is also found in the sources is counted
    // only once.
    QSet<QString> topics = {QStringLiteral("qv-qbox.html"),     QStringLiteral("qv-options.html#mail"),
                            QStringLiteral("qv-sched.html"),    QStringLiteral("qv-sched.html#tasks"),
                            QStringLiteral("qv-dlink.html"),    QStringLiteral("qv-device.html"),
                            QStringLiteral("qv-watchdog.html"), QStringLiteral("qv-viewer.html"),
                            QStringLiteral("index.html")};
    // The pattern matches a double-quoted literal made only of letters, digits, '_' and '-',
    // ending in .html, with an optional #anchor of the same characters. For example,
    // "\"qv-sched.html#tasks\"" captures qv-sched.html#tasks. Literals with a slash or a blank are
    // not matched. The pattern is static, so it is compiled only once.
    static const QRegularExpression named(QStringLiteral("\"([A-Za-z0-9_-]+\\.html(?:#[A-Za-z0-9_-]+)?)\""));
    // Every .cpp and .h under src is scanned recursively.
    QDirIterator it(QStringLiteral(QV_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        // Unreadable files are skipped without failing the test.
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString source = QString::fromUtf8(f.readAll());
        for (auto m = named.globalMatch(source); m.hasNext();)
            topics.insert(m.next().captured(1));
    }
    // Sorting gives the data rows a stable order from run to run.
    QStringList sorted(topics.cbegin(), topics.cend());
    sorted.sort();
    return sorted;
}

QStringList pageNames(const QString &folder)
{
    // Only regular files at the top level are listed, sorted by name. The de subfolder therefore
    // never shows up among the English pages.
    QStringList names = QDir(folder).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    return names;
}

} // namespace

class TestHelpPages : public QObject {
    Q_OBJECT
private:
    // The URLs handed to the help opener during one test run; init clears them before each one.
    QList<QUrl> m_opened;

private Q_SLOTS:
    void init()
    {
        m_opened.clear();
        // QtTest calls init before every test function run, including each data row, so every row
        // starts with an empty list. The lambda returns true to report that the page was opened.
        qv::SetHelpOpener([this](const QUrl &url) {
            m_opened.append(url);
            return true;
        });
    }
    void cleanup()
    {
        // The recording opener is replaced with an empty function before this object goes away,
        // and the language is reset so that a German row does not carry over into later tests.
        qv::SetHelpOpener({});
        qv::SetTranslationLanguage(QStringLiteral("en"));
    }

    void everyNamedTopicExists_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("topic");
        const QStringList topics = namedTopics();
        // The scan must see the windows' topics, or this test would pass on nothing.
        QVERIFY(topics.contains(QStringLiteral("qv-watchdog.html")));
        QVERIFY(topics.contains(QStringLiteral("qv-viewer.html")));
        // Rows are named like "de qv-sched.html#tasks".
        for (const QString &language : kLanguages)
            for (const QString &topic : topics)
                QTest::newRow(qPrintable(language + QLatin1Char(' ') + topic)) << language << topic;
    }
    void everyNamedTopicExists()
    {
        QFETCH(QString, language);
        QFETCH(QString, topic);
        // For example, "qv-options.html#mail" gives hash 15, the file qv-options.html and the
        // anchor mail. Without '#', hash is -1, and left(-1) returns the whole topic.
        const qsizetype hash = topic.indexOf(QLatin1Char('#'));
        const QString file = languageFolder(language) + QLatin1Char('/') + topic.left(hash);
        const Page page = readPage(file);
        QVERIFY2(page.ok, qPrintable(file + QStringLiteral(": ") + page.error));
        // The anchor is only checked when the topic names one.
        if (hash >= 0)
            QVERIFY2(page.anchors.contains(topic.mid(hash + 1)), qPrintable(topic));
    }

    void pagesAreWellFormed_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("name");
        // Each page of each language folder gets its own row, so a page present only in German is
        // still checked here.
        for (const QString &language : kLanguages)
            for (const QString &name : pageNames(languageFolder(language)))
                QTest::newRow(qPrintable(language + QLatin1Char(' ') + name)) << language << name;
    }
    void pagesAreWellFormed()
    {
        QFETCH(QString, language);
        QFETCH(QString, name);
        const QString folder = languageFolder(language);
        const Page page = readPage(folder + QLatin1Char('/') + name);
        QVERIFY2(page.ok, qPrintable(page.error));
        // The lang attribute must equal the folder's language code exactly, which means "en" for
        // the pages at the root.
        QCOMPARE(page.lang, language);
        QVERIFY(!page.title.trimmed().isEmpty());
        QVERIFY(!page.text.isEmpty());
        // Exactly one style sheet is allowed, and its href is resolved relative to the page's own
        // folder.
        QCOMPARE(page.styleSheets.size(), 1);
        QVERIFY2(QFileInfo(folder + QLatin1Char('/') + page.styleSheets.first()).isFile(),
                 qPrintable(page.styleSheets.first()));
        // Every link within the help leads to a page and an anchor that are there.
        for (const QString &link : page.links) {
            // Links with a scheme and mailto links are skipped, so nothing here needs the network.
            if (link.contains(QLatin1String("://")) || link.startsWith(QLatin1String("mailto:")))
                continue;
            const qsizetype hash = link.indexOf(QLatin1Char('#'));
            // "#x" has hash 0 and targets the page itself. "other.html" has hash -1 and uses the
            // whole link. "other.html#x" uses the part before '#'.
            const QString target = hash == 0 ? name : link.left(hash < 0 ? link.size() : hash);
            // Each link parses its target again; nothing is cached between links.
            const Page linked = readPage(folder + QLatin1Char('/') + target);
            QVERIFY2(linked.ok, qPrintable(link));
            if (hash >= 0)
                QVERIFY2(linked.anchors.contains(link.mid(hash + 1)), qPrintable(link));
        }
    }

    void everyPageHasItsTranslation_data()
    {
        QTest::addColumn<QString>("name");
        const QStringList english = pageNames(languageFolder(QStringLiteral("en")));
        // The German folder must hold exactly the same file names in the same order. A failure
        // here in the data function fails the test before any row runs.
        QCOMPARE(pageNames(languageFolder(QStringLiteral("de"))), english);
        for (const QString &name : english)
            QTest::newRow(qPrintable(name)) << name;
    }
    void everyPageHasItsTranslation()
    {
        QFETCH(QString, name);
        const Page english = readPage(languageFolder(QStringLiteral("en")) + QLatin1Char('/') + name);
        const Page german = readPage(languageFolder(QStringLiteral("de")) + QLatin1Char('/') + name);
        QVERIFY(english.ok && german.ok);
        // Topics carry the same anchors in every language, so one topic serves all.
        QCOMPARE(german.anchors, english.anchors);
        // German text that equals the English text shows an untranslated copy. Only this
        // difference is checked, not each sentence.
        QVERIFY(german.text != english.text);
    }

    // The Dirsentry page explains the controls by the captions the window shows, in the
    // window's language.
    void watchdogPageNamesTheControls_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("caption");
        // These are the English source strings, which _ looks up. Row names look like "de Add
        // directory".
        const char *captions[] = {"Directories to be monitored",
                                  "Add directory",
                                  "Remove directory",
                                  "Edit backup task",
                                  "Show filter settings",
                                  "Retain previous file versions",
                                  "Enable periodic backups",
                                  "Next backup: ",
                                  "Show files",
                                  "Keep running in background",
                                  "Write log to file",
                                  "Start monitoring",
                                  "Start immediate backup",
                                  "Stop monitoring",
                                  "Move to background",
                                  "Start on logon",
                                  "Reset window to default size",
                                  "Version info",
                                  "Catch up on changes made while not monitoring",
                                  "Copy log to clipboard",
                                  "Clear log",
                                  "Show log file",
                                  "Edit monitoring",
                                  "Quit monitoring",
                                  "Selection for subdirectories and files",
                                  "Use filter as regular expression",
                                  "Select directory to be monitored",
                                  "Task not found",
                                  "queued again for the next backup",
                                  "Please check that the backup medium is connected correctly!"};
        for (const QString &language : kLanguages)
            for (const char *caption : captions)
                QTest::newRow(qPrintable(language + QLatin1Char(' ') + QLatin1String(caption)))
                    << language << QString::fromUtf8(caption);
    }
    void watchdogPageNamesTheControls()
    {
        QFETCH(QString, language);
        QFETCH(QString, caption);
        // The locale directory is set before the language is switched, so the switch loads the
        // catalogues from the build's share/locale.
        qputenv("QV_LOCALE_DIR", QByteArray(QV_BIN_DIR "/../share/locale"));
        qv::SetTranslationLanguage(language);
        // Trimming removes the trailing blank of entries such as "Next backup: ". The collapsed
        // page text may follow the caption with markup instead of a blank. The search afterwards
        // is case-sensitive.
        const QString shown = _(caption.toUtf8().constData()).trimmed();
        const Page page = readPage(languageFolder(language) + QStringLiteral("/qv-watchdog.html"));
        QVERIFY(page.ok);
        QVERIFY2(page.text.contains(shown), qPrintable(shown));
    }

    void watchdogPageExplainsTheLogLines_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("line");
        // Log lines as Dirsentry writes them, with sample values.
        QTest::newRow("en drive") << "en" << QStringLiteral("Drive \"%1\" not ready!");
        QTest::newRow("en directory") << "en" << QStringLiteral("Directory \"%1\" not found!");
        QTest::newRow("en invalid") << "en" << QStringLiteral("The backup task \"%1\" has invalid settings!");
        QTest::newRow("en lost")
            << "en"
            << QStringLiteral("Changes were lost; the directory was scanned again and %1 file(s) queued.");
        QTest::newRow("de drive") << "de" << QStringLiteral("Drive \"%1\" not ready!");
        QTest::newRow("de directory") << "de" << QStringLiteral("Directory \"%1\" not found!");
        QTest::newRow("de invalid") << "de" << QStringLiteral("The backup task \"%1\" has invalid settings!");
        QTest::newRow("de lost")
            << "de"
            << QStringLiteral("Changes were lost; the directory was scanned again and %1 file(s) queued.");
    }
    void watchdogPageExplainsTheLogLines()
    {
        QFETCH(QString, language);
        QFETCH(QString, line);
        qputenv("QV_LOCALE_DIR", QByteArray(QV_BIN_DIR "/../share/locale"));
        qv::SetTranslationLanguage(language);
        // The line is not trimmed here, because its leading and trailing text are part of what
        // must be found.
        const QString shown = _(line.toUtf8().constData());
        const Page page = readPage(languageFolder(language) + QStringLiteral("/qv-watchdog.html"));
        QVERIFY(page.ok);
        // The page shows the line with an example or an ellipsis where the value goes.
        const QStringList parts = shown.split(QStringLiteral("%1"));
        bool found = false;
        // Every occurrence of the first part is tried until one fits. If the first part never
        // occurs, the loop does not run and found stays false.
        for (qsizetype start = page.text.indexOf(parts.first()); start >= 0 && !found;
             start = page.text.indexOf(parts.first(), start + 1)) {
            // For example, in the text Drive "E:" not ready!, start is 0 and from is 7. The next
            // part is found at 9, and the gap of 2 is below the limit.
            qsizetype from = start + parts.first().size();
            found = true;
            for (const QString &part : parts.mid(1)) {
                const qsizetype at = page.text.indexOf(part, from);
                // at is -1 when a part is missing, which fails at >= from. The gap must be under
                // 60 characters, and once found is false it stays false for the remaining parts.
                found = found && at >= from && at - from < 60;
                from = at + part.size();
            }
        }
        QVERIFY2(found, qPrintable(shown));
    }

    void f1OpensThePageOfTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("anchor");
        // Columns: the language, the topic passed to ShowHelp, the expected path below
        // DataFolder(), and the expected URL fragment.
        QTest::newRow("en") << "en"
                            << "qv-watchdog.html#loglines"
                            << "/help/qv-watchdog.html"
                            << "loglines";
        QTest::newRow("de") << "de"
                            << "qv-watchdog.html#loglines"
                            << "/help/de/qv-watchdog.html"
                            << "loglines";
        QTest::newRow("de viewer") << "de"
                                   << "qv-viewer.html"
                                   << "/help/de/qv-viewer.html"
                                   << "";
        // An empty topic is expected to open the start page of the language.
        QTest::newRow("de start") << "de"
                                  << ""
                                  << "/help/de/index.html"
                                  << "";
        // A language without pages of its own gets the English ones.
        QTest::newRow("fr") << "fr"
                            << "qv-watchdog.html"
                            << "/help/qv-watchdog.html"
                            << "";
    }
    void f1OpensThePageOfTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, topic);
        QFETCH(QString, page);
        QFETCH(QString, anchor);
        qputenv("QV_LOCALE_DIR", QByteArray(QV_BIN_DIR "/../share/locale"));
        qv::SetTranslationLanguage(language);
        // The test requires that the fake dialog layer records nothing in asked while ShowHelp
        // runs.
        qvtest::FakeDialogLayer dialogs;
        QVERIFY(qv::ShowHelp(topic));
        QVERIFY(dialogs.asked.isEmpty());
        // Exactly one URL must reach the opener per call.
        QCOMPARE(m_opened.size(), 1);
        // toLocalFile requires a file URL. For "de" the expected path is DataFolder() +
        // "/help/de/qv-watchdog.html".
        QCOMPARE(m_opened.first().toLocalFile(), qv::DataFolder() + page);
        QCOMPARE(m_opened.first().fragment(), anchor);
    }
};

// The test runs with a QCoreApplication and needs no display. The .moc include is required because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestHelpPages)
#include "tst_helppages.moc"
