/*
 * Table tests for DestinationLayout: where a source file lands under the backup destination, how a
 * drive or share becomes a folder name, how older versions are named, and which copy options and
 * suffix a file gets for each compression setting. Each _data slot feeds rows to its partner slot,
 * which makes one call and compares the result.
 */
#include "tasks/copyoptions.h"
#include "tasks/destinationlayout.h"

#include <QTest>

class TestDestinationLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void destinationFile_data();
    void destinationFile();
    void driveFolder_data();
    void driveFolder();
    void versionName_data();
    void versionName();
    void plan_data();
    void plan();
};

void TestDestinationLayout::destinationFile_data()
{
    QTest::addColumn<QString>("dest");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expected");
    // Drv? has no effect on a Linux path, which has no drive; a trailing slash on the destination
    // makes no difference either, as the next row shows.
    QTest::newRow("linux drives mode") << QStringLiteral("/bak/") << QStringLiteral("Drv?") << QStringLiteral("/home/u/a.txt") << QStringLiteral("/bak/home/u/a.txt");
    QTest::newRow("linux full mode") << QStringLiteral("/bak") << QStringLiteral("") << QStringLiteral("/home/u/a.txt") << QStringLiteral("/bak/home/u/a.txt");
    // With a pattern the drive letter becomes a folder and backslashes become slashes; with an
    // empty pattern the drive is dropped.
    QTest::newRow("windows drive letter") << QStringLiteral("/bak/") << QStringLiteral("Drv?") << QStringLiteral("C:\\Data\\a.txt") << QStringLiteral("/bak/DrvC/Data/a.txt");
    QTest::newRow("windows full mode") << QStringLiteral("/bak/") << QStringLiteral("") << QStringLiteral("C:\\Data\\a.txt") << QStringLiteral("/bak/Data/a.txt");
    // A UNC source loses server and share in full mode but keeps them as two folders in drives
    // mode.
    QTest::newRow("network share full mode") << QStringLiteral("/bak/") << QStringLiteral("") << QStringLiteral("\\\\srv\\share\\x\\a.txt") << QStringLiteral("/bak/x/a.txt");
    QTest::newRow("network share drives mode") << QStringLiteral("/bak/") << QStringLiteral("Drv?") << QStringLiteral("\\\\srv\\share\\x\\a.txt")
                                               << QStringLiteral("/bak/srv/share/x/a.txt");
}

void TestDestinationLayout::destinationFile()
{
    QFETCH(QString, dest);
    QFETCH(QString, pattern);
    QFETCH(QString, source);
    QFETCH(QString, expected);
    QCOMPARE(DestinationLayout::DestinationFile(dest, pattern, source), expected);
}

void TestDestinationLayout::driveFolder_data()
{
    QTest::addColumn<QString>("drive");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");
    // A ? in the pattern is replaced by the drive letter in capitals; without ? the letter is
    // appended; each non-empty result ends in a slash.
    QTest::newRow("empty") << QStringLiteral("") << QStringLiteral("Drv?") << QStringLiteral("");
    QTest::newRow("pattern") << QStringLiteral("c:") << QStringLiteral("Drv?") << QStringLiteral("DrvC/");
    QTest::newRow("no question mark") << QStringLiteral("D:") << QStringLiteral("Disk") << QStringLiteral("DiskD/");
    // For a share, server and share become the folders and the pattern does not appear.
    QTest::newRow("unc") << QStringLiteral("\\\\srv\\share") << QStringLiteral("Drv?") << QStringLiteral("srv/share/");
}

void TestDestinationLayout::driveFolder()
{
    QFETCH(QString, drive);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    QCOMPARE(DestinationLayout::DriveFolderName(drive, pattern), expected);
}

void TestDestinationLayout::versionName_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("expected");
    // .bak-N goes before the last extension and the suffix after everything: name.txt with 1 and
    // .gz gives name.bak-1.txt.gz.
    QTest::newRow("extension") << QStringLiteral("/d/name.txt") << 2 << QStringLiteral("") << QStringLiteral("/d/name.bak-2.txt");
    QTest::newRow("gz") << QStringLiteral("/d/name.txt") << 1 << QStringLiteral(".gz") << QStringLiteral("/d/name.bak-1.txt.gz");
    QTest::newRow("no extension") << QStringLiteral("/d/name") << 3 << QStringLiteral("") << QStringLiteral("/d/name.bak-3");
    // A dot in a folder name is not an extension, nor is the leading dot of a hidden name.
    QTest::newRow("dot folder") << QStringLiteral("/d.x/name") << 1 << QStringLiteral(".zip") << QStringLiteral("/d.x/name.bak-1.zip");
    QTest::newRow("hidden file") << QStringLiteral("/d/.bashrc") << 1 << QStringLiteral("") << QStringLiteral("/d/.bashrc.bak-1");
}

void TestDestinationLayout::versionName()
{
    QFETCH(QString, file);
    QFETCH(int, index);
    QFETCH(QString, suffix);
    QFETCH(QString, expected);
    QCOMPARE(DestinationLayout::VersionName(file, index, suffix), expected);
}

void TestDestinationLayout::plan_data()
{
    QTest::addColumn<int>("compress");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("suffix");
    // Bits each plan carries; the rows add 1 for gz, 3 for compressed zip and 2 for zip without
    // compression.
    const int base = 0x188;
    QTest::newRow("plain") << 0 << QStringLiteral("a.txt") << base << QStringLiteral("");
    // Compress 1 gives gzip and 2 zip, as the suffixes show.
    QTest::newRow("gz") << 1 << QStringLiteral("text.txt") << (base | 1) << QStringLiteral(".gz");
    // Listed types match regardless of case: under gz, JPG is copied plain with no suffix, while
    // under zip it still goes into a .zip but without bit 1.
    QTest::newRow("gz jpg stays") << 1 << QStringLiteral("photo.JPG") << base << QStringLiteral("");
    QTest::newRow("zip") << 2 << QStringLiteral("text.txt") << (base | 3) << QStringLiteral(".zip");
    QTest::newRow("zip jpg stored") << 2 << QStringLiteral("photo.jpg") << (base | 2) << QStringLiteral(".zip");
}

void TestDestinationLayout::plan()
{
    QFETCH(int, compress);
    QFETCH(QString, file);
    QFETCH(int, options);
    QFETCH(QString, suffix);
    TMatchList noComp;
    // Comma text sets the types that are not compressed.
    noComp.SetCommaText(QStringLiteral("jpg,png"));
    const auto p = DestinationLayout::PlanFor(compress, noComp, file);
    QCOMPARE(int(p.options), options);
    QCOMPARE(p.suffix, suffix);
}

QTEST_GUILESS_MAIN(TestDestinationLayout)
#include "tst_destinationlayout.moc"
