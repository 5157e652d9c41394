/*
 * Checks which folder EngineLogFolder picks for the engine logs, given a settings file and a
 * settings folder. The ProtDir entry of the settings file wins only when it names an existing
 * folder. Otherwise, or without a settings file, the settings folder is used; with neither, the
 * folder below XDG_CONFIG_HOME serves. Every row expects a trailing slash.
 */
#include "foundation/enginelogfolder.h"

#include <QtTest>

#include <QTemporaryDir>

class TestEngineLogFolder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void folder_data()
    {
        QTest::addColumn<QString>("protDir"); // "-": no settings file; "@": an existing folder
        QTest::addColumn<QString>("settingsFolder");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ProtDir names a folder") << "@"
                                                << "/settings"
                                                << "@/";
        QTest::newRow("ProtDir missing on disk") << "/no/such/folder"
                                                 << "/settings/"
                                                 << "/settings/";
        QTest::newRow("ProtDir empty") << ""
                                       << "/settings"
                                       << "/settings/";
        QTest::newRow("no settings file") << "-"
                                          << "/settings"
                                          << "/settings/";
        QTest::newRow("no settings folder") << "-"
                                            << ""
                                            << "<appdata>/";
    }
    void folder()
    {
        QFETCH(QString, protDir);
        QFETCH(QString, settingsFolder);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString logs = dir.filePath(QStringLiteral("logs"));
        QVERIFY(QDir().mkpath(logs));
        // Redirects the fallback folder into the temporary directory, so the no-settings-folder
        // row has a known result.
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
        const QString ini = dir.filePath(QStringLiteral("Quorvane.ini"));
        if (protDir != QLatin1String("-")) {
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // @ becomes the real logs folder, so the entry names a folder that exists.
            f.write("[Config]\nProtDir=" + QString(protDir).replace(QLatin1Char('@'), logs).toUtf8() + "\n");
        }
        expected.replace(QLatin1Char('@'), logs);
        expected.replace(QStringLiteral("<appdata>"), dir.filePath(QStringLiteral("config")));
        QCOMPARE(qv::EngineLogFolder(ini, settingsFolder), expected);
    }
};

QTEST_GUILESS_MAIN(TestEngineLogFolder)
#include "tst_enginelogfolder.moc"
