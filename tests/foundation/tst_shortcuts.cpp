/*
 * Checks the desktop-entry shortcuts. DesktopEntry's static helpers turn a word list into an Exec
 * line and back, and escape and unescape key values. CreateShortcut and ReadShortcut write and
 * read whole .desktop files. A FakeSystemEnvironment on the stack collects, in its trusted list,
 * the files that CreateShortcut marks as trusted. Two cases need external tools and skip when they
 * are missing. linuxFoldersFollowXdg uses the real LinuxSystemEnvironment with a temporary
 * XDG_CONFIG_HOME.
 */
#include "foundation/system/desktopentry.h"
#include "foundation/system/fakesystemenvironment.h"
#include "foundation/system/linuxsystemenvironment.h"
#include "foundation/system/shortcuts.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

using namespace qv;
using namespace Qt::StringLiterals;

namespace {

// An empty result stands for both an unreadable file and an empty one.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestShortcuts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row must hold both ways. execLine quotes a word only when needed, escapes a quote, $, a
    // backquote and a backslash inside quotes, and doubles every %, quoted or not. An empty word
    // becomes "".
    void quotesExec_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << QStringList{u"/usr/bin/quillbox"_s, u"Profile0"_s, u"/force"_s}
                               << u"/usr/bin/quillbox Profile0 /force"_s;
        QTest::newRow("blank") << QStringList{u"/opt/my apps/quillbox"_s, u"/hide"_s}
                               << u"\"/opt/my apps/quillbox\" /hide"_s;
        QTest::newRow("specials") << QStringList{u"x"_s, u"a\"b"_s, u"$HOME"_s, u"`x`"_s, u"c:\\d"_s}
                                  << u"x \"a\\\"b\" \"\\$HOME\" \"\\`x\\`\" \"c:\\\\d\""_s;
        QTest::newRow("percent") << QStringList{u"x"_s, u"100%"_s} << u"x 100%%"_s;
        QTest::newRow("quoted percent") << QStringList{u"x"_s, u"a %b"_s} << u"x \"a %%b\""_s;
        QTest::newRow("empty word") << QStringList{u"x"_s, QString()} << u"x \"\""_s;
    }
    void quotesExec()
    {
        QFETCH(QStringList, words);
        QFETCH(QString, exec);
        QCOMPARE(DesktopEntry::execLine(words), exec);
        // execWords reverses execLine and gives the original words back.
        QCOMPARE(DesktopEntry::execWords(exec), words);
    }

    void dropsFieldCodes()
    {
        // Field codes such as %U and %f are dropped from the words.
        QCOMPARE(DesktopEntry::execWords(u"prog %U --x %f"_s), QStringList({u"prog"_s, u"--x"_s}));
    }

    void escapesValues()
    {
        // escapeValue turns a backslash into two and a line feed into \n. unescapeValue also reads
        // \s as a blank and \t as a tab.
        QCOMPARE(DesktopEntry::escapeValue(u"a\\b\nc"_s), u"a\\\\b\\nc"_s);
        QCOMPARE(DesktopEntry::unescapeValue(u"\\sa\\\\b\\tc"_s), u" a\\b\tc"_s);
    }

    void mapsLinkNames()
    {
        // A .lnk ending is replaced, a missing ending is appended and a .desktop ending is kept.
        QCOMPARE(DesktopFileName(u"/d/Backup mail.lnk"_s), u"/d/Backup mail.desktop"_s);
        QCOMPARE(DesktopFileName(u"/d/Backup"_s), u"/d/Backup.desktop"_s);
        QCOMPARE(DesktopFileName(u"/d/Backup.desktop"_s), u"/d/Backup.desktop"_s);
    }

    void writesAndReadsShortcut()
    {
        QTemporaryDir dir;
        FakeSystemEnvironment env;
        const QString link = dir.path() + u"/Backup Profile 1.lnk"_s;
        const QString file = dir.path() + u"/Backup Profile 1.desktop"_s;
        // The argument string is split like a command line, so the quoted /log word keeps its
        // blank. In the file its backslash appears four times, doubled once by Exec quoting and
        // again by value escaping, and its percent is doubled.
        QCOMPARE(CreateShortcut(link, u"/usr/bin/quillbox"_s, u"/usr/share/icons/quillbox.png"_s,
                                u"Profile1 /prompt:delay \"/log:C:\\mail 100%\""_s, u"/home/anna/Backups"_s,
                                u"Back up mail"_s, 0, true),
                 0);
        QCOMPARE(readAll(file),
                 QByteArray("[Desktop Entry]\n"
                            "Type=Application\n"
                            "Version=1.0\n"
                            "Name=Backup Profile 1\n"
                            "Comment=Back up mail\n"
                            "Exec=/usr/bin/quillbox Profile1 /prompt:delay \"/log:C:\\\\\\\\mail 100%%\"\n"
                            "Icon=/usr/share/icons/quillbox.png\n"
                            "Path=/home/anna/Backups\n"
                            "Terminal=false\n"
                            "X-Quorvane-RunAsAdmin=true\n"));
        // The file is made executable for its owner and passed to the environment's trusted
        // marking exactly once.
        QVERIFY(QFileInfo(file).permissions() & QFile::ExeOwner);
        QCOMPARE(env.trusted, QStringList{file});

        QString target, arguments, workDir, description;
        bool admin = false;
        // ReadShortcut returns 0 and undoes both escaping layers, giving the argument string back
        // exactly as it was passed.
        QCOMPARE(ReadShortcut(link, target, arguments, workDir, description, admin), 0);
        QCOMPARE(target, u"/usr/bin/quillbox"_s);
        QCOMPARE(arguments, u"Profile1 /prompt:delay \"/log:C:\\mail 100%\""_s);
        QCOMPARE(workDir, u"/home/anna/Backups"_s);
        QCOMPARE(description, u"Back up mail"_s);
        QVERIFY(admin);
    }

    void shortFormUsesProgramIcon()
    {
        QTemporaryDir dir;
        FakeSystemEnvironment env;
        const QString link = dir.path() + u"/Dev.desktop"_s;
        // In this shorter form the third argument is the argument string, not an icon. Icon
        // therefore falls back to the program's file name, and the empty folder, description and
        // admin keys are left out.
        QCOMPARE(CreateShortcut(link, u"/opt/qv/bin/handcrate"_s, u"/force /close"_s, QString(), QString()),
                 0);
        const QByteArray text = readAll(link);
        QVERIFY(text.contains("\nIcon=handcrate\n"));
        QVERIFY(!text.contains("Path="));
        QVERIFY(!text.contains("Comment="));
        QVERIFY(!text.contains("RunAsAdmin"));
    }

    void readFailures()
    {
        QTemporaryDir dir;
        QString t, a, w, d;
        bool admin = true;
        // Failures come back as errno values. A missing file gives ENOENT, and a file without a
        // desktop entry group gives EINVAL; the admin flag starts true here.
        QCOMPARE(ReadShortcut(dir.path() + u"/none.lnk"_s, t, a, w, d, admin), ENOENT);
        QFile junk(dir.path() + u"/junk.desktop"_s);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a desktop file\n");
        junk.close();
        QCOMPARE(ReadShortcut(junk.fileName(), t, a, w, d, admin), EINVAL);
        FakeSystemEnvironment env;
        // CreateShortcut returns ENOENT when the folder does not exist and EINVAL for an empty
        // program.
        QCOMPARE(CreateShortcut(dir.path() + u"/no/such/folder/x"_s, u"/bin/true"_s, QString(), QString(),
                                QString()),
                 ENOENT);
        QCOMPARE(CreateShortcut(dir.path() + u"/x"_s, QString(), QString(), QString(), QString()), EINVAL);
    }

    void validatesWithDesktopFileValidate()
    {
        const QString validator = QStandardPaths::findExecutable(u"desktop-file-validate"_s);
        if (validator.isEmpty())
            QSKIP("desktop-file-validate is not installed");
        QTemporaryDir dir;
        FakeSystemEnvironment env;
        const QString link = dir.path() + u"/Mail backup.desktop"_s;
        // The arguments carry $, backquotes, a backslash and %, so the quoting is checked for a
        // valid file as well as for a round trip.
        QCOMPARE(CreateShortcut(link, u"/usr/bin/quillbox"_s, u"/usr/share/icons/hicolor/48x48/apps/q.png"_s,
                                u"Profile1 \"/x:$a `b` c:\\d 5%\" /hide"_s, u"/home/anna"_s,
                                u"Backup;of mail"_s, 0, true),
                 0);
        QProcess p;
        p.start(validator, {link});
        QVERIFY(p.waitForFinished(10000));
        const QByteArray output = p.readAllStandardOutput() + p.readAllStandardError();
        // Any output containing "error" fails the case even with exit code 0, and that output
        // becomes the failure message.
        QVERIFY2(p.exitCode() == 0 && !output.contains("error"), output.constData());
    }

    void launchedArgumentsArriveUnchanged()
    {
        // The desktop's own launcher must hand the program exactly our words.
        const QString gio = QStandardPaths::findExecutable(u"gio"_s);
        if (gio.isEmpty())
            QSKIP("gio is not installed");
        QTemporaryDir dir;
        FakeSystemEnvironment env;
        // The script's name contains a blank. The script writes each argument on its own line to
        // args.txt beside itself.
        const QString script = dir.path() + u"/print args"_s;
        QFile s(script);
        QVERIFY(s.open(QIODevice::WriteOnly));
        s.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.txt\"\n");
        s.close();
        QVERIFY(s.setPermissions(s.permissions() | QFile::ExeOwner));
        const QString link = dir.path() + u"/Launch.desktop"_s;
        // The expected output shows what each word must become. The quote run yields q"x, while
        // $HOME, `id`, 50% and the backslash stay literal.
        const QString arguments = u"Profile1 \"a b\" \"q\"\"\"x\" $HOME `id` 50% back\\slash"_s;
        QCOMPARE(CreateShortcut(link, script, arguments, dir.path(), QString()), 0);
        QProcess p;
        p.start(gio, {u"launch"_s, link});
        QVERIFY(p.waitForFinished(10000));
        if (p.exitCode() != 0)
            QSKIP("gio cannot launch here");
        const QString out = dir.path() + u"/args.txt"_s;
        // The launcher can return before the script has run, so the file is polled for up to 5 s
        // and then given 100 ms more to finish writing.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(out).size() > 0, 5000);
        QTest::qWait(100);
        QCOMPARE(QString::fromUtf8(readAll(out)), u"Profile1\na b\nq\"x\n$HOME\n`id`\n50%\nback\\slash\n"_s);
        QString target, readArguments, workDir, description;
        bool admin = true;
        // Reading back gives the arguments exactly as passed. admin becomes false because the file
        // has no admin key.
        QCOMPARE(ReadShortcut(link, target, readArguments, workDir, description, admin), 0);
        QCOMPARE(readArguments, arguments);
        QCOMPARE(target, script);
        QVERIFY(!admin);
    }

    void linuxFoldersFollowXdg()
    {
        QTemporaryDir dir;
        // The old value is kept for restoring at the end. user-dirs.dirs in the config folder
        // names the desktop folder, and $HOME in it is expanded.
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
        QFile dirs(dir.path() + u"/user-dirs.dirs"_s);
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
        dirs.close();
        LinuxSystemEnvironment env;
        QCOMPARE(env.desktopFolder(), QDir::homePath() + u"/Schreibtisch"_s);
        // The autostart folder is the autostart subfolder of XDG_CONFIG_HOME.
        QCOMPARE(env.autostartFolder(), dir.path() + u"/autostart"_s);
        // Without the metadata daemon the trusted mark fails, which is harmless.
        const QString link = dir.path() + u"/x.desktop"_s;
        QCOMPARE(CreateShortcut(link, u"/bin/true"_s, QString(), QString(), QString()), 0);
        qputenv("XDG_CONFIG_HOME", oldConfig);
    }
};

QTEST_GUILESS_MAIN(TestShortcuts)
#include "tst_shortcuts.moc"
