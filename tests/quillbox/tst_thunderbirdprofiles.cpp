// Thunderbird's profile registry: discovery on a real registry, the edge cases of the list,
// and writing a moved profile back without disturbing anything else in the files.
#include "common/fakedialoglayer.h"
#include "quillbox/thunderbirdprofiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Reads a whole file in one go. A missing or unopenable file yields an empty array, so a later
// comparison against expected bytes fails with a visible diff instead of stopping the test here.
QByteArray readBytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folders first, so callers can write m_tb + "profiles.ini" before the data
// folder exists. A failing QVERIFY or QCOMPARE here returns only from this helper; the failure is
// still recorded against the running test.
void writeBytes(const QString &file, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Copies the string's UTF-16 code units as two bytes each, with no byte-order mark; for example a
// 3-character string gives 6 bytes. Callers prepend the mark themselves where a row needs one.
QByteArray utf16le(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// Loads a fixture from the folder given at build time by QV_TEST_FIXTURES; a missing fixture comes
// back empty through readBytes.
QByteArray fixture(const QString &name)
{
    return readBytes(QStringLiteral(QV_TEST_FIXTURES "/thunderbird-linux/") + name);
}

// Records the choices offered, and answers from a script.
class FakeDialogLayer : public qvtest::FakeDialogLayer {
public:
    // One entry per select call, keeping only the parts the tests compare: the title, the button
    // labels and the preselected index.
    struct Select {
        QString title;
        QStringList buttons;
        int defaultButton;
    };
    // Appended in call order, so first() is the earliest dialog and last() the most recent.
    QList<Select> selects;

    // Records the call before delegating, so the scripted answer still comes from the base class's
    // selectAnswers.
    int select(const QString &title, const QString &text, const QStringList &buttons, int defaultButton,
               const QString &checkText, bool *checked) override
    {
        selects.append({title, buttons, defaultButton});
        return qvtest::FakeDialogLayer::select(title, text, buttons, defaultButton, checkText, checked);
    }
};

} // namespace

// Qt Test runs each private slot as a test function; a slot ending in _data supplies the rows for
// the slot of the same name, and init() runs before every test function.
class TestThunderbirdProfiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void dataFolder_data();
    void dataFolder();
    void realRegistry();
    void eleventhProfile();
    void edgeCases_data();
    void edgeCases();
    void selectProfile();
    void checkProfile();
    void writeBackKeepsBytes();
    void writeBackEncodings_data();
    void writeBackEncodings();
    void writeBackIntoDataFolder();
    void writeBackRefusesLossyText();
    void writeBackAddsMissingKey();
    void writeBackAfterRegistryChanged();

private:
    // A data folder with the real registry; Profile1's absolute path points into the temp folder.
    void setUpRealRegistry();

    // Held through a pointer so init() can replace it per test; the replaced QTemporaryDir removes
    // its folder when destroyed, so no registry leaks into the next test.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Ends with a slash, so file and folder names are appended directly.
    QString m_tb;
    // Lies outside m_tb, so a profile stored there must be written as an absolute path.
    QString m_work;
};

void TestThunderbirdProfiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Mirrors the native Linux data folder under the temporary home.
    m_tb = m_dir->path() + QStringLiteral("/.thunderbird/");
    m_work = m_dir->path() + QStringLiteral("/elsewhere/workprof");
}

void TestThunderbirdProfiles::setUpRealRegistry()
{
    QByteArray ini = fixture(QStringLiteral("profiles.ini"));
    // The fixture holds a fixed absolute path for the work profile. The check proves the replace
    // below really hits, otherwise the test would quietly point at a folder outside the temp home.
    QVERIFY(ini.contains("/tmp/tbhome1/elsewhere/workprof"));
    ini.replace("/tmp/tbhome1/elsewhere/workprof", QFile::encodeName(m_work));
    writeBytes(m_tb + QStringLiteral("profiles.ini"), ini);
    writeBytes(m_tb + QStringLiteral("installs.ini"), fixture(QStringLiteral("installs.ini")));
    // Profiles whose folder is missing are dropped during discovery (see the "missing folder"
    // row), so every profile folder must exist.
    QVERIFY(QDir().mkpath(m_tb + QStringLiteral("ydh0s1q3.default-release")));
    QVERIFY(QDir().mkpath(m_tb + QStringLiteral("abc123.jürgen")));
    QVERIFY(QDir().mkpath(m_work));
}

