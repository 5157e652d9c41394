/*
 * Qt Test cases that drive TCopyThread and TWinCopyThread over files in one temporary directory.
 * Each test writes a source, runs the worker either on its own thread (Start, then WaitDone) or in
 * the calling thread (RunHere), and then checks ErrorCode, the destination's bytes, timestamps and
 * attributes, and what is left on disk. Data-driven rows vary the size, verification and thread.
 * Other cases cover extended attributes and ACLs, overwrite rules, kinds of source, cancel, pause,
 * in-memory device streams, a full disk and deleting a running worker. Cases that need user
 * xattrs, root or a tmpfs mount skip themselves.
 */
#include "copyengine/copythread.h"
#include "copyengine/fileprops.h"
#include "copyengine/memoryfilestream.h"
#include "copyengine/wincopythread.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <acl/libacl.h>
#include <sys/acl.h>
#include <sys/mount.h>
#include <sys/xattr.h>
#include <sys/stat.h>
#include <unistd.h>

// Plain copies through the worker: data, properties, errors, cancel and pause.
class TestCopyThread : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Every file a test uses lives in this one temporary directory, so names are reused between
    // tests and tests remove destinations first.
    QString path(const char *name) const { return m_dir.filePath(QString::fromUtf8(name)); }

    // The fixed seed 42 gives the same bytes on every run, so failures repeat.
    static QByteArray randomBytes(int n)
    {
        QByteArray b(n, '\0');
        QRandomGenerator gen(42);
        for (int i = 0; i < n; ++i)
            b[i] = char(gen.bounded(256));
        return b;
    }
    // A failed check here is recorded and returns only from this helper; the calling test goes on.
    static void writeFile(const QString &p, const QByteArray &data)
    {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(data), data.size());
    }
    static QByteArray readFile(const QString &p)
    {
        QFile f(p);
        // "<missing>" makes an absent file compare unequal to any expected content, including
        // empty data.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Both ways of running must leave the worker Done.
    static void run(TCopyThread &t, bool here = false)
    {
        if (here) {
            t.RunHere();
        } else {
            t.Start();
            t.WaitDone();
        }
        QVERIFY(t.Done());
    }

private Q_SLOTS:
    // 0 bytes, one 4096-byte block and 300000 bytes, which is more than four 65536-byte buffers,
    // each run without and with verification, on the worker thread or in the caller.
    void plainCopyKeepsDataAndTime_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("verify");
        QTest::addColumn<bool>("here");
        QTest::newRow("empty") << 0 << false << false;
        QTest::newRow("one buffer") << 4096 << false << false;
        QTest::newRow("several buffers") << 300000 << false << false;
        QTest::newRow("several buffers, verified") << 300000 << true << false;
        QTest::newRow("in the calling thread") << 300000 << false << true;
        QTest::newRow("in the calling thread, verified") << 300000 << true << true;
    }
    void plainCopyKeepsDataAndTime()
    {
        QFETCH(int, size);
        QFETCH(bool, verify);
        QFETCH(bool, here);
        const QByteArray data = randomBytes(size);
        const QString src = path("src.bin"), dst = path("dst.bin");
        QFile::remove(dst);
        writeFile(src, data);
        TFileTimestamps ts;
        ts.Valid = true;
        ts.LastWriteTime = ts.LastAccessTime = UnixToFileTime(1600000000, 123400);
        // The source gets a fixed time before copying, so equality afterwards shows that the time
        // was carried over rather than set at copy time.
        QCOMPARE(SetFileTimestamps(src, ts, false, true, false), 0);

        TCopyThread t(src, dst, true, 65536);
        t.SetVerify(verify);
        QList<qint64> counts;
        QList<TFileAction> actions;
        bool inMainThread = true;
        // Records whether every progress call arrived on the main thread, along with each action
        // and count.
        t.SetOnProgress([&](TFileAction a, qint64 c, bool) {
            inMainThread = inMainThread && QThread::currentThread() == qApp->thread();
            actions << a;
            counts << c;
        });
        run(t, here);
        QCOMPARE(t.ErrorCode(), 0);
        QCOMPARE(t.Ratio(), -1);
        QCOMPARE(readFile(dst), data);
        TFileData d;
        QCOMPARE(ReadFileData(dst, d), 0);
        QCOMPARE(d.TimeStamps.LastWriteTime, ts.LastWriteTime);
        QVERIFY(inMainThread);
        QCOMPARE(actions.first(), acCopy);
        // The first call reports acCopy with the negated size: -300000 for the large rows and 0
        // for the empty one.
        QCOMPARE(counts.first(), -qint64(size));
        // acVerify shows up exactly when verification was switched on.
        QCOMPARE(actions.contains(acVerify), verify);
    }

    void propertiesTravelWithTheCopy()
    {
        const QString src = path("props"), dst = path("props.out");
        QFile::remove(dst);
        writeFile(src, "data");
        const QByteArray s = QFile::encodeName(src);
        // Without user extended attributes the whole case is skipped.
        if (setxattr(s.constData(), "user.origin", "camera", 6, 0) != 0)
            QSKIP("no user extended attributes here");
        acl_t acl = acl_from_text("u::rw-,u:nobody:r--,g::r--,m::r--,o::r--");
        // An ACL that cannot be set only turns off the ACL check further down.
        const bool haveAcl = acl && acl_set_file(s.constData(), ACL_TYPE_ACCESS, acl) == 0;
        acl_free(acl);
        QCOMPARE(SetFileAttr(src, FileAttr::Archive | FileAttr::ReadOnly), 0);
        TWinCopyThread t(src, dst, nullptr, {coAltStreams, coPermissions, coAttributes, coTimeStamp}, true, 0);
        run(t);
        QCOMPARE(t.ErrorCode(), 0);
        char value[16] = {};
        QCOMPARE(int(getxattr(QFile::encodeName(dst).constData(), "user.origin", value, sizeof value)), 6);
        quint32 attr = 0;
        QCOMPARE(GetFileAttr(dst, &attr), 0);
        QCOMPARE(attr, FileAttr::Archive | FileAttr::ReadOnly);
        if (haveAcl) {
            acl_t copied = acl_get_file(QFile::encodeName(dst).constData(), ACL_TYPE_ACCESS);
            char *text = acl_to_any_text(copied, nullptr, ',', 0);
            // acl_to_any_text with ',' and no options writes long entries, so the text looks for
            // "user:nobody:r--" although the ACL was set as "u:nobody:r--".
            QVERIFY2(QByteArray(text).contains("user:nobody:r--"), text);
            acl_free(text);
            acl_free(copied);
        }
        // Resets the source's attributes to Archive alone after the checks.
        SetFileAttr(src, FileAttr::Archive);
    }

    // Without SetOverwrite an existing destination gives 0x1101 and keeps its old content.
    void existingDestinationIsKeptWithoutOverwrite()
    {
        const QString src = path("a"), dst = path("b");
        writeFile(src, "new");
        writeFile(dst, "old");
        TCopyThread t(src, dst, true, 0);
        run(t);
        QCOMPARE(t.ErrorCode(), 0x1101);
        QCOMPARE(readFile(dst), QByteArray("old"));
    }

    void readOnlyDestinationIsReplacedWithOverwrite()
    {
        const QString src = path("a"), dst = path("b");
        writeFile(src, "new content");
        writeFile(dst, "old");
        QCOMPARE(SetFileAttr(dst, FileAttr::Archive | FileAttr::ReadOnly), 0);
        TCopyThread t(src, dst, true, 0);
        t.SetOverwrite(true);
        run(t);
        QCOMPARE(t.ErrorCode(), 0);
        QCOMPARE(readFile(dst), QByteArray("new content"));
        // Hidden entries are listed too, and any file name containing ".part" makes the comparison
        // fail.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral(".part")), QStringList());
    }

    void sourceErrors_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("code");
        // A missing source, a directory and a FIFO. The last two expect the same code.
        QTest::newRow("missing") << QStringLiteral("missing") << 0x110E;
        QTest::newRow("folder") << QStringLiteral("folder") << 0x1102;
        QTest::newRow("pipe") << QStringLiteral("pipe") << 0x1102;
    }
    void sourceErrors()
    {
        QFETCH(QString, source);
        QFETCH(int, code);
        // Both are created in every row; on later rows they already exist, and the results are not
        // checked.
        QDir(m_dir.path()).mkdir(QStringLiteral("folder"));
        mkfifo(QFile::encodeName(m_dir.filePath(QStringLiteral("pipe"))).constData(), 0600);
        const QString dst = path("out");
        QFile::remove(dst);
        TCopyThread t(m_dir.filePath(source), dst, true, 0);
        run(t);
        QCOMPARE(t.ErrorCode(), code);
        QVERIFY(!t.SysErrorMsg().isEmpty());
        // Every row also requires a system message and no destination file.
        QVERIFY(!QFile::exists(dst));
    }

    // The first progress call carries the negated size, so the cancel comes from the first call
    // with a positive count. The expected result is 0x1080 and no destination.
    void cancelRemovesThePartialCopy()
    {
        const QString src = path("big"), dst = path("big.out");
        QFile::remove(dst);
        writeFile(src, randomBytes(1 << 20));
        TCopyThread t(src, dst, true, 4096);
        t.SetOnProgress([&](TFileAction, qint64 c, bool) {
            if (c > 0)
                t.CancelThread();
        });
        run(t);
        QCOMPARE(t.ErrorCode(), 0x1080);
        QVERIFY(!QFile::exists(dst));
    }

    // Paused before Start, the worker must still not be Done after 100 ms, and it must finish with
    // the full 10000 bytes once resumed.
    void pausedWorkerWaitsForResume()
    {
        const QString src = path("p"), dst = path("p.out");
        QFile::remove(dst);
        writeFile(src, randomBytes(10000));
        TCopyThread t(src, dst, true, 4096);
        t.SetPaused(true);
        t.Start();
        QThread::msleep(100);
        QVERIFY(!t.Done());
        t.SetPaused(false);
        t.WaitDone();
        QCOMPARE(t.ErrorCode(), 0);
        QCOMPARE(readFile(dst).size(), 10000);
    }

    // The source is an in-memory stream described by TFileData, with no file behind it. The copy
    // must match the data, commit the stream exactly once, and take the time and attributes from
    // TFileData.
    void deviceStreamSource()
    {
        const QByteArray data = randomBytes(100000);
        TFileData fd;
        fd.FileName = QStringLiteral("photo.jpg");
        fd.FullPath = QStringLiteral("/Phone/DCIM/photo.jpg");
        fd.FileSize = data.size();
        fd.FileAttr = FileAttr::Archive | FileAttr::ReadOnly;
        fd.TimeStamps.Valid = true;
        fd.TimeStamps.LastWriteTime = UnixToFileTime(1500000000);
        auto stream = std::make_shared<TMemoryFileStream>(data, -1, 1000);
        fd.StreamData.FileStream = stream;
        fd.StreamData.BufferSize = 8192;
        const QString dst = path("photo.jpg");
        QFile::remove(dst);
        TCopyThread t(fd, dst, true);
        run(t);
        QCOMPARE(t.ErrorCode(), 0);
        QCOMPARE(readFile(dst), data);
        QCOMPARE(stream->commits, 1);
        TFileData d;
        QCOMPARE(ReadFileData(dst, d), 0);
        QCOMPARE(d.TimeStamps.LastWriteTime, fd.TimeStamps.LastWriteTime);
        QCOMPARE(d.FileAttr, fd.FileAttr);
    }

    // A stream failing partway must give 0x1104 with the system's "Input/output error" text and
    // leave no destination.
    void failingDeviceStreamLeavesNoCopy()
    {
        TFileData fd;
        fd.FileName = QStringLiteral("x");
        fd.FullPath = QStringLiteral("/Phone/x");
        fd.FileSize = 50000;
        fd.StreamData.FileStream = std::make_shared<TMemoryFileStream>(randomBytes(50000), 20000);
        const QString dst = path("x");
        QFile::remove(dst);
        TCopyThread t(fd, dst, true);
        run(t);
        QCOMPARE(t.ErrorCode(), 0x1104);
        QVERIFY(t.SysErrorMsg().contains(QStringLiteral("Input/output error")));
        QVERIFY(!QFile::exists(dst));
    }

    // Needs root to mount a 256 KiB tmpfs. A 1 MiB source must fail with 0x1107 and leave no file,
    // both without and with verification. The mount is detached at the end.
    void fullDiskGivesLowDiskSpaceAndNoCopy()
    {
        if (geteuid() != 0)
            QSKIP("mounting a small file system needs root");
        QTemporaryDir mnt;
        if (mount("tmpfs", QFile::encodeName(mnt.path()).constData(), "tmpfs", 0, "size=256k") != 0)
            QSKIP("tmpfs cannot be mounted here");
        const QString src = path("large");
        writeFile(src, randomBytes(1 << 20));
        const QString dst = mnt.filePath(QStringLiteral("large"));
        for (bool verify : {false, true}) {
            TCopyThread t(src, dst, true, 65536);
            t.SetVerify(verify);
            run(t);
            QCOMPARE(t.ErrorCode(), 0x1107);
            QVERIFY(!QFile::exists(dst));
        }
        umount2(QFile::encodeName(mnt.path()).constData(), MNT_DETACH);
    }

    // Deletes the worker while it runs. The case passes when deletion returns and the destination
    // is either absent or complete.
    void destroyingARunningWorkerDoesNotHang()
    {
        const QString src = path("d"), dst = path("d.out");
        QFile::remove(dst);
        writeFile(src, randomBytes(1 << 20));
        auto *t = new TCopyThread(src, dst, true, 4096);
        // An empty progress callback still makes the worker issue progress calls, which the
        // comment below relies on.
        t->SetOnProgress([](TFileAction, qint64, bool) {});
        t->Start();
        QThread::msleep(5); // the worker is now blocked in a progress call nobody serves
        delete t;
        QVERIFY(!QFile::exists(dst) || readFile(dst).size() == (1 << 20));
    }
};

// Creates a QCoreApplication without a GUI, so qApp and its thread exist for the main-thread
// check.
QTEST_GUILESS_MAIN(TestCopyThread)
#include "tst_copythread.moc"
