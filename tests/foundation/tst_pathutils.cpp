/*
 * Table-driven Qt tests pin down the path helpers in the qv namespace: extension handling,
 * joining, parent folders, sub-path checks, expansion, name validation, display shortening,
 * extended-length prefixes and link existence. Each *_data slot builds rows, and QtTest feeds them
 * one at a time into the slot of the same name without the suffix. That slot fetches the columns
 * by name and compares the helper results. Cases that need real folders create them inside a
 * QTemporaryDir, which removes them when the slot ends.
 */
#include "foundation/extendedpath.h"
#include "foundation/pathutils.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace qv;

class TestPathUtils : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void extensions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ext");
        // mode only reaches AddExt. The rows show that mode 0 keeps a name whose extension already
        // matches, ignoring case, and appends otherwise, while mode 1 replaces the old extension.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("added");
        QTest::addColumn<QString>("changed");
        // AddExt keeps the uppercase .TXT because it matches txt ignoring case, while ChangeExt
        // rewrites it to the given lowercase text.
        QTest::newRow("same ext, mode 0") << "/a/b.TXT"
                                          << "txt" << 0 << "/a/b.TXT"
                                          << "/a/b.txt";
        QTest::newRow("other ext, mode 0") << "/a/b.log"
                                           << "txt" << 0 << "/a/b.log.txt"
                                           << "/a/b.txt";
        // The extension may be passed with a leading dot, and the result still has a single dot.
        QTest::newRow("mode 1 changes") << "b.log"
                                        << ".txt" << 1 << "b.txt"
                                        << "b.txt";
        // A trailing dot counts as an empty extension, so the new one goes after it without a
        // second dot.
        QTest::newRow("trailing dot, mode 2") << "/a/report."
                                              << "txt" << 2 << "/a/report.txt"
                                              << "/a/report.txt";
        // The dot in the folder name is not taken as an extension; only the last path component is
        // inspected.
        QTest::newRow("dot in folder only") << "/a.d/file"
                                            << "gz" << 0 << "/a.d/file.gz"
                                            << "/a.d/file.gz";
        // An empty extension leaves AddExt's result unchanged, but ChangeExt strips the old
        // extension, dot included.
        QTest::newRow("empty ext") << "/a/b.log"
                                   << "" << 2 << "/a/b.log"
                                   << "/a/b";
        // An empty name stays empty instead of turning into a bare extension.
        QTest::newRow("empty name") << ""
                                    << "txt" << 2 << ""
                                    << "";
    }
    void extensions()
    {
        QFETCH(QString, name);
        QFETCH(QString, ext);
        QFETCH(int, mode);
        QFETCH(QString, added);
        QFETCH(QString, changed);
        QCOMPARE(AddExt(name, ext, mode), added);
        QCOMPARE(ChangeExt(name, ext), changed);
    }

    void getAndRemoveExt()
    {
        // GetExt looks only at the last component and gives a null string when that has no dot.
        // Only the last dot counts, so a double extension yields just gz.
        QCOMPARE(GetExt(QStringLiteral("/home/u.x/file")), QString());
        QCOMPARE(GetExt(QStringLiteral("/home/u/file.tar.gz")), QStringLiteral("gz"));
        QCOMPARE(RemoveExt(QStringLiteral("/home/u/file.tar.gz")), QStringLiteral("/home/u/file.tar"));
        QCOMPARE(RemoveExt(QStringLiteral("/home/u.x/file")), QStringLiteral("/home/u.x/file"));
    }

    void joining_data()
    {
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("combined");
        QTest::addColumn<QString>("made"); // MakeFileName with ext "ini"
        QTest::newRow("plain") << "/etc"
                               << "app"
                               << "/etc/app"
                               << "/etc/app.ini";
        // A separator already ending dir is not doubled, and a name that already has an extension
        // gets no second one.
        QTest::newRow("trailing sep") << "/etc/"
                                      << "a.cfg"
                                      << "/etc/a.cfg"
                                      << "/etc/a.cfg";
        // CombinePath joins even an absolute name, which leaves a double slash, whereas
        // MakeFileName returns an absolute name as it is, plus the extension.
        QTest::newRow("absolute name") << "/etc"
                                       << "/tmp/x"
                                       << "/etc//tmp/x"
                                       << "/tmp/x.ini";
        // The :Volume:/ form is treated as absolute here too, matching IsAbsolute below.
        QTest::newRow("volume form") << "/etc"
                                     << ":Stick:/x"
                                     << "/etc/:Stick:/x"
                                     << ":Stick:/x.ini";
        // With an empty dir, CombinePath returns the name alone.
        QTest::newRow("no dir") << ""
                                << "a"
                                << "a"
                                << "a.ini";
        // With an empty name, CombinePath returns dir alone, but MakeFileName still inserts a
        // separator before the bare extension.
        QTest::newRow("no name") << "/etc"
                                 << ""
                                 << "/etc"
                                 << "/etc/.ini";
    }
    void joining()
    {
        QFETCH(QString, dir);
        QFETCH(QString, name);
        QFETCH(QString, combined);
        QFETCH(QString, made);
        QCOMPARE(CombinePath(dir, name), combined);
        QCOMPARE(MakeFileName(dir, name, QStringLiteral("ini")), made);
    }

    void parentDir_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("parent");
        QTest::newRow("file") << "/home/u/a.txt"
                              << "/home/u";
        // A trailing separator is ignored, so a folder's parent is found the same way as a file's.
        QTest::newRow("trailing sep") << "/home/u/"
                                      << "/home";
        QTest::newRow("below root") << "/home"
                                    << "/";
        // Root and a single relative name have no parent, and ParentDir returns the input itself.
        QTest::newRow("root") << "/"
                              << "/";
        QTest::newRow("relative") << "a/b"
                                  << "a";
        QTest::newRow("single name") << "a"
                                     << "a";
    }
    void parentDir()
    {
        QFETCH(QString, path);
        QFETCH(QString, parent);
        QCOMPARE(ParentDir(path), parent);
    }

    void relations_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("sub");
        QTest::addColumn<bool>("same");
        QTest::addColumn<QString>("relative");
        QTest::newRow("two levels below") << "/data/mail"
                                          << "/data/mail/a/b.txt" << true << false << "a/b.txt";
        // Paths that differ only by a trailing separator are both the same and a sub-path, and the
        // relative part is then empty.
        QTest::newRow("same with separator") << "/data/mail/"
                                             << "/data/mail" << true << true << "";
        QTest::newRow("unrelated") << "/data/mail"
                                   << "/srv/x" << false << false << "/srv/x";
        // Matching goes by whole components, so a name that merely starts with the base is not
        // below it. RelativeIfSub returns the path unchanged whenever it is not a sub-path.
        QTest::newRow("prefix is no parent") << "/data/mail"
                                             << "/data/mailbox/x" << false << false << "/data/mailbox/x";
        // The comparison is case-sensitive.
        QTest::newRow("case counts") << "/data/Mail"
                                     << "/data/mail/x" << false << false << "/data/mail/x";
        // An empty base contains nothing, not even an absolute path.
        QTest::newRow("empty base") << ""
                                    << "/x" << false << false << "/x";
    }
    void relations()
    {
        QFETCH(QString, base);
        QFETCH(QString, path);
        QFETCH(bool, sub);
        QFETCH(bool, same);
        QFETCH(QString, relative);
        QCOMPARE(IsSubPath(base, path), sub);
        QCOMPARE(SamePath(base, path), same);
        QCOMPARE(RelativeIfSub(base, path), relative);
    }

    void expanding()
    {
        QVERIFY(IsAbsolute(QStringLiteral("/x")));
        // The :Volume:/ form counts as absolute, just like a leading slash; a null string does
        // not.
        QVERIFY(IsAbsolute(QStringLiteral(":Backup Stick:/Data")));
        QVERIFY(!IsAbsolute(QStringLiteral("x/y")));
        QVERIFY(!IsAbsolute(QString()));
        QCOMPARE(ExpandRelative(QStringLiteral("/base"), QStringLiteral("x/y")), QStringLiteral("/base/x/y"));
        QCOMPARE(ExpandRelative(QStringLiteral("/base"), QStringLiteral("/x")), QStringLiteral("/x"));
        // ExpandPath resolves relative input against the current working folder and folds ..
        // segments.
        QCOMPARE(ExpandPath(QStringLiteral("x/../y")), QDir::currentPath() + QStringLiteral("/y"));
        QCOMPARE(ExpandPath(QStringLiteral("/abs")), QStringLiteral("/abs"));
    }

    void existingPart()
    {
        QTemporaryDir tmp;
        const QString root = tmp.path();
        QVERIFY(QDir(root).mkpath(QStringLiteral("a/b")));
        const QString def = QStringLiteral("/default");
        // ExistingPart walks up from the path to the nearest folder that exists. a/b exists, so
        // the full path comes back, while a/x/y/z.txt falls back to a.
        QCOMPARE(ExistingPart(root + QStringLiteral("/a/b"), def), root + QStringLiteral("/a/b"));
        QCOMPARE(ExistingPart(root + QStringLiteral("/a/x/y/z.txt"), def), root + QStringLiteral("/a"));
        // When nothing along the way exists, or the input is relative or empty, the default is
        // returned instead.
        QCOMPARE(ExistingPart(QStringLiteral("/no-such-top-folder/x"), def), def);
        QCOMPARE(ExistingPart(QStringLiteral("relative/x"), def), def);
        QCOMPARE(ExistingPart(QString(), def), def);
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("replaced");
        QTest::newRow("plain") << "Report 2024.txt" << true << "Report 2024.txt";
        QTest::newRow("empty") << "" << true << "";
        QTest::newRow("specials") << "a:b*c?d\"e<f>g|h\\i/j" << false << "a_b_c_d_e_f_g_h_i_j";
        // Control characters such as tab are invalid too, while non-ASCII letters and dashes are
        // allowed.
        QTest::newRow("control") << QStringLiteral("a\tb") << false << "a_b";
        QTest::newRow("unicode") << QStringLiteral("Müller–Fotos") << true << QStringLiteral("Müller–Fotos");
    }
    void fileNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QFETCH(QString, replaced);
        QCOMPARE(IsValidFileName(name), valid);
        QCOMPARE(ReplaceInvalidChars(name, QLatin1Char('_')), replaced);
    }

    void dirNames()
    {
        // Dot and dot-dot are refused as folder names, but three dots is an ordinary name; a
        // separator is never allowed.
        QVERIFY(!IsValidDirName(QStringLiteral(".")));
        QVERIFY(!IsValidDirName(QStringLiteral("..")));
        QVERIFY(IsValidDirName(QStringLiteral("...")));
        QVERIFY(!IsValidDirName(QStringLiteral("a/b")));
    }

    void shortenPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("maxLen");
        QTest::addColumn<QString>("shortened");
        const QString p = QStringLiteral("/home/anna/projects/backup/file.txt"); // 35 characters
        QTest::newRow("fits") << p << 35 << p;
        // A maximum of 3 or less returns the path unchanged, since there is no room for the
        // ellipsis.
        QTest::newRow("tiny max") << p << 3 << p;
        // Whole folders are cut, starting from the one nearest the file, and replaced by ... until
        // the result fits. At 34, dropping backup gives 32 characters.
        QTest::newRow("one folder cut") << p << 34 << "/home/anna/projects/.../file.txt";
        // Dropping projects as well gives 23 characters, within 25; keeping it would need 32.
        QTest::newRow("two folders cut") << p << 25 << "/home/anna/.../file.txt";
        // With every folder gone the result is 13 characters. Keeping home would need 18.
        QTest::newRow("all folders cut") << p << 13 << "/.../file.txt";
        // When even /.../file.txt is too long, an ellipsis plus the last 7 characters fills
        // exactly 10.
        QTest::newRow("no cut fits") << p << 10 << "...ile.txt";
        // The first component is kept. Cutting ccc alone gives 13 characters, so bb goes too,
        // leaving 10.
        QTest::newRow("relative") << "a/bb/ccc/name" << 12 << "a/.../name";
    }
    void shortenPath()
    {
        QFETCH(QString, path);
        QFETCH(int, maxLen);
        QFETCH(QString, shortened);
        const QString result = ShortenPath(path, maxLen);
        QCOMPARE(result, shortened);
        // The bound is checked only above 3, because smaller maxima return the whole path.
        if (maxLen > 3)
            QVERIFY(result.length() <= maxLen);
    }

    void extendedPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("extended");
        const QString drive247 = QStringLiteral("C:\\") + QString(244, QLatin1Char('a'));
        const QString drive248 = drive247 + QLatin1Char('b');
        QTest::newRow("247 unchanged") << drive247 << drive247;
        QTest::newRow("248 prefixed") << drive248 << QStringLiteral("\\\\?\\") + drive248;
        // A network path gets the UNC form of the prefix in place of its leading double backslash,
        // even when it is short.
        QTest::newRow("short network") << "\\\\server\\share\\x"
                                       << "\\\\?\\UNC\\server\\share\\x";
        // A path that already has the prefix is left alone.
        QTest::newRow("already extended") << "\\\\?\\C:\\x"
                                          << "\\\\?\\C:\\x";
        // Paths without a drive or network form come back unchanged at any length.
        QTest::newRow("linux path") << QStringLiteral("/home/u/") + QString(300, QLatin1Char('x'))
                                    << QStringLiteral("/home/u/") + QString(300, QLatin1Char('x'));
    }
    void extendedPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, extended);
        QCOMPARE(ExtendedPath(path), extended);
    }

    void fileExistsXL()
    {
        QTemporaryDir tmp;
        const QString link = tmp.filePath(QStringLiteral("dangling"));
        // QFile::link creates a symbolic link to a file that does not exist, so the link is
        // dangling.
        QVERIFY(QFile::link(tmp.filePath(QStringLiteral("missing")), link));
        // With true, the link is followed and its missing target makes the result false; with
        // false, the link itself counts as existing.
        QVERIFY(!FileExistsXL(link, true));
        QVERIFY(FileExistsXL(link, false));
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication. The moc include supplies the
// meta-object code for the Q_OBJECT class defined in this .cpp.
QTEST_GUILESS_MAIN(TestPathUtils)
#include "tst_pathutils.moc"