void TestThunderbirdProfiles::dataFolder_data()
{
    QTest::addColumn<QStringList>("folders"); // created; a trailing "*" gets a profiles.ini
    QTest::addColumn<QString>("expected");
    // The three candidate data folders, relative to the home, in the order the rows expect them to
    // be tried.
    const QString native = QStringLiteral(".thunderbird/");
    const QString flatpak = QStringLiteral(".var/app/org.mozilla.Thunderbird/.thunderbird/");
    const QString snap = QStringLiteral("snap/thunderbird/common/.thunderbird/");
    // With nothing created, the native folder is still the answer.
    QTest::newRow("none") << QStringList() << native;
    // Both folders hold a registry, so the native one wins by order.
    QTest::newRow("native") << QStringList{native + u'*', flatpak + u'*'} << native;
    // A folder holding profiles.ini outranks an earlier folder without one.
    QTest::newRow("flatpak registry beats empty native") << QStringList{native, flatpak + u'*'} << flatpak;
    QTest::newRow("snap registry") << QStringList{native, flatpak, snap + u'*'} << snap;
    // With no registry anywhere, the first existing folder wins; native is not created here, so
    // flatpak comes before snap.
    QTest::newRow("first existing") << QStringList{flatpak, snap} << flatpak;
    QTest::newRow("snap only") << QStringList{snap} << snap;
}

void TestThunderbirdProfiles::dataFolder()
{
    QFETCH(QStringList, folders);
    QFETCH(QString, expected);
    const QString home = m_dir->path();
    // Taken by value so chop() does not touch the fetched list.
    for (QString folder : folders) {
        const bool registry = folder.endsWith(u'*');
        if (registry)
            folder.chop(1);
        QVERIFY(QDir().mkpath(home + u'/' + folder));
        if (registry)
            writeBytes(home + u'/' + folder + QStringLiteral("profiles.ini"), "[General]\n");
    }
    // expected ends with a slash, so the result must also keep the trailing separator.
    QCOMPARE(ThunderbirdDataFolder(home), home + u'/' + expected);
}

void TestThunderbirdProfiles::realRegistry()
{
    setUpRealRegistry();
    TThunderbirdProfiles registry(m_tb);
    QVERIFY(registry.DiscoverProfiles());
    // The fixture is detected as UTF-8 with no byte-order mark; these values drive how a later
    // write-back encodes the file.
    QCOMPARE(registry.TbEnc(), ProfileIniFile::enUtf8);
    QVERIFY(!registry.TbBom());
    const TProfileList &list = registry.Profiles();
    // Profile keys are ordered by section number.
    QCOMPARE(list.Count(), 3);
    // Number order, not file order.
    QCOMPARE(list.Key(0), QStringLiteral("default-release"));
    QCOMPARE(list.Key(1), QStringLiteral("work"));
    QCOMPARE(list.Key(2), QStringLiteral("Jürgen"));
    // The default is stored as a key, not as a folder name.
    QCOMPARE(list.DefProfile, QStringLiteral("default-release"));
    QCOMPARE(list.GetProfileName(QStringLiteral("default-release")), QStringLiteral("Default user"));
    // Key lookups ignore case ("jürgen" finds "Jürgen"). A relative path is shown with a
    // <Thunderbird>/ prefix, while GetFullPath joins it onto m_tb.
    QCOMPARE(list.GetPathName(QStringLiteral("jürgen")), QStringLiteral("<Thunderbird>/abc123.jürgen"));
    QCOMPARE(list.GetFullPath(QStringLiteral("Jürgen")), m_tb + QStringLiteral("abc123.jürgen"));
    // An absolute profile shows the same path in both forms.
    QCOMPARE(list.GetPathName(QStringLiteral("work")), m_work);
    QCOMPARE(list.GetFullPath(QStringLiteral("work")), m_work);
    // Section is the number from the [ProfileN] header; Relative is false because the work path is
    // absolute.
    QCOMPARE(list.Profile(1).Section, 1);
    QVERIFY(!list.Profile(1).Relative);
}

