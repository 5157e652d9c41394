/*
 * Checks user and host names from a fake and from the real system environment, the version record
 * of the running test binary, special folders resolved under XDG rules, and program-files folders.
 * Tests that change HOME, XDG variables or ProgramW6432 put them back before comparing, because a
 * failing QCOMPARE returns at once.
 */
#include "foundation/system/fakesystemenvironment.h"
#include "foundation/system/folders.h"
#include "foundation/system/identity.h"
#include "foundation/system/linuxsystemenvironment.h"
#include "foundation/versioninfo.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace qv;
using namespace Qt::StringLiterals;

namespace {

// Starts the program, waits up to five seconds and returns its standard output with the blanks
// trimmed. If the program does not start or run to the end, whatever was read is returned,
// possibly empty, and the comparison fails instead of hanging.
QString output(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(5000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

class TestIdentity : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void namesFromEnvironment()
    {
        // The lookups are expected to report the fake's user and host while env exists.
        FakeSystemEnvironment env;
        QCOMPARE(GetUserName(), u"anna"_s);
        QCOMPARE(GetComputerName(), u"box"_s);
        // The extended name joins user and host with '@'. With the host cleared, only the user is
        // left, without the '@'.
        QCOMPARE(GetUserNameEx(), u"anna@box"_s);
        env.host.clear();
        QCOMPARE(GetUserNameEx(), u"anna"_s);
    }

    void realNamesMatchTheSystem()
    {
        LinuxSystemEnvironment env;
        // The reference values come from id -un and uname -n on the same machine.
        QCOMPARE(env.userName(), output(u"id"_s, {u"-un"_s}));
        QCOMPARE(env.hostName(), output(u"uname"_s, {u"-n"_s}));
    }

    void versionRecordOfTheRunningProgram_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        const QString version = QString::fromUtf8(qvVersionRecord.version);
        // An empty file name stands for the running program. Passing its path explicitly must give
        // the same version.
        QTest::newRow("own version") << QString() << u"FileVersion"_s << version;
        QTest::newRow("own product version")
            << QCoreApplication::applicationFilePath() << u"ProductVersion"_s << version;
        // Both names are expected to be the test binary's base name.
        QTest::newRow("internal name") << QString() << u"InternalName"_s << u"tst_identity"_s;
        QTest::newRow("original file name") << QString() << u"OriginalFileName"_s << u"tst_identity"_s;
        // A key the record lacks gives an empty string, and so does a file without a record, such
        // as /bin/sh.
        QTest::newRow("no such key") << QString() << u"CompanyName"_s << QString();
        QTest::newRow("other file") << u"/bin/sh"_s << u"FileVersion"_s << QString();
    }
    void versionRecordOfTheRunningProgram()
    {
        QFETCH(QString, file);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QCOMPARE(GetVersionString(file, key), value);
    }

    void specialFoldersFollowXdg()
    {
        QTemporaryDir dir;
        const QString home = dir.path();
        // The old values are saved first so that they can be restored before the first comparison.
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        const QByteArray oldData = qgetenv("XDG_DATA_HOME");
        qputenv("HOME", home.toUtf8());
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DATA_HOME");
        QVERIFY(QDir().mkpath(home + u"/.config"_s));
        QVERIFY(QDir().mkpath(home + u"/.local/share/applications"_s));
        QVERIFY(QDir().mkpath(home + u"/Dokumente"_s));
        QVERIFY(QDir().mkpath(home + u"/Arbeitsfläche"_s));
        QFile dirs(home + u"/.config/user-dirs.dirs"_s);
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        // Both folders are given relative to $HOME. Arbeitsfläche, which is not ASCII, is written
        // as the literal's bytes, so the lookup has to read them back as the same name.
        dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\nXDG_DESKTOP_DIR=\"$HOME/Arbeitsfläche\"\n");
        dirs.close();

        const QString documents = GetSpecialFolder(sfPersonal);
        const QString desktop = GetSpecialFolder(sfDesktopDirectory);
        const QString desktop0 = GetSpecialFolder(sfDesktop);
        const QString appData = GetSpecialFolder(sfAppData);
        const QString localAppData = GetSpecialFolder(sfLocalAppData);
        const QString profile = GetSpecialFolder(sfProfile);
        const QString programs = GetSpecialFolder(sfPrograms);
        const QString startup = GetSpecialFolder(sfStartup); // not created: empty
        const QString favorites = GetSpecialFolder(sfFavorites);

        // A variable that was unset, or set but empty, comes out unset after these lines.
        qputenv("HOME", oldHome);
        qputenv("XDG_CONFIG_HOME", oldConfig);
        qputenv("XDG_DATA_HOME", oldData);
        if (oldConfig.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        if (oldData.isEmpty())
            qunsetenv("XDG_DATA_HOME");

        // Documents and desktop come from user-dirs.dirs. appData and localAppData fall back to
        // ~/.config and ~/.local/share because the XDG variables were unset.
        QCOMPARE(documents, home + u"/Dokumente"_s);
        QCOMPARE(desktop, home + u"/Arbeitsfläche"_s);
        QCOMPARE(desktop0, desktop);
        QCOMPARE(appData, home + u"/.config"_s);
        QCOMPARE(localAppData, home + u"/.local/share"_s);
        QCOMPARE(profile, home);
        QCOMPARE(programs, home + u"/.local/share/applications"_s);
        QCOMPARE(startup, QString());
        QCOMPARE(favorites, QString());
    }

    void programFilesFolders()
    {
        // The parent of the folder holding the test binary, cleaned; for example, /build/bin/..
        // becomes /build.
        const QString prefix = QDir::cleanPath(QCoreApplication::applicationDirPath() + u"/.."_s);
        QCOMPARE(GetSpecialFolder(sfProgramFiles), prefix);
        QCOMPARE(GetProgramFilesFolder(0), prefix);
        // With ProgramW6432 set, argument 4 is expected to return that value. Once it is unset, it
        // falls back to the prefix.
        qputenv("ProgramW6432", "/opt/programs64");
        QCOMPARE(GetProgramFilesFolder(4), u"/opt/programs64"_s);
        qunsetenv("ProgramW6432");
        QCOMPARE(GetProgramFilesFolder(4), prefix);
        // Both the Windows folder and sfWindows are expected to be /usr.
        QCOMPARE(GetWindowsFolder(), u"/usr"_s);
        QCOMPARE(GetSpecialFolder(sfWindows), u"/usr"_s);
    }
};

QTEST_GUILESS_MAIN(TestIdentity)
#include "tst_identity.moc"
