// `cmake --install` into a temporary prefix gives Dirsentry a menu entry and its icon in
// every size of the hicolor theme, and the menu entry passes desktop-file-validate.
#include "foundation/system/desktopentry.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// initTestCase installs once into a temporary prefix; every test then reads files below its share
// folder.
class TestFirstUseInstall : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void menuEntryIsValid();
    void iconSizes_data();
    void iconSizes();
    void scalableIcon();
    void noMenuEntryForTheCommandLineTool();

private:
    // Lives as long as the test object, so the installed files stay until all tests have run.
    QTemporaryDir m_prefix;
    QString m_share;
};

void TestFirstUseInstall::initTestCase()
{
    const QString cmake = QStandardPaths::findExecutable(QStringLiteral("cmake"));
    // Skipping in initTestCase skips every test of this class.
    if (cmake.isEmpty())
        QSKIP("cmake is not installed");
    QVERIFY(m_prefix.isValid());
    // The build folder is the parent of the compile-time QV_BIN_DIR.
    const QString buildDir = QDir::cleanPath(QStringLiteral(QV_BIN_DIR "/.."));
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(cmake, {QStringLiteral("--install"), buildDir, QStringLiteral("--prefix"), m_prefix.path()});
    // The install may take up to five minutes.
    QVERIFY(p.waitForFinished(300000));
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, p.readAll().constData());
    m_share = m_prefix.path() + QStringLiteral("/share");
    QVERIFY(QFileInfo(m_prefix.path() + QStringLiteral("/bin/dirsentry")).isExecutable());
}

void TestFirstUseInstall::menuEntryIsValid()
{
    const QString file = m_share + QStringLiteral("/applications/dirsentry.desktop");
    qv::DesktopEntry entry;
    QCOMPARE(entry.load(file), 0);
    QCOMPARE(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
    QCOMPARE(entry.value(QStringLiteral("Name")), QStringLiteral("Dirsentry"));
    QCOMPARE(entry.value(QStringLiteral("Comment")),
             QStringLiteral("File change monitoring with direct backup"));
    // The program and the icon by name, as installed under the same prefix.
    QCOMPARE(qv::DesktopEntry::execWords(entry.value(QStringLiteral("Exec"))),
             QStringList{QStringLiteral("dirsentry")});
    // The Exec value is used as a file name below the prefix's bin folder, so it must be a bare
    // name that is installed there.
    QVERIFY(QFileInfo(m_prefix.path() + QStringLiteral("/bin/") + entry.value(QStringLiteral("Exec")))
                .isExecutable());
    QCOMPARE(entry.value(QStringLiteral("Icon")), QStringLiteral("dirsentry"));
    // Categories is split on ';', so Utility counts anywhere in the list.
    QVERIFY(entry.value(QStringLiteral("Categories"))
                .split(QLatin1Char(';'))
                .contains(QStringLiteral("Utility")));

    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        QSKIP("desktop-file-validate is not installed (Debian package desktop-file-utils)");
    QProcess p;
    p.start(validator, {file});
    QVERIFY(p.waitForFinished(10000));
    const QByteArray output = p.readAllStandardOutput() + p.readAllStandardError();
    // Stricter than the autostart check: any output at all, warnings included, fails.
    QVERIFY2(p.exitCode() == 0 && output.trimmed().isEmpty(), output.constData());
}

void TestFirstUseInstall::iconSizes_data()
{
    QTest::addColumn<int>("size");
    // Each size becomes a data row named by its number.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        QTest::newRow(qPrintable(QString::number(size))) << size;
}

void TestFirstUseInstall::iconSizes()
{
    QFETCH(int, size);
    const QString file = m_share + QStringLiteral("/icons/hicolor/%1x%1/apps/dirsentry.png").arg(size);
    QImage image;
    QVERIFY2(image.load(file), qPrintable(file));
    // The image must be exactly the size that its folder names and must carry an alpha channel.
    QCOMPARE(image.size(), QSize(size, size));
    QVERIFY(image.hasAlphaChannel());
    // Not an empty picture: the middle is painted.
    QVERIFY(qAlpha(image.pixel(size / 2, size / 2)) > 0);
}

void TestFirstUseInstall::scalableIcon()
{
    QFile svg(m_share + QStringLiteral("/icons/hicolor/scalable/apps/dirsentry.svg"));
    QVERIFY(svg.open(QIODevice::ReadOnly));
    // Checks only that the file contains an svg tag, not that it parses.
    QVERIFY(svg.readAll().contains("<svg"));
}

void TestFirstUseInstall::noMenuEntryForTheCommandLineTool()
{
    const QStringList entries = QDir(m_share + QStringLiteral("/applications")).entryList(QDir::Files);
    QVERIFY(entries.contains(QStringLiteral("dirsentry.desktop")));
    // Only the window program gets a menu entry; the command-line tool gets none.
    QVERIFY(!entries.contains(QStringLiteral("qvtool.desktop")));
}

QTEST_GUILESS_MAIN(TestFirstUseInstall)
#include "tst_firstuse_install.moc"