void TestThunderbirdProfiles::eleventhProfile()
{
    QByteArray ini;
    // Builds Profile0 to Profile11 with names p0 to p11 and folders f0 to f11, each folder created
    // so none is dropped.
    for (int n = 0; n <= 11; ++n) {
        ini += "[Profile" + QByteArray::number(n) + "]\nName=p" + QByteArray::number(n) + "\nPath=f" +
               QByteArray::number(n) + "\n\n";
        QVERIFY(QDir().mkpath(m_tb + QStringLiteral("f%1").arg(n)));
    }
    // Sections out of order, as Thunderbird writes them, and a gap.
    ini = "[Profile12]\nName=last\nPath=f11\n\n" + ini;
    writeBytes(m_tb + QStringLiteral("profiles.ini"), ini);
    TThunderbirdProfiles registry(m_tb);
    QVERIFY(registry.DiscoverProfiles());
    const TProfileList &list = registry.Profiles();
    // Thirteen entries: Profile12 shares folder f11 with Profile11, yet both are kept.
    QCOMPARE(list.Count(), 13);
    // Sorting is numeric. A text sort of the headers would give Profile0, Profile1, Profile10,
    // Profile11, Profile12, Profile2…, putting p10 at index 2 instead of 10.
    QCOMPARE(list.Key(10), QStringLiteral("p10"));
    QCOMPARE(list.Key(11), QStringLiteral("p11"));
    // Profile12 comes last although it is first in the file, and the gap left by the missing
    // Profile12-to-Profile11 step causes no error.
    QCOMPARE(list.Key(12), QStringLiteral("last"));
    QCOMPARE(list.Profile(10).Section, 10);
}

