/*
 * Checks the texts built for error codes, system errors and format strings, plus the file
 * properties a copy carries across. The property tests work on files in a temporary directory:
 * time stamps, attribute bits, extended attributes, access lists and summaries. For each property
 * the test sets it with the engine or the system, reads it back, and compares. Tests that depend
 * on file system features skip when the feature is absent.
 */
#include "copyengine/fileerrors.h"
#include "copyengine/fileprops.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <acl/libacl.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

// Error texts and the file properties a copy carries.
class TestFileErrors : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Pinning the zone to UTC makes any local-time conversion, such as the DOS time below,
        // give the same value on every machine.
        qputenv("TZ", "UTC");
        tzset();
    }

    void copyErrorText_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("info");
        QTest::addColumn<QString>("text");
        // In these rows the leading hex digit of the code selects the action suffix: 0 none, 1
        // Copy, 2 gzip, 4 Zip, 5 Encrypt, 7 Unzip. A given file is quoted and any info follows it
        // in parentheses.
        QTest::newRow("warning without action") << 0x0204 << QString() << QString()
                                                << QStringLiteral("Warning - Could not read from file");
        // A code with no table text falls back to the number in eight hex digits, still carrying
        // its action suffix.
        QTest::newRow("unknown number") << 0x1155 << QString() << QString()
                                        << QStringLiteral("Error - Unknown error code ($00001155) (-> Copy)");
        QTest::newRow("gzip verification with file")
            << 0x210C << QStringLiteral("a.txt") << QString()
            << QStringLiteral("Error - Verification failed: \"a.txt\" (-> gzip)");
        QTest::newRow("user break") << 0x1080 << QString() << QString() << QStringLiteral("Terminated by user (-> Copy)");
        QTest::newRow("file, info and action")
            << 0x1107 << QStringLiteral("/x/y") << QStringLiteral("disk") << QStringLiteral("Error - Low disk space: \"/x/y\" (disk) (-> Copy)");
        QTest::newRow("file and info") << 0x0102 << QStringLiteral("f") << QStringLiteral("why")
                                       << QStringLiteral("Error - Could not open file: \"f\" (why)");
        QTest::newRow("file only") << 0x0101 << QStringLiteral("f") << QString()
                                   << QStringLiteral("Error - Could not create file: \"f\"");
        QTest::newRow("second-class error") << 0x730E << QString() << QString()
                                            << QStringLiteral("Error(2) - File not found (-> Unzip)");
        QTest::newRow("warning with action") << 0x4225 << QString() << QString()
                                             << QStringLiteral("Warning - Error copying alternate data streams (-> Zip)");
        QTest::newRow("number 0") << 0x0100 << QString() << QString() << QStringLiteral("Success");
        // The file name is inserted as plain text and never used as a format, so its %s comes
        // through unchanged.
        QTest::newRow("percent in name") << 0x5026 << QStringLiteral("100%s.txt") << QString()
                                         << QStringLiteral("Error deleting file: \"100%s.txt\" (-> Encrypt)");
    }
    void copyErrorText()
    {
        QFETCH(int, code);
        QFETCH(QString, file);
        QFETCH(QString, info);
        QFETCH(QString, text);
        QCOMPARE(CopyErrorText(code, file, info), text);
    }

    void sysErrorText()
    {
        // The system message is followed by the errno value in eight hex digits: ENOENT 2 gives
        // 0x00000002 and ENOSPC 28 gives 0x0000001c.
        QCOMPARE(SysErrorText(ENOENT), QStringLiteral("System error: No such file or directory (0x00000002)"));
        QCOMPARE(SysErrorText(ENOSPC), QStringLiteral("System error: No space left on device (0x0000001c)"));
    }

    void safeFormat()
    {
        // %.8x pads 255 to 000000ff and %% gives one percent sign. Too few arguments, or an
        // unknown conversion such as %q, return the format itself behind a Format error prefix
        // instead of failing.
        QCOMPARE(SafeFormat(QStringLiteral("%s=%d (%.8x) 100%%"), {QStringLiteral("a"), -3, 255}),
                 QStringLiteral("a=-3 (000000ff) 100%"));
        QCOMPARE(SafeFormat(QStringLiteral("%s and %s"), {QStringLiteral("one")}),
                 QStringLiteral("Format error: %s and %s"));
        QCOMPARE(SafeFormat(QStringLiteral("%q"), {1}), QStringLiteral("Format error: %q"));
    }

    void timeConversions()
    {
        // 2024-05-17 13:45:31 UTC
        const qint64 ft = UnixToFileTime(1715953531);
        QCOMPARE(FileTimeToUnixTime(ft), qint64(1715953531));
        // DOS time stores seconds in two-second steps. The high word 0x58B1 packs 2024-05-17 (44
        // years after 1980, month 5, day 17), and 0x6DAF packs 13:45:30, so the 31st second
        // becomes 30.
        QCOMPARE(FileTimeToDosTime(ft), 0x58B16DAFu);
        // 1970 lies before the 1980 DOS epoch and cannot be packed, so the result is all ones.
        QCOMPARE(FileTimeToDosTime(UnixToFileTime(0)), 0xFFFFFFFFu); // before 1980
        // A part second is not simply dropped: with 600000000 as the second argument the result is
        // 11 seconds, not 10.
        QCOMPARE(FileTimeToUnixTime(UnixToFileTime(10, 600000000)), qint64(11));
    }

    void futureTimestampIsReplacedOnlyWithCheck()
    {
        QTemporaryDir dir;
        const QString f = dir.filePath(QStringLiteral("f"));
        QFile(f).open(QIODevice::WriteOnly);
        TFileTimestamps ts;
        ts.Valid = true;
        // 864000000000 ticks of 100 ns make one day, so both times are set about a year ahead.
        ts.LastWriteTime = CurrentFileTime() + 365LL * 864000000000LL;
        ts.LastAccessTime = ts.LastWriteTime;
        // With the third argument true, the future time is replaced: the stored time must be
        // within 600000000 ticks (one minute) of now.
        QCOMPARE(SetFileTimestamps(f, ts, true, true, false), 0);
        TFileData d;
        QCOMPARE(ReadFileData(f, d), 0);
        QVERIFY(qAbs(d.TimeStamps.LastWriteTime - CurrentFileTime()) < 600000000LL);
        // With the third argument false, the same future time is written as given.
        QCOMPARE(SetFileTimestamps(f, ts, false, true, false), 0);
        QCOMPARE(ReadFileData(f, d), 0);
        QCOMPARE(d.TimeStamps.LastWriteTime, ts.LastWriteTime);
    }

    void attributesFollowTheWriteBits()
    {
        QTemporaryDir dir;
        const QString f = dir.filePath(QStringLiteral("f"));
        QFile(f).open(QIODevice::WriteOnly);
        // Setting ReadOnly must clear all three write bits of the mode, and clearing it must read
        // back as Archive alone.
        QCOMPARE(SetFileAttr(f, FileAttr::Archive | FileAttr::ReadOnly), 0);
        quint32 attr = 0;
        QCOMPARE(GetFileAttr(f, &attr), 0);
        QCOMPARE(attr, FileAttr::Archive | FileAttr::ReadOnly);
        struct stat st;
        QCOMPARE(stat(QFile::encodeName(f).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0222), 0);
        QCOMPARE(SetFileAttr(f, FileAttr::Archive), 0);
        QCOMPARE(GetFileAttr(f, &attr), 0);
        QCOMPARE(attr, FileAttr::Archive);
    }

    void extendedAttributesAreCopied()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a")), b = dir.filePath(QStringLiteral("b"));
        QFile(a).open(QIODevice::WriteOnly);
        QFile(b).open(QIODevice::WriteOnly);
        // When there are no extended attributes, only the main stream exists and the copy succeeds
        // with nothing to do.
        QCOMPARE(CopyFileStreams(a, b), 0); // only the main stream: nothing to do
        // File systems without user extended attributes skip the rest of this test.
        if (setxattr(QFile::encodeName(a).constData(), "user.note", "hello", 5, 0) != 0)
            QSKIP("no user extended attributes on this file system");
        QCOMPARE(CopyFileStreams(a, b), 0);
        char value[16] = {};
        QCOMPARE(int(getxattr(QFile::encodeName(b).constData(), "user.note", value, sizeof value)), 5);
        QCOMPARE(QByteArray(value), QByteArray("hello"));
    }

    void accessListIsCopied()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a")), b = dir.filePath(QStringLiteral("b"));
        QFile(a).open(QIODevice::WriteOnly);
        QFile(b).open(QIODevice::WriteOnly);
        // The named user entry needs a mask entry. Only such an extended list shows that more than
        // the mode bits is copied.
        acl_t acl = acl_from_text("u::rw-,u:nobody:r--,g::r--,m::r--,o::---");
        QVERIFY(acl);
        const int rc = acl_set_file(QFile::encodeName(a).constData(), ACL_TYPE_ACCESS, acl);
        acl_free(acl);
        if (rc != 0)
            QSKIP("no access lists on this file system");
        QCOMPARE(CopyFileAcl(a, b), 0);
        acl_t copied = acl_get_file(QFile::encodeName(b).constData(), ACL_TYPE_ACCESS);
        QVERIFY(copied);
        // No prefix, comma separators and no options give the long entry names, hence
        // user:nobody:r-- and other::---.
        char *text = acl_to_any_text(copied, nullptr, ',', 0);
        const QByteArray t(text);
        acl_free(text);
        acl_free(copied);
        QVERIFY2(t.contains("user:nobody:r--") && t.contains("other::---"), t.constData());
    }

    void emptySummaryCopies()
    {
        TFileSummary s;
        // The appended set shows that reading clears the summary. A path with no summary still
        // yields 0 and an empty list, and writing an empty list succeeds even for a missing path.
        s.append(TFilePropertySet());
        QCOMPARE(ReadFileSummary(QStringLiteral("/nonexistent"), s), 0);
        QVERIFY(s.isEmpty());
        QCOMPARE(WriteFileSummary(QStringLiteral("/nonexistent"), s), 0);
    }
};

QTEST_GUILESS_MAIN(TestFileErrors)
#include "tst_fileerrors.moc"
