/*
 * Tests qvtool ini by starting the tool with a fixed language environment against a settings file
 * that init rewrites in a temporary directory before each test. Read commands must print values
 * and leave the file's bytes unchanged. A write turns the file into UTF-16LE with a byte order
 * mark and CRLF lines, and adds a [Unicode] section. The expected bytes are built with utf16le.
 * Other tests cover names that are refused because they could not be read back, translated
 * messages, an installed copy, and a full file system. Every error case expects exit 2 and a
 * message on stderr.
 */
#include "common/testutil.h"

#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

// qvtool ini as scripts use it: values in, exact file bytes out, exit codes and messages.
namespace {

// Builds the exact bytes of a written file: the FF FE byte order mark followed by the text encoded
// as UTF-16LE.
QByteArray utf16le(const QString &text)
{
    QStringEncoder encoder(QStringEncoder::Utf16LE);
    return QByteArray("\xFF\xFE", 2) + QByteArray(encoder.encode(text));
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // Gives an empty array when the file cannot be opened, so a missing file compares equal to an
    // empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // On failure QVERIFY returns only from this helper, but the failure is still recorded for the
    // running test.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Runs `program` (default: the built qvtool) with a chosen system language.
qvtest::RunResult ini(const QStringList &args, const QByteArray &lang = QByteArray("C.UTF-8"),
                      const QString &program = qvtest::binPath(QStringLiteral("qvtool")))
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL and LC_MESSAGES are removed and LANGUAGE is emptied because they would take
    // precedence over LANG; with them gone, the lang argument alone picks the message language.
    env.insert(QStringLiteral("LANG"), QString::fromUtf8(lang));
    env.insert(QStringLiteral("LANGUAGE"), QString());
    env.remove(QStringLiteral("LC_ALL"));
    env.remove(QStringLiteral("LC_MESSAGES"));
    // QV_LOCALE_DIR is dropped so that a value set in the calling environment does not reach the
    // tool.
    env.remove(QStringLiteral("QV_LOCALE_DIR"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, QStringList{QStringLiteral("ini")} + args);
    qvtest::RunResult r;
    // After 60 seconds without an exit, r is returned without being filled in from the process.
    if (!p.waitForFinished(60000))
        return r;
    // A crash is reported as -1, so it cannot pass for an expected exit code.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

} // namespace

class TestIniCmd : public QObject {
    Q_OBJECT
private:
    // One temporary directory serves all test functions; init rewrites the same file in it before
    // each one.
    QTemporaryDir m_dir;
    QString m_file; // an ANSI file as another program would have left it

private Q_SLOTS:
    void init()
    {
        m_file = m_dir.filePath(QStringLiteral("Quorvane.ini"));
        // A comment line, spaces around "=", a single non-UTF-8 byte, a hex value and a section
        // with no keys, written with CRLF; get must return the byte as UTF-8 "ü".
        writeFile(m_file,
                  QByteArray("; written elsewhere\r\n[Main]\r\nName = M\xFCller\r\nSize=0x1F\r\nOn=2\r\n"
                             "Off=no\r\n[Empty]\r\n"));
    }

    void reads_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");
        // Section and key are matched ignoring case, and the blanks around "=" are not part of the
        // value.
        QTest::newRow("get") << QStringList{QStringLiteral("get"), QStringLiteral("main"),
                                            QStringLiteral("NAME")}
                             << 0 << QByteArray("M\xC3\xBCller\n");
        // With a default, a missing key prints the default and exits 0; without one, the next row
        // expects exit 1 and no output.
        QTest::newRow("get default") << QStringList{QStringLiteral("get"), QStringLiteral("Main"),
                                                    QStringLiteral("x"), QStringLiteral("dflt")}
                                     << 0 << QByteArray("dflt\n");
        QTest::newRow("get missing") << QStringList{QStringLiteral("get"), QStringLiteral("Main"),
                                                    QStringLiteral("x")}
                                     << 1 << QByteArray();
        // "0x1F" is read as hex, giving 31, so the default 5 is not used.
        QTest::newRow("get-int hex") << QStringList{QStringLiteral("get-int"), QStringLiteral("Main"),
                                                    QStringLiteral("Size"), QStringLiteral("5")}
                                     << 0 << QByteArray("31\n");
        // "M\xFCller" is not a number, so the default is printed; -9000000000 lies outside 32-bit
        // range and still comes back unchanged.
        QTest::newRow("get-int not a number")
            << QStringList{QStringLiteral("get-int"), QStringLiteral("Main"), QStringLiteral("Name"),
                           QStringLiteral("-9000000000")}
            << 0 << QByteArray("-9000000000\n");
        // The stored "2" counts as true, so the default 0 is not used.
        QTest::newRow("get-bool two") << QStringList{QStringLiteral("get-bool"), QStringLiteral("Main"),
                                                     QStringLiteral("On"), QStringLiteral("0")}
                                      << 0 << QByteArray("1\n");
        // With default true, "no" gives 1, so it is not read as false here.
        QTest::newRow("get-bool word") << QStringList{QStringLiteral("get-bool"), QStringLiteral("Main"),
                                                      QStringLiteral("Off"), QStringLiteral("true")}
                                       << 0 << QByteArray("1\n");
        // Sections come in file order, and the comment line is not reported.
        QTest::newRow("sections") << QStringList{QStringLiteral("sections")} << 0
                                  << QByteArray("Main\nEmpty\n");
        // Keys are listed with their stored case and in file order, although the section is given
        // as "MAIN".
        QTest::newRow("keys") << QStringList{QStringLiteral("keys"), QStringLiteral("MAIN")} << 0
                              << QByteArray("Name\nSize\nOn\nOff\n");
        // Dump writes LF lines, no blanks around "=", UTF-8 values and an empty line after each
        // section.
        QTest::newRow("dump") << QStringList{QStringLiteral("dump")} << 0
                              << QByteArray(
                                     "[Main]\nName=M\xC3\xBCller\nSize=0x1F\nOn=2\nOff=no\n\n[Empty]\n\n");
    }
    void reads()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);
        // The settings file always comes right after the subcommand.
        args.insert(1, m_file);
        const QByteArray before = readFile(m_file);
        const auto r = ini(args);
        QCOMPARE(r.exitCode, exitCode);
        QCOMPARE(r.out, out);
        QCOMPARE(readFile(m_file), before); // reading never writes
    }

    void setUpdatesInPlace()
    {
        // "MAIN"/"size" updates the existing Size line, which keeps its stored case. "$20" is
        // stored as given and is later read by get-int as hex 32.
        auto r = ini({QStringLiteral("set"), m_file, QStringLiteral("MAIN"), QStringLiteral("size"),
                      QStringLiteral("$20")});
        QCOMPARE(r.exitCode, 0);
        // The new section goes after the [Unicode] section that the first write added, and "a b=c"
        // stays whole because only the first "=" splits the line.
        r = ini({QStringLiteral("set"), m_file, QStringLiteral("New"), QStringLiteral("Key"),
                 QStringLiteral("a b=c")});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(readFile(m_file),
                 utf16le(QStringLiteral("[Main]\r\nName=Müller\r\nSize=$20\r\nOn=2\r\nOff=no\r\n\r\n"
                                        "[Empty]\r\n\r\n[Unicode]\r\nEncoding=UTF-16LE\r\n\r\n"
                                        "[New]\r\nKey=a b=c\r\n\r\n")));
        r = ini({QStringLiteral("get-int"), m_file, QStringLiteral("main"), QStringLiteral("size"),
                 QStringLiteral("0")});
        QCOMPARE(r.out, QByteArray("32\n"));
    }

    void eraseAndDelete()
    {
        // Erase-values removes the keys of [Main] but keeps its header, as the expected bytes
        // show.
        QCOMPARE(ini({QStringLiteral("erase-values"), m_file, QStringLiteral("main")}).exitCode, 0);
        QCOMPARE(ini({QStringLiteral("set"), m_file, QStringLiteral("Empty"), QStringLiteral("a"),
                      QStringLiteral("1")})
                     .exitCode,
                 0);
        QCOMPARE(ini({QStringLiteral("set"), m_file, QStringLiteral("Empty"), QStringLiteral("b"),
                      QStringLiteral("2")})
                     .exitCode,
                 0);
        // Delete removes the single key "a", matched as "A" in section "empty", and leaves "b" in
        // place.
        QCOMPARE(
            ini({QStringLiteral("delete"), m_file, QStringLiteral("empty"), QStringLiteral("A")}).exitCode,
            0);
        QCOMPARE(readFile(m_file), utf16le(QStringLiteral("[Main]\r\n\r\n[Empty]\r\nb=2\r\n\r\n"
                                                          "[Unicode]\r\nEncoding=UTF-16LE\r\n\r\n")));
    }

    void errors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("message");
        // A directory named like an ini file cannot be read, and a path with no parent folder
        // cannot be written; the exact path must appear in the message.
        const QString folder = m_dir.filePath(QStringLiteral("folder.ini"));
        QDir().mkpath(folder);
        const QString noDir = m_dir.filePath(QStringLiteral("no/such/x.ini"));
        QTest::newRow("unwritable") << QStringList{QStringLiteral("set"), noDir, QStringLiteral("a"),
                                                   QStringLiteral("b"), QStringLiteral("c")}
                                    << QByteArray("Error writing to \"" + noDir.toUtf8() + "\"");
        QTest::newRow("unreadable get")
            << QStringList{QStringLiteral("get"), folder, QStringLiteral("a"), QStringLiteral("b")}
            << QByteArray("cannot read settings file \"" + folder.toUtf8() + "\"");
        QTest::newRow("unreadable set")
            << QStringList{QStringLiteral("set"), folder, QStringLiteral("a"), QStringLiteral("b"),
                           QStringLiteral("c")}
            << QByteArray("cannot read settings file \"" + folder.toUtf8() + "\"");
        // "maybe" is not a valid boolean default, and the error names it.
        QTest::newRow("bad default") << QStringList{QStringLiteral("get-bool"), m_file, QStringLiteral("a"),
                                                    QStringLiteral("b"), QStringLiteral("maybe")}
                                     << QByteArray("maybe");
        QTest::newRow("too few arguments")
            << QStringList{QStringLiteral("set"), m_file, QStringLiteral("a")} << QByteArray("usage:");
        QTest::newRow("unknown") << QStringList{QStringLiteral("frobnicate"), m_file} << QByteArray("usage:");
    }
    void messagesFollowSystemLanguage()
    {
        const QString noDir = m_dir.filePath(QStringLiteral("no/such/x.ini"));
        // Under a German locale the same write failure must come out translated, with the path
        // still quoted.
        const auto r =
            ini({QStringLiteral("set"), noDir, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                QByteArray("de_DE.UTF-8"));
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains("Fehler beim Schreiben in \"" + noDir.toUtf8() + "\""), r.err.constData());
    }

    // An installed qvtool finds its catalogue and help pages under the install prefix.
    void installedToolFindsCatalogue()
    {
        // Installs the build tree to a temporary prefix and checks for the executable, the German
        // message catalogue and a help page. It then runs the installed copy under German, so
        // translations are found relative to the prefix.
        QTemporaryDir prefix;
        QProcess install;
        install.start(QStringLiteral("cmake"), {QStringLiteral("--install"), QStringLiteral(QV_BIN_DIR "/.."),
                                                QStringLiteral("--prefix"), prefix.path()});
        QVERIFY(install.waitForFinished(120000));
        QCOMPARE(install.exitCode(), 0);
        QVERIFY(QFileInfo(prefix.filePath(QStringLiteral("bin/qvtool"))).isExecutable());
        QVERIFY(
            QFileInfo::exists(prefix.filePath(QStringLiteral("share/locale/de/LC_MESSAGES/quorvane.mo"))));
        QVERIFY(QFileInfo::exists(prefix.filePath(QStringLiteral("share/quorvane/help/qv-qbox.html"))));
        const QString noDir = m_dir.filePath(QStringLiteral("no/such/x.ini"));
        const auto r =
            ini({QStringLiteral("set"), noDir, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                QByteArray("de_DE.UTF-8"), prefix.filePath(QStringLiteral("bin/qvtool")));
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains("Fehler beim Schreiben in"), r.err.constData());
    }

    // Names the file's reader could never give back as written are refused, and the file stays as it was.
    void refusesWhatCannotBeReadBack_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("message");
        // Each row gives section, key, value and a fragment of the expected message.
        const QString s = QStringLiteral("Main"), k = QStringLiteral("Key"), v = QStringLiteral("value");
        const QByteArray badKey("key \""), badSection("section name \""),
            badValue("the value cannot be stored");
        // "=" would split the key when read back, a leading ";" makes a comment, a leading "["
        // makes a section header, and a line break splits the line. Blanks at either end are
        // trimmed on reading.
        QTest::newRow("key with =") << s << QStringLiteral("a=b") << v << badKey;
        QTest::newRow("key starting with ;") << s << QStringLiteral(";comment") << v << badKey;
        QTest::newRow("key starting with [") << s << QStringLiteral("[x") << QStringLiteral("y]") << badKey;
        QTest::newRow("empty key") << s << QString() << v << badKey;
        QTest::newRow("key with line feed") << s << QStringLiteral("a\nb") << v << badKey;
        QTest::newRow("key with carriage return") << s << QStringLiteral("a\rb") << v << badKey;
        QTest::newRow("key with leading blank") << s << QStringLiteral(" a") << v << badKey;
        QTest::newRow("key with trailing tab") << s << QStringLiteral("a\t") << v << badKey;
        // "]" would end the section name early, and a trailing blank would be trimmed.
        QTest::newRow("section with ]") << QStringLiteral("a]b") << k << v << badSection;
        QTest::newRow("section with line break") << QStringLiteral("a\n[b") << k << v << badSection;
        QTest::newRow("empty section") << QString() << k << v << badSection;
        QTest::newRow("section with trailing blank") << QStringLiteral("Main ") << k << v << badSection;
        // The CRLF would start a new line that reads as a section header, and a value's leading
        // blank would be trimmed on reading.
        QTest::newRow("value with a line that makes a section")
            << s << k << QStringLiteral("x\r\n[Other]") << badValue;
        QTest::newRow("value with leading blank") << s << k << QStringLiteral(" x") << badValue;
    }
    void refusesWhatCannotBeReadBack()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, message);
        // The bytes are captured before the refused write and compared after it, so a refusal must
        // not touch the file.
        const QByteArray before = readFile(m_file);
        const auto r = ini({QStringLiteral("set"), m_file, section, key, value});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(message), r.err.constData());
        QCOMPARE(readFile(m_file), before);
    }

    // Unusual but sound names are stored and read back unchanged.
    void unusualNamesRoundTrip_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("inner blanks")
            << QStringLiteral("My Section") << QStringLiteral("a key") << QStringLiteral("a b");
        QTest::newRow("= in the value")
            << QStringLiteral("S") << QStringLiteral("k") << QStringLiteral("x=y");
        // ";" and "[" cause trouble only at the start of a key or line, and "]" only inside a
        // section name.
        QTest::newRow("; inside the key")
            << QStringLiteral("S") << QStringLiteral("a;b") << QStringLiteral(";v");
        QTest::newRow("[ inside the section")
            << QStringLiteral("a[b") << QStringLiteral("k]") << QStringLiteral("[v]");
        // An empty value is printed as just "\n" with exit 0, which tells it apart from a missing
        // key (exit 1).
        QTest::newRow("empty value") << QStringLiteral("S") << QStringLiteral("k") << QString();
    }
    void unusualNamesRoundTrip()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QCOMPARE(ini({QStringLiteral("set"), m_file, section, key, value}).exitCode, 0);
        const auto r = ini({QStringLiteral("get"), m_file, section, key});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, value.toUtf8() + "\n");
    }

    // A full disk: the system's reason, exit 2, and the file as it was (or none).
    void fullDiskKeepsTheFileAndSaysWhy()
    {
        // The test needs unshare to set up its private mount namespace, and is skipped without it.
        if (QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
            QSKIP("unshare is not available");
        QTemporaryDir mnt;
        const QString tool = qvtest::binPath(QStringLiteral("qvtool"));
        // In a private mount namespace: a 16 KiB file system, a settings file, then filled up.
        const QString script =
            QStringLiteral("mount -t tmpfs -o size=16k tmpfs \"$1\" || exit 77\n"
                           "\"$2\" ini set \"$1/old.ini\" Main Key old || exit 78\n"
                           "head -c 65536 /dev/zero > \"$1/fill\" 2>/dev/null\n"
                           "\"$2\" ini set \"$1/new.ini\" Main Key value; echo \"new=$?\"\n"
                           "\"$2\" ini set \"$1/old.ini\" Main Key \"$(head -c 6000 /dev/zero | tr '\\0' "
                           "x)\"; echo \"old=$?\"\n"
                           "\"$2\" ini get \"$1/old.ini\" Main Key\n"
                           "ls -A \"$1\"\n");
        // In the script, $1 is the mount point and $2 the tool. A failed mount exits 77 (skip),
        // and a failed first write exits 78. Writing 64 KiB to a 16 KiB file system fills it. Each
        // later set echoes its exit code, get prints the surviving value and ls lists what is
        // left.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("LANGUAGE"), QString());
        env.remove(QStringLiteral("LC_ALL"));
        env.remove(QStringLiteral("LC_MESSAGES"));
        p.setProcessEnvironment(env);
        // -U with -r gives an unprivileged user namespace mapped to root, and -m a private mount
        // namespace, so mount works without real privileges; the "sh" argument becomes $0.
        p.start(QStringLiteral("unshare"),
                {QStringLiteral("-Urm"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                 QStringLiteral("sh"), mnt.path(), tool});
        QVERIFY(p.waitForFinished(60000));
        const QByteArray out = p.readAllStandardOutput(), err = p.readAllStandardError();
        // Exit 77 or an error from unshare itself means the system does not allow these
        // namespaces, so the test is skipped instead of failing.
        if (p.exitCode() == 77 || (p.exitCode() != 0 && err.contains("unshare")))
            QSKIP("no private mount namespace here");
        QCOMPARE(p.exitCode(), 0);
        QVERIFY2(out.contains("new=2\n") && out.contains("old=2\n"), out.constData());
        // Exactly two messages, one for each failed set, and each must give the system's reason.
        QCOMPARE(err.count("No space left on device"), 2);
        QVERIFY2(!err.contains("Unknown error"), err.constData());
        // The old value survived, and no empty or temporary file was left.
        QVERIFY2(out.contains("\nold\nfill\nold.ini\n"), out.constData());
    }

    void errors()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, message);
        const auto r = ini(args);
        // Every error exits 2 and prints nothing on stdout, so scripts cannot mistake part of an
        // answer for a value.
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(message), r.err.constData());
        QVERIFY(r.out.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestIniCmd)
#include "tst_ini_cmd.moc"