void TestThunderbirdProfiles::edgeCases_data()
{
    QTest::addColumn<QByteArray>("profiles");
    QTest::addColumn<QByteArray>("installs");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("defaultKey");

    // UTF-8 with no byte-order mark must be recognised from the bytes alone, multi-byte characters
    // included.
    QTest::newRow("utf8 without bom")
        << QByteArray("[Profile0]\nName=J\xC3\xBCrgen \xC4\x9B \xE2\x82\xAC\nPath=a\n") << QByteArray()
        << QStringList{QStringLiteral("a")} << QStringList{QStringLiteral("Jürgen ě €")}
        << QStringLiteral("Jürgen ě €");
    // Bytes that are not valid UTF-8, with CRLF line ends, are read as Windows-1252.
    QTest::newRow("windows-1252 without bom")
        << QByteArray("[Profile0]\r\nName=J\xFCrgen\r\nPath=a\r\n") << QByteArray()
        << QStringList{QStringLiteral("a")} << QStringList{QStringLiteral("Jürgen")}
        << QStringLiteral("Jürgen");
    // A little-endian byte-order mark selects UTF-16 reading.
    QTest::newRow("utf16 with bom") << (QByteArray("\xFF\xFE") +
                                        utf16le(QStringLiteral("[Profile0]\r\nName=Jürgen\r\nPath=a\r\n")))
                                    << QByteArray() << QStringList{QStringLiteral("a")}
                                    << QStringList{QStringLiteral("Jürgen")} << QStringLiteral("Jürgen");
    // With no install section, the profile flagged Default=1 becomes the default.
    QTest::newRow("default flag")
        << QByteArray("[Profile0]\nName=a\nPath=a\n[Profile1]\nName=b\nPath=b\nDefault=1\n") << QByteArray()
        << QStringList{QStringLiteral("a"), QStringLiteral("b")}
        << QStringList{QStringLiteral("a"), QStringLiteral("b")} << QStringLiteral("b");
    // Profile1 has no Name and gets the key default-release; with no Default flag anywhere, that
    // key becomes the default.
    QTest::newRow("default-release without flags")
        << QByteArray("[Profile0]\nName=x\nPath=a\n[Profile1]\nPath=b\n[Profile2]\nName=y\nPath=c\n")
        << QByteArray() << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}
        << QStringList{QStringLiteral("x"), QStringLiteral("default-release"), QStringLiteral("y")}
        << QStringLiteral("default-release");
    // The install default is compared with profile paths. installs.ini points at b and wins over
    // both Default=1 on a and the [InstallABC] entry inside profiles.ini.
    QTest::newRow("installs.ini beats the flag")
        << QByteArray(
               "[Profile0]\nName=a\nPath=a\nDefault=1\n[Profile1]\nName=b\nPath=b\n[InstallABC]\nDefault=a\n")
        << QByteArray("[ABC]\nDefault=b\n") << QStringList{QStringLiteral("a"), QStringLiteral("b")}
        << QStringList{QStringLiteral("a"), QStringLiteral("b")} << QStringLiteral("b");
    // An install section header in lower case is still recognised, and its Default=b wins over the
    // Default=1 flag on a.
    QTest::newRow("install default in profiles.ini")
        << QByteArray(
               "[Profile0]\nName=a\nPath=a\nDefault=1\n[Profile1]\nName=b\nPath=b\n[installX]\nDefault=b\n")
        << QByteArray() << QStringList{QStringLiteral("a"), QStringLiteral("b")}
        << QStringList{QStringLiteral("a"), QStringLiteral("b")} << QStringLiteral("b");
    // installs.ini names "b" but the path is "B"; the match is exact, so it fails and the
    // Default=1 flag picks a.
    QTest::newRow("install path compares exactly")
        << QByteArray("[Profile0]\nName=a\nPath=a\nDefault=1\n[Profile1]\nName=b\nPath=B\n[InstallABC]\n")
        << QByteArray("[ABC]\nDefault=b\n") << QStringList{QStringLiteral("a"), QStringLiteral("B")}
        << QStringList{QStringLiteral("a"), QStringLiteral("b")} << QStringLiteral("a");
    // Profile0's folder is missing and is dropped. Profile2's name "B" repeats "b" ignoring case
    // and is dropped too, leaving only b.
    QTest::newRow("missing folder and duplicate name")
        << QByteArray(
               "[Profile0]\nName=a\nPath=gone\n[Profile1]\nName=b\nPath=b\n[Profile2]\nName=B\nPath=c\n")
        << QByteArray() << QStringList{QStringLiteral("b"), QStringLiteral("c")}
        << QStringList{QStringLiteral("b")} << QStringLiteral("b");
    // Lower-case section names and upper- or lower-case key names are all accepted.
    QTest::newRow("section and key names ignore case")
        << QByteArray("[profile0]\nNAME=a\npath=a\nisrelative=1\n") << QByteArray()
        << QStringList{QStringLiteral("a")} << QStringList{QStringLiteral("a")} << QStringLiteral("a");
    // A registry without profile sections makes DiscoverProfiles fail and leaves DefProfile empty.
    QTest::newRow("no usable profile") << QByteArray("[General]\nStartWithLastProfile=1\n") << QByteArray()
                                       << QStringList() << QStringList() << QString();
}

void TestThunderbirdProfiles::edgeCases()
{
    QFETCH(QByteArray, profiles);
    QFETCH(QByteArray, installs);
    QFETCH(QStringList, folders);
    QFETCH(QStringList, keys);
    QFETCH(QString, defaultKey);
    writeBytes(m_tb + QStringLiteral("profiles.ini"), profiles);
    if (!installs.isEmpty())
        writeBytes(m_tb + QStringLiteral("installs.ini"), installs);
    for (const QString &folder : folders)
        QVERIFY(QDir().mkpath(m_tb + folder));
    TThunderbirdProfiles registry(m_tb);
    // DiscoverProfiles succeeds exactly when at least one profile survives.
    QCOMPARE(registry.DiscoverProfiles(), !keys.isEmpty());
    QStringList found;
    for (int i = 0; i < registry.Profiles().Count(); ++i)
        found.append(registry.Profiles().Key(i));
    QCOMPARE(found, keys);
    QCOMPARE(registry.Profiles().DefProfile, defaultKey);
}

