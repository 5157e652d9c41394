/*
 * Runs the date, path and size subcommands of qvtool and checks stdout, stderr and exit code
 * exactly. Each commands row also gives the expected stderr, which is empty on success.
 * expandPathUsesXdgFolders builds a temporary home with its own XDG configuration and runs the
 * tool in that environment, so the folder placeholders point only into that home. --at fixes the
 * date and time, so the date output does not depend on when the test runs.
 */
#include "common/testutil.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// qvtool expand-date, expand-path, path-before, format-size, parse-size as a script uses them.
class TestQvtoolPlaceholdersSizes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void commands_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        const QString at = QStringLiteral("--at");
        const QString jan3 = QStringLiteral("2021-01-03T07:08:09");
        // "%DATE%" works like "%date%". 3 January 2021 is a Sunday in ISO week 53 of 2020, so
        // %yaw% gives "2020-53", and %time% gives 07:08:09 as "070809".
        QTest::newRow("expand-date") << QStringList{QStringLiteral("expand-date"),
                                                    QStringLiteral("/b/%DATE%/%yaw%_%time%"), at, jan3}
                                     << 0 << QByteArray("/b/2021-01-03/2020-53_070809\n") << QByteArray();
        // The same count 13 gives "01" for %v#12% and "3" for %d#7%.
        QTest::newRow("expand-date alternating")
            << QStringList{QStringLiteral("expand-date"), QStringLiteral("v%v#12%-d%d#7%"),
                           QStringLiteral("13"), at, jan3}
            << 0 << QByteArray("v01-d3\n") << QByteArray();
        // Without a count, the alternating placeholder is left as written.
        QTest::newRow("expand-date count 0 keeps alternating")
            << QStringList{QStringLiteral("expand-date"), QStringLiteral("%d#7%"), at, jan3} << 0
            << QByteArray("%d#7%\n") << QByteArray();
        // A count that is not a number is refused with exit 2 before any expansion.
        QTest::newRow("expand-date bad count")
            << QStringList{QStringLiteral("expand-date"), QStringLiteral("%date%"), QStringLiteral("x")} << 2
            << QByteArray() << QByteArray("qvtool expand-date: not a number: \"x\"\n");
        // The value after --at must be a full date and time; "soon" is refused.
        QTest::newRow("expand-date bad date")
            << QStringList{QStringLiteral("expand-date"), QStringLiteral("%date%"), at,
                           QStringLiteral("soon")}
            << 2 << QByteArray() << QByteArray("qvtool expand-date: not a date and time: \"soon\"\n");
        QTest::newRow("expand-date no text")
            << QStringList{QStringLiteral("expand-date")} << 2 << QByteArray()
            << QByteArray("usage: qvtool expand-date TEXT [COUNT] [--at YYYY-MM-DDTHH:MM:SS]\n");
        // Keeps the path up to the last "/" before the first placeholder: "/Backup/%date%/Mail"
        // gives "/Backup/".
        QTest::newRow("path-before") << QStringList{QStringLiteral("path-before"),
                                                    QStringLiteral("/Backup/%date%/Mail")}
                                     << 0 << QByteArray("/Backup/\n") << QByteArray();
        // Binary units by default with two decimals: 1536 / 1024 = 1.5, shown as "1.50 KiB".
        QTest::newRow("format-size") << QStringList{QStringLiteral("format-size"), QStringLiteral("1536")}
                                     << 0 << QByteArray("1.50 KiB\n") << QByteArray();
        // --trim drops trailing zero decimals: 10485760 = 10 × 1048576 gives "10 MiB".
        QTest::newRow("format-size trimmed")
            << QStringList{QStringLiteral("format-size"), QStringLiteral("--trim"),
                           QStringLiteral("10485760")}
            << 0 << QByteArray("10 MiB\n") << QByteArray();
        // --decimal uses powers of 1000 and may follow the number: 2500000000 / 10^9 gives "2.50
        // GB".
        QTest::newRow("format-size decimal")
            << QStringList{QStringLiteral("format-size"), QStringLiteral("2500000000"),
                           QStringLiteral("--decimal")}
            << 0 << QByteArray("2.50 GB\n") << QByteArray();
        // Sizes below 1024 stay in bytes and have no decimals.
        QTest::newRow("format-size bytes")
            << QStringList{QStringLiteral("format-size"), QStringLiteral("1023")} << 0
            << QByteArray("1023 B\n") << QByteArray();
        // Only a plain number is accepted; a unit suffix such as "k" is refused.
        QTest::newRow("format-size not a number")
            << QStringList{QStringLiteral("format-size"), QStringLiteral("12k")} << 2 << QByteArray()
            << QByteArray("qvtool format-size: not a number: \"12k\"\n");
        // Reads binary units: 1.5 × 1073741824 = 1610612736.
        QTest::newRow("parse-size") << QStringList{QStringLiteral("parse-size"), QStringLiteral("1.5 GiB")}
                                    << 0 << QByteArray("1610612736\n") << QByteArray();
        // "TB" is decimal: 2 × 10^12 = 2000000000000.
        QTest::newRow("parse-size decimal")
            << QStringList{QStringLiteral("parse-size"), QStringLiteral("2 TB")} << 0
            << QByteArray("2000000000000\n") << QByteArray();
        QTest::newRow("parse-size bad")
            << QStringList{QStringLiteral("parse-size"), QStringLiteral("12 X")} << 2 << QByteArray()
            << QByteArray("qvtool parse-size: not a size: \"12 X\"\n");
        QTest::newRow("parse-size no text") << QStringList{QStringLiteral("parse-size")} << 2 << QByteArray()
                                            << QByteArray("usage: qvtool parse-size TEXT\n");
    }
    void commands()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        const auto r = qvtest::qvtool(args);
        // stderr is compared first, so a failing row shows the tool's message before the other
        // mismatches.
        QCOMPARE(r.err, err);
        QCOMPARE(r.out, out);
        QCOMPARE(r.exitCode, exitCode);
    }

    void expandPathUsesXdgFolders()
    {
        QTemporaryDir home;
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("cfg")));
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("Docs")));
        QFile dirs(home.path() + QStringLiteral("/cfg/user-dirs.dirs"));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
        dirs.close();
        // HOME and both XDG folders point into the temporary home, and user-dirs.dirs there names
        // Docs as the documents folder.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/cfg/"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
        const auto r =
            qvtest::run(QStringLiteral("qvtool"),
                        {QStringLiteral("expand-path"),
                         QStringLiteral("%perspath%/Mail|%appdata%|%localappdata%|%profile%|x%user%y")},
                        60000, env);
        QCOMPARE(r.exitCode, 0);
        const QString h = home.path();
        // %perspath% gives the documents folder, %appdata% gives the config folder without its
        // trailing "/", %localappdata% the data folder, %profile% the home, and %user% expands to
        // nothing here.
        QCOMPARE(QString::fromUtf8(r.out), QStringLiteral("%1/Docs/Mail|%1/cfg|%1/data|%1|xy\n").arg(h));
    }
};

QTEST_GUILESS_MAIN(TestQvtoolPlaceholdersSizes)
#include "tst_qvtool_placeholders_sizes.moc"
