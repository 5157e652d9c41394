/*
 * Tests CopyFileWithTime, which copies a file's bytes, modification time and permissions, together
 * with TExtFileStream and the system-error text helpers. The copy is checked for replacing
 * read-only targets, turning a modification time far in the future into the clock's now, leaving a
 * file copied onto itself untouched, and raising ECopyError with a message and errno. Failure
 * cases also check that no "*.qvtmp-*" file is left behind. A full disk is produced either by a
 * small tmpfs mount or, where mounting is refused, by a forked child with a file-size limit.
 */
#include "foundation/clock.h"
#include "foundation/copyfilewithtime.h"
#include "foundation/extfilestream.h"
#include "foundation/syserrortext.h"
#include "foundation/translate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qv;

namespace {

// QVERIFY in a void helper returns only from the helper, so the calling test goes on after a
// failure here.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(data), data.size());
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // Returns a marker instead of an empty array, so a failed open can never equal expected
    // content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

QStringList leftovers(const QString &dir)
{
    // Hidden is included so dot-prefixed temporaries are found too.
    return QDir(dir).entryList(QStringList() << QStringLiteral("*.qvtmp-*"), QDir::Files | QDir::Hidden);
}

} // namespace

class TestCopyFileWithTime : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void copiesBytesTimeAndPermissions()
    {
        QTemporaryDir tmp;
        const QString src = tmp.filePath(QStringLiteral("src.bin"));
        const QString dst = tmp.filePath(QStringLiteral("dst.bin"));
        QByteArray data;
        // 300000 bytes is far more than the 4096-byte buffer passed below, so the copy runs
        // through about 74 chunks (300000 / 4096 = 73.2).
        for (int i = 0; i < 300000; ++i)
            data += char(i * 7);
        writeFile(src, data);
        // Milliseconds are set so the copied time is also checked below whole seconds.
        const QDateTime mtime(QDate(2019, 7, 1), QTime(12, 30, 15, 250));
        {
            QFile f(src);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(mtime, QFileDevice::FileModificationTime));
            QVERIFY(
                f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
        }
        // An existing, shorter destination checks that it is replaced as a whole, not overwritten
        // only in part.
        writeFile(dst, "an older copy");
        CopyFileWithTime(src, dst, -1, 4096);
        QCOMPARE(readFile(dst), data);
        const QFileInfo info(dst);
        QCOMPARE(info.lastModified(), mtime);
        QCOMPARE(info.permissions() & 0x0777, QFileInfo(src).permissions() & 0x0777);
        QVERIFY(leftovers(tmp.path()).isEmpty());
    }

    void readOnlyAttributeAndOverwrite()
    {
        QTemporaryDir tmp;
        const QString src = tmp.filePath(QStringLiteral("a"));
        const QString dst = tmp.filePath(QStringLiteral("b"));
        writeFile(src, "one");
        // With attribute 0x01 the copy must have no write bit at all.
        CopyFileWithTime(src, dst, 0x01);
        QVERIFY(!(QFileInfo(dst).permissions() &
                  (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther)));
        // A read-only earlier copy is replaced, and archive-only leaves the owner able to write.
        writeFile(src, "two");
        CopyFileWithTime(src, dst, 0x20);
        QCOMPARE(readFile(dst), QByteArray("two"));
        QVERIFY(QFileInfo(dst).permissions() & QFileDevice::WriteOwner);
    }

    void futureTimeBecomesNow()
    {
        QTemporaryDir tmp;
        const QString src = tmp.filePath(QStringLiteral("a"));
        const QString dst = tmp.filePath(QStringLiteral("b"));
        writeFile(src, "x");
        const QDateTime now(QDate(2024, 5, 17), QTime(10, 0, 0));
        // The fixed clock lasts to the end of the test, so both copies are judged against the same
        // now.
        FixedClockForTesting clock(now);
        {
            QFile f(src);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(now.addDays(3), QFileDevice::FileModificationTime));
        }
        CopyFileWithTime(src, dst);
        // Three days ahead of the clock becomes the clock's time itself.
        QCOMPARE(QFileInfo(dst).lastModified(), now);
        // Less than a day ahead is kept.
        {
            QFile f(src);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(now.addSecs(3600), QFileDevice::FileModificationTime));
        }
        CopyFileWithTime(src, dst);
        QCOMPARE(QFileInfo(dst).lastModified(), now.addSecs(3600));
    }

    void sameFileIsLeftAlone()
    {
        QTemporaryDir tmp;
        const QString src = tmp.filePath(QStringLiteral("a"));
        writeFile(src, "precious");
        // Copying onto itself, through a hard link and through a path with a "./" step must all
        // leave the content as it was.
        CopyFileWithTime(src, src);
        const QString link = tmp.filePath(QStringLiteral("hardlink"));
        // The link gives a second name for the same file, so the same-file check has to look past
        // the path.
        QCOMPARE(::link(QFile::encodeName(src).constData(), QFile::encodeName(link).constData()), 0);
        CopyFileWithTime(src, link);
        CopyFileWithTime(src, tmp.path() + QStringLiteral("/./a"));
        QCOMPARE(readFile(src), QByteArray("precious"));
    }

    void errors_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("dest");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("code");
        // %1 in each message is replaced with the temporary folder in errors(), and code is the
        // errno that ECopyError must carry.
        QTest::newRow("missing source") << "missing"
                                        << "out"
                                        << "File not found: \"%1/missing\"" << ENOENT;
        // An empty destination is reported by the source's name with ENOENT.
        QTest::newRow("empty destination") << "present"
                                           << ""
                                           << "File not found: \"%1/present\"" << ENOENT;
        QTest::newRow("destination folder missing") << "present"
                                                    << "nofolder/out"
                                                    << "Error creating \"%1/nofolder/out\"" << ENOENT;
        QTest::newRow("destination is a folder") << "present"
                                                 << "folder"
                                                 << "Error creating \"%1/folder\"" << EISDIR;
        // A folder as source fails as a read error, not as not found.
        QTest::newRow("source is a folder") << "folder"
                                            << "out"
                                            << "Error reading from \"%1/folder\"" << EISDIR;
    }
    void errors()
    {
        QFETCH(QString, source);
        QFETCH(QString, dest);
        QFETCH(QString, message);
        QFETCH(int, code);
        QTemporaryDir tmp;
        writeFile(tmp.filePath(QStringLiteral("present")), "x");
        QVERIFY(QDir(tmp.path()).mkdir(QStringLiteral("folder")));
        // An empty dest is kept empty instead of being turned into a path inside the temporary
        // folder.
        const QString d = dest.isEmpty() ? QString() : tmp.filePath(dest);
        try {
            CopyFileWithTime(tmp.filePath(source), d);
            QFAIL("no error raised");
        } catch (const ECopyError &e) {
            QCOMPARE(e.Message(), message.arg(tmp.path()));
            QCOMPARE(e.ErrorCode(), code);
        }
        // No "out" file may appear for any row.
        QVERIFY(!QFileInfo::exists(tmp.filePath(QStringLiteral("out"))));
        QVERIFY(leftovers(tmp.path()).isEmpty());
    }

    // A disk that fills up: ENOSPC, and the earlier copy survives.
    void diskFullOnSmallTmpfs()
    {
        QTemporaryDir tmp;
        const QString mnt = tmp.filePath(QStringLiteral("small"));
        QVERIFY(QDir(tmp.path()).mkdir(QStringLiteral("small")));
        QProcess mount;
        mount.start(QStringLiteral("mount"),
                    {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                     QStringLiteral("size=64k"), QStringLiteral("tmpfs"), mnt});
        // Mounting needs privileges, so without them the test is skipped rather than failed.
        if (!mount.waitForFinished(10000) || mount.exitStatus() != QProcess::NormalExit ||
            mount.exitCode() != 0)
            QSKIP("cannot mount a small tmpfs here");
        // Unmounts even when a later check fails, before QTemporaryDir removes the mount folder.
        const auto unmount = qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {mnt}); });
        const QString src = tmp.filePath(QStringLiteral("big"));
        // 200 KiB (204800 bytes) cannot fit into the 64 KiB tmpfs, so the copy runs into ENOSPC
        // partway.
        writeFile(src, QByteArray(200 * 1024, 'z'));
        const QString dst = mnt + QStringLiteral("/big");
        writeFile(dst, "the earlier copy");
        try {
            CopyFileWithTime(src, dst);
            QFAIL("no error raised");
        } catch (const ECopyError &e) {
            QCOMPARE(e.Message(), QStringLiteral("Error writing to \"%1\"").arg(dst));
            QCOMPARE(e.ErrorCode(), ENOSPC);
        }
        // The earlier content is intact, so the failed copy did not write into the destination
        // itself.
        QCOMPARE(readFile(dst), QByteArray("the earlier copy"));
        QVERIFY(leftovers(mnt).isEmpty());
    }

    // The same through a file size limit, where no mount is possible: the short write counts as full.
    void diskFullThroughFileSizeLimit()
    {
        QTemporaryDir tmp;
        const QString src = tmp.filePath(QStringLiteral("big"));
        const QString dst = tmp.filePath(QStringLiteral("copy"));
        writeFile(src, QByteArray(200 * 1024, 'z'));
        // Forked so that the file-size limit and the ignored SIGXFSZ apply only to the child, not
        // to the test runner.
        const pid_t pid = fork();
        QVERIFY(pid >= 0);
        if (pid == 0) {
            // Without this, going past the limit sends SIGXFSZ, which would end the child instead
            // of failing the write.
            std::signal(SIGXFSZ, SIG_IGN);
            // 50000 bytes is below the 204800-byte source, so one of the 64 KiB writes crosses the
            // limit.
            rlimit limit{50000, 50000};
            setrlimit(RLIMIT_FSIZE, &limit);
            try {
                CopyFileWithTime(src, dst, -1, 64 * 1024);
            } catch (const ECopyError &e) {
                // The child reports through its exit status: the errno for a write error, 1 for
                // any other error, 0 if nothing was raised. _exit skips the Qt and test teardown
                // in the child.
                _exit(e.Message().startsWith(QLatin1String("Error writing to")) ? e.ErrorCode() : 1);
            }
            _exit(0);
        }
        int status = 0;
        QCOMPARE(waitpid(pid, &status, 0), pid);
        QVERIFY(WIFEXITED(status));
        // Either code is accepted: the limit can show as a failed write with EFBIG or as a short
        // write that counts as full.
        QVERIFY2(WEXITSTATUS(status) == ENOSPC || WEXITSTATUS(status) == EFBIG,
                 QByteArray::number(WEXITSTATUS(status)).constData());
        // There was no earlier copy here, so nothing may be left at dst.
        QVERIFY(!QFileInfo::exists(dst));
        QVERIFY(leftovers(tmp.path()).isEmpty());
    }

    void streamOpenErrors()
    {
        QTemporaryDir tmp;
        const QString missing = tmp.filePath(QStringLiteral("missing"));
        try {
            // Opening a missing file for reading raises EExtFileStreamError carrying the path, the
            // system message and the errno.
            TExtFileStream s(missing, fmOpenRead);
            QFAIL("no error raised");
        } catch (const EExtFileStreamError &e) {
            QCOMPARE(e.Message(),
                     QStringLiteral("Cannot open file \"%1\". %2").arg(missing, SysErrorMessage(ENOENT)));
            QCOMPARE(e.ErrorCode(), ENOENT);
        }
        const QString bad = tmp.filePath(QStringLiteral("no/such"));
        try {
            TExtFileStream s(bad, fmCreate);
            QFAIL("no error raised");
        } catch (const EExtFileStreamError &e) {
            // Only the prefix is compared, because the system's error text follows it.
            QVERIFY(e.Message().startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(bad)));
        }
    }

    void streamReadWrite()
    {
        QTemporaryDir tmp;
        const QString path = tmp.filePath(QStringLiteral("f"));
        {
            TExtFileStream out(path, fmCreate);
            qint64 n = 0;
            // Write returns an error code, 0 on success, and puts the number of bytes written into
            // its last argument.
            QCOMPARE(out.Write("hello", 5, n), 0);
            QCOMPARE(n, qint64(5));
        }
        // Opened after the writer's scope has ended, so its data is written and the file closed.
        TExtFileStream in(path, fmOpenRead | fmShareDenyNone);
        QCOMPARE(in.Size(), qint64(5));
        char buf[16];
        qint64 n = 0;
        // Asks for 16 bytes but gets 5, so the count reports what was actually read.
        QCOMPARE(in.Read(buf, sizeof buf, n), 0);
        QCOMPARE(QByteArray(buf, int(n)), QByteArray("hello"));
        qint64 w = 0;
        QCOMPARE(in.Write("x", 1, w), EBADF); // opened for reading only
        QCOMPARE(w, qint64(0));
    }

    void germanMessage()
    {
        QTemporaryDir tmp;
        // Sets QV_LOCALE_DIR to the share/locale folder beside the test binaries before the
        // language is switched.
        qputenv("QV_LOCALE_DIR", QByteArray(QV_BIN_DIR "/../share/locale"));
        SetTranslationLanguage(QStringLiteral("de"));
        // Switches back to English even if a check fails, so later tests see English messages.
        const auto english = qScopeGuard([] { SetTranslationLanguage(QStringLiteral("en")); });
        try {
            CopyFileWithTime(tmp.filePath(QStringLiteral("missing")), tmp.filePath(QStringLiteral("out")));
            QFAIL("no error raised");
        } catch (const ECopyError &e) {
            QCOMPARE(
                e.Message(),
                QStringLiteral("Datei nicht gefunden: \"%1\"").arg(tmp.filePath(QStringLiteral("missing"))));
        }
    }

    void sysErrorTextEx()
    {
        // The code is added as eight hex digits in parentheses: ENOSPC, 28, shows as 0x0000001c.
        QCOMPARE(SysErrorTextEx(ENOSPC), SysErrorMessage(ENOSPC) + QStringLiteral(" (0x0000001c)"));
        QVERIFY(!SysErrorMessage(ENOSPC).isEmpty());
        // A code this large is shown only as "Error code =" with lower-case hex and no system
        // message.
        QCOMPARE(SysErrorTextEx(0x7ABCDEF0), QStringLiteral("Error code = 0x7abcdef0"));
    }
};

QTEST_GUILESS_MAIN(TestCopyFileWithTime)
#include "tst_copyfilewithtime.moc"