void TestThunderbirdProfiles::selectProfile()
{
    setUpRealRegistry();
    TThunderbirdProfiles registry(m_tb);
    QVERIFY(registry.DiscoverProfiles());
    // Created before SelectProfile runs, so its select() records that dialog.
    FakeDialogLayer dialogs;
    // Index 2 picks the third button, which is Jürgen.
    dialogs.selectAnswers = {2};
    QString profile;
    QVERIFY(registry.SelectProfile(profile));
    QCOMPARE(profile, QStringLiteral("Jürgen"));
    QCOMPARE(dialogs.selects.size(), 1);
    QCOMPARE(dialogs.selects.first().title, QStringLiteral("Multiple profiles found"));
    // Buttons show profile Names in key order, so default-release appears as "Default user".
    QCOMPARE(dialogs.selects.first().buttons,
             (QStringList{QStringLiteral("Default user"), QStringLiteral("work"), QStringLiteral("Jürgen")}));
    // With an empty profile passed in, the preselected button is the default profile at index 0.
    QCOMPARE(dialogs.selects.first().defaultButton, 0);
    // Answering -1 cancels: SelectProfile returns false and leaves profile unchanged. The
    // preselection then follows the passed-in "work" at index 1.
    dialogs.selectAnswers = {-1};
    profile = QStringLiteral("work");
    QVERIFY(!registry.SelectProfile(profile));
    QCOMPARE(dialogs.selects.last().defaultButton, 1);
    QCOMPARE(profile, QStringLiteral("work"));
}

void TestThunderbirdProfiles::checkProfile()
{
    setUpRealRegistry();
    TThunderbirdProfiles registry(m_tb);
    FakeDialogLayer dialogs;
    QString dir;
    QString shown;
    // No DiscoverProfiles call comes first, so CheckProfile reads the registry itself. The first
    // argument is matched ignoring case; on success both the folder and the shown path are filled
    // and no message is raised.
    QVERIFY(registry.CheckProfile(QStringLiteral("WORK"), QStringLiteral("work"), &dir, &shown));
    QCOMPARE(dir, m_work);
    QCOMPARE(shown, m_work);
    QVERIFY(dialogs.asked.isEmpty());
    // The second argument is only used in the message, which is why "Home" appears there, not
    // "home".
    QVERIFY(!registry.CheckProfile(QStringLiteral("home"), QStringLiteral("Home"), &dir, &shown));
    QCOMPARE(dialogs.asked.last().text, QStringLiteral("Profile \"Home\" not found!"));
    // With profiles.ini gone, the same call now fails with a different message, showing the
    // registry is read again on each check.
    QVERIFY(QFile::remove(m_tb + QStringLiteral("profiles.ini")));
    QVERIFY(!registry.CheckProfile(QStringLiteral("work"), QStringLiteral("work"), &dir, &shown));
    QCOMPARE(dialogs.asked.last().text, QStringLiteral("No Thunderbird profiles found!"));
}

void TestThunderbirdProfiles::writeBackKeepsBytes()
{
    setUpRealRegistry();
    // Keys Thunderbird may add, which must survive.
    QByteArray ini = readBytes(m_tb + QStringLiteral("profiles.ini"));
    // A comment line, an extra Locked key and an unknown section must come back byte for byte
    // after the update.
    ini.replace("StartWithLastProfile=1\n", "StartWithLastProfile=1\n; kept comment\n");
    ini.replace("[InstallFDC34C9F024745EB]\nDefault=ydh0s1q3.default-release\n",
                "[InstallFDC34C9F024745EB]\nDefault=ydh0s1q3.default-release\nLocked=1\n");
    ini += "[BackgroundTasksProfiles]\nMozillaBackgroundTask-1-x=abc.bg\n";
    writeBytes(m_tb + QStringLiteral("profiles.ini"), ini);
    // Taken before the update, so the expected installs.ini differs only by the one rewritten
    // value.
    const QByteArray installsBefore = readBytes(m_tb + QStringLiteral("installs.ini"));

    TThunderbirdProfiles registry(m_tb);
    QVERIFY(registry.DiscoverProfiles());
    // Outside the data folder and containing a space and a non-ASCII letter, so it must be stored
    // absolute and encoded as UTF-8.
    const QString moved = m_dir->path() + QStringLiteral("/Mail/Jürgen neu");
    QString error;
    // The default profile moves out of the data folder: absolute path, defaults follow.
    QVERIFY2(registry.UpdateProfileEntry(QStringLiteral("default-release"), moved + u'/', &error),
             qPrintable(error));
    // Only the IsRelative and Path lines of the moved profile and its install Default change, in
    // place. The trailing slash passed in is not written.
    QByteArray expected = ini;
    const QByteArray movedBytes = moved.toUtf8();
    expected.replace("IsRelative=1\nPath=ydh0s1q3.default-release\n",
                     "IsRelative=0\nPath=" + movedBytes + "\n");
    expected.replace("[InstallFDC34C9F024745EB]\nDefault=ydh0s1q3.default-release\n",
                     "[InstallFDC34C9F024745EB]\nDefault=" + movedBytes + "\n");
    QCOMPARE(readBytes(m_tb + QStringLiteral("profiles.ini")), expected);
    QByteArray expectedInstalls = installsBefore;
    // installs.ini gets the same Default rewrite as the install section inside profiles.ini.
    expectedInstalls.replace("Default=ydh0s1q3.default-release", "Default=" + movedBytes);
    QCOMPARE(readBytes(m_tb + QStringLiteral("installs.ini")), expectedInstalls);
    // The in-memory list is updated too, with no second discovery.
    QCOMPARE(registry.Profiles().GetFullPath(QStringLiteral("default-release")), moved);
    QCOMPARE(registry.Profiles().GetPathName(QStringLiteral("default-release")), moved);

    // Back into the data folder, as a relative path; the absolute profile stays untouched.
    const QByteArray before = readBytes(m_tb + QStringLiteral("profiles.ini"));
    // A target under m_tb is stored relative, as its name below the data folder.
    QVERIFY(registry.UpdateProfileEntry(QStringLiteral("default-release"), m_tb + QStringLiteral("neu.ä"),
                                        &error));
    expected = before;
    // IsRelative flips back to 1 and the new name is written in UTF-8 to match the file.
    expected.replace("IsRelative=0\nPath=" + movedBytes + "\n", "IsRelative=1\nPath=neu.\xC3\xA4\n");
    expected.replace("Default=" + movedBytes + "\n", "Default=neu.\xC3\xA4\n");
    QCOMPARE(readBytes(m_tb + QStringLiteral("profiles.ini")), expected);
    QCOMPARE(registry.Profiles().GetPathName(QStringLiteral("default-release")),
             QStringLiteral("<Thunderbird>/neu.ä"));
}

void TestThunderbirdProfiles::writeBackEncodings_data()
{
    QTest::addColumn<QByteArray>("bom");
    QTest::addColumn<QString>("codec"); // utf8, utf16le, utf16be, ansi
    QTest::addColumn<QString>("eol");
    // An ASCII-only file with LF must stay UTF-8 when the non-ASCII é is written into it.
    QTest::newRow("ascii lf stays utf-8") << QByteArray() << "utf8"
                                          << "\n";
    QTest::newRow("utf-8 bom crlf") << QByteArray("\xEF\xBB\xBF") << "utf8"
                                    << "\r\n";
    QTest::newRow("utf-16le bom crlf") << QByteArray("\xFF\xFE") << "utf16le"
                                       << "\r\n";
    QTest::newRow("utf-16be bom lf") << QByteArray("\xFE\xFF") << "utf16be"
                                     << "\n";
    // é exists in Windows-1252, so this row can be written back without loss.
    QTest::newRow("windows-1252 crlf") << QByteArray() << "ansi"
                                       << "\r\n";
}

void TestThunderbirdProfiles::writeBackEncodings()
{
    QFETCH(QByteArray, bom);
    QFETCH(QString, codec);
    QFETCH(QString, eol);
    // Encodes both the starting file and the expected result the same way, so the comparison shows
    // that the byte-order mark, line ends and encoding all survive the write.
    const auto encode = [&](QString text) {
        // Line ends are swapped before encoding, so CRLF also ends up as two UTF-16 code units.
        text.replace(QLatin1Char('\n'), eol);
        if (codec == QLatin1String("utf16le"))
            return bom + utf16le(text);
        if (codec == QLatin1String("utf16be")) {
            QByteArray out = bom;
            for (QChar c : text)
                out += char(c.unicode() >> 8), out += char(c.unicode() & 0xFF);
            return out;
        }
        if (codec == QLatin1String("ansi"))
            return bom + text.toLatin1();
        return bom + text.toUtf8();
    };
    // An ASCII-only file in the 1252 case must still be recognised as 1252: give it a 1252 name.
    const QString nameLine =
        codec == QLatin1String("ansi") ? QStringLiteral("Name=Jörg\n") : QStringLiteral("Name=jo\n");
    // A relative profile, an install section with a default plus an extra Locked key, and a
    // matching installs.ini.
    const QString before =
        QStringLiteral("[General]\nStartWithLastProfile=1\n\n[Profile0]\n") + nameLine +
        QStringLiteral("IsRelative=1\nPath=p.old\n\n[InstallAB]\nDefault=p.old\nLocked=1\n");
    writeBytes(m_tb + QStringLiteral("profiles.ini"), encode(before));
    writeBytes(m_tb + QStringLiteral("installs.ini"), encode(QStringLiteral("[AB]\nDefault=p.old\n")));
    QVERIFY(QDir().mkpath(m_tb + QStringLiteral("p.old")));
    TThunderbirdProfiles registry(m_tb);
    QVERIFY(registry.DiscoverProfiles());
    QString error;
    // Key(0) is used because the profile name differs between rows.
    QVERIFY2(
        registry.UpdateProfileEntry(registry.Profiles().Key(0), m_tb + QStringLiteral("p.neu.é"), &error),
        qPrintable(error));
    // Every p.old changes: the Path, and the install Default in both files.
    QString after = before;
    after.replace(QStringLiteral("p.old"), QStringLiteral("p.neu.é"));
    QCOMPARE(readBytes(m_tb + QStringLiteral("profiles.ini")), encode(after));
    QCOMPARE(readBytes(m_tb + QStringLiteral("installs.ini")),
             encode(QStringLiteral("[AB]\nDefault=p.neu.é\n")));
}

void TestThunderbirdProfiles::writeBackIntoDataFolder()
{
    // The file ends without a line end, and the path is absolute at first.
    writeBytes(m_tb + QStringLiteral("profiles.ini"),
               "[Profile0]\nName=x\nIsRelative=0\nPath=" + QFile::encodeName(m_work) + "\nDefault=1");
    QVERIFY(QDir().mkpath(m_work));
    TThunderbirdProfiles registry(m_tb);
    QVERIFY(registry.DiscoverProfiles());
    // Passing the data folder itself yields an empty relative path.
    QVERIFY(registry.UpdateProfileEntry(QStringLiteral("x"), m_tb));
    // The last line had no line end and keeps having none.
    QCOMPARE(readBytes(m_tb + QStringLiteral("profiles.ini")),
             QByteArray("[Profile0]\nName=x\nIsRelative=1\nPath=\nDefault=1"));
    // An empty relative path is shown as the bare <Thunderbird>/ prefix.
    QCOMPARE(registry.Profiles().GetPathName(QStringLiteral("x")), QStringLiteral("<Thunderbird>/"));
}

void TestThunderbirdProfiles::writeBackRefusesLossyText()
{
    // The ö byte alone is not valid UTF-8, so the file is read as Windows-1252.
    const QByteArray ini("[Profile0]\r\nName=J\xF6rg\r\nPath=a\r\n");
    writeBytes(m_tb + QStringLiteral("profiles.ini"), ini);
    QVERIFY(QDir().mkpath(m_tb + QStringLiteral("a")));
    TThunderbirdProfiles registry(m_tb);
    QVERIFY(registry.DiscoverProfiles());
    QCOMPARE(registry.TbEnc(), ProfileIniFile::enAnsi);
    QString error;
    // The Cyrillic target cannot be written in Windows-1252. The update fails, names profiles.ini
    // in the error, and leaves the file byte for byte.
    QVERIFY(!registry.UpdateProfileEntry(QStringLiteral("Jörg"), m_dir->path() + QStringLiteral("/Почта"),
                                         &error));
    QVERIFY(error.contains(QStringLiteral("profiles.ini")));
    QCOMPARE(readBytes(m_tb + QStringLiteral("profiles.ini")), ini);
}

void TestThunderbirdProfiles::writeBackAddsMissingKey()
{
    // Without IsRelative (relative by default) and Name (default-release by default).
    writeBytes(m_tb + QStringLiteral("profiles.ini"),
               "[Profile0]\r\nPath=x\r\n\r\n[General]\r\nVersion=2\r\n");
    QVERIFY(QDir().mkpath(m_tb + QStringLiteral("x")));
    TThunderbirdProfiles registry(m_tb);
    QVERIFY(registry.DiscoverProfiles());
    // Path is rewritten in place, and the missing IsRelative=0 is added after the section's last
    // key, before the blank line, using the file's CRLF. The absent Name stays absent.
    QVERIFY(registry.UpdateProfileEntry(QStringLiteral("default-release"), m_work));
    QCOMPARE(readBytes(m_tb + QStringLiteral("profiles.ini")),
             "[Profile0]\r\nPath=" + QFile::encodeName(m_work) +
                 "\r\nIsRelative=0\r\n\r\n[General]\r\nVersion=2\r\n");
}

void TestThunderbirdProfiles::writeBackAfterRegistryChanged()
{
    writeBytes(m_tb + QStringLiteral("profiles.ini"),
               "[Profile0]\nName=a\nPath=a\n\n[Profile1]\nName=b\nPath=b\n");
    QVERIFY(QDir().mkpath(m_tb + QStringLiteral("a")));
    QVERIFY(QDir().mkpath(m_tb + QStringLiteral("b")));
    TThunderbirdProfiles registry(m_tb);
    QVERIFY(registry.DiscoverProfiles());
    // Thunderbird removed profile a and renumbered; it also wrote a byte-order mark.
    const QByteArray now("\xEF\xBB\xBF[Profile0]\nName=b\nPath=b\n");
    writeBytes(m_tb + QStringLiteral("profiles.ini"), now);
    QString error;
    // Profile a no longer exists in the file, so the update fails with a not-found message.
    QVERIFY(!registry.UpdateProfileEntry(QStringLiteral("a"), m_work, &error));
    QCOMPARE(error, QStringLiteral("Profile \"a\" not found!"));
    // b still exists, but after the file changed even b is refused, and the file stays byte for
    // byte as Thunderbird left it.
    QVERIFY(!registry.UpdateProfileEntry(QStringLiteral("b"), m_work, &error));
    QCOMPARE(readBytes(m_tb + QStringLiteral("profiles.ini")), now);
    // After a fresh discovery the update goes through, keeping the byte-order mark and LF line
    // ends and adding the missing IsRelative=0.
    QVERIFY(registry.DiscoverProfiles());
    QVERIFY(registry.UpdateProfileEntry(QStringLiteral("b"), m_work, &error));
    QCOMPARE(readBytes(m_tb + QStringLiteral("profiles.ini")),
             "\xEF\xBB\xBF[Profile0]\nName=b\nPath=" + QFile::encodeName(m_work) + "\nIsRelative=0\n");
}

// Runs the tests under a QCoreApplication; the .moc include below is needed because Q_OBJECT is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestThunderbirdProfiles)
#include "tst_thunderbirdprofiles.moc"
