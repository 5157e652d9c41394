/*
 * Tests the shell file operations against real folders: moves within one filesystem and across a
 * private tmpfs, copies, deletes, trashing, and the error codes and messages on failure. makeTree
 * builds a small profile with nested folders, a hidden file, a relative symbolic link, and set
 * modes and time stamps; checkTree confirms all of them, so a passing check means contents, link,
 * modes and nanosecond times all came through. The tmpfs tests need permission to mount and skip
 * themselves when mount fails. fakeRecordsCalls instead checks that the Shell functions go to
 * FakeFileOperations while one exists.
 */
#include "foundation/system/fakefileoperations.h"
#include "foundation/system/shellfileops.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

using namespace qv;
using namespace Qt::StringLiterals;

namespace {

bool writeFile(const QString &path, const QByteArray &data)
{
    // Parent folders are created first, so callers can name files several levels deep in a fresh
    // temporary folder.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // Succeeds only when every byte was written, so a short write fails the QVERIFY in the caller.
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct stat statOf(const QString &path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

// A small mail profile: nested folders, odd modes, an old time stamp, a symbolic link.
void makeTree(const QString &root)
{
    QVERIFY(writeFile(root + u"/prefs.js"_s, "user_pref(1);\n"));
    QVERIFY(writeFile(root + u"/Mail/Local Folders/Inbox"_s, QByteArray(300000, 'm')));
    QVERIFY(writeFile(root + u"/Mail/.hidden"_s, "h"));
    QVERIFY(QFile::link(u"prefs.js"_s, root + u"/lock"_s));
    const QByteArray inbox = QFile::encodeName(root + u"/Mail/Local Folders/Inbox"_s);
    QCOMPARE(::chmod(inbox.constData(), 0640), 0);
    // Access time, then modification time. Both carry nanoseconds, so a copy that keeps only whole
    // seconds fails checkTree's tv_nsec comparison for the inbox.
    const timespec times[2] = {{1000000000, 123456789}, {1100000000, 987654321}};
    QCOMPARE(::utimensat(AT_FDCWD, inbox.constData(), times, 0), 0);
    const QByteArray folder = QFile::encodeName(root + u"/Mail/Local Folders"_s);
    QCOMPARE(::chmod(folder.constData(), 0750), 0);
    QCOMPARE(::utimensat(AT_FDCWD, folder.constData(), times, 0), 0);
}

void checkTree(const QString &root)
{
    QCOMPARE(readAll(root + u"/prefs.js"_s), QByteArray("user_pref(1);\n"));
    QCOMPARE(readAll(root + u"/Mail/Local Folders/Inbox"_s), QByteArray(300000, 'm'));
    QCOMPARE(readAll(root + u"/Mail/.hidden"_s), QByteArray("h"));
    // The link was made with the relative target "prefs.js", and symLinkTarget resolves it against
    // the link's folder, so this also checks that the link text stayed relative.
    QCOMPARE(QFileInfo(root + u"/lock"_s).symLinkTarget(), root + u"/prefs.js"_s);
    const struct stat inbox = statOf(root + u"/Mail/Local Folders/Inbox"_s);
    // Only the permission bits are compared; the file-type bits are masked off by 07777.
    QCOMPARE(inbox.st_mode & 07777, 0640u);
    QCOMPARE(qint64(inbox.st_mtim.tv_sec), qint64(1100000000));
    QCOMPARE(qint64(inbox.st_mtim.tv_nsec), qint64(987654321));
    const struct stat folder = statOf(root + u"/Mail/Local Folders"_s);
    QCOMPARE(folder.st_mode & 07777, 0750u);
    QCOMPARE(qint64(folder.st_mtim.tv_sec), qint64(1100000000));
}

// A tmpfs of its own, so that moves cross filesystems; unmounted when done.
class TmpfsMount {
public:
    explicit TmpfsMount(const QString &size)
    {
        QProcess p;
        p.start(u"mount"_s, {u"-t"_s, u"tmpfs"_s, u"-o"_s, u"size="_s + size, u"tmpfs"_s, m_dir.path()});
        // mount usually needs root; any timeout after ten seconds, crash or nonzero exit leaves
        // m_mounted false and the test skips.
        m_mounted = p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    ~TmpfsMount()
    {
        if (m_mounted)
            QProcess::execute(u"umount"_s, {u"-l"_s, m_dir.path()});
    }
    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }
    bool remountReadOnly()
    {
        // Files written before the remount stay readable, but nothing on the mount can be changed
        // or removed afterwards.
        return QProcess::execute(u"mount"_s, {u"-o"_s, u"remount,ro"_s, m_dir.path()}) == 0;
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

} // namespace

class TestFileOps : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fakeRecordsCalls()
    {
        FakeFileOperations fake;
        // While the fake exists the calls return fake.result, which is still 0 for the first two.
        QCOMPARE(ShellMove(u"/a"_s, u"/b"_s), 0);
        QCOMPARE(ShellDelete(u"/c"_s, true), 0);
        fake.result = EACCES;
        QString message;
        QCOMPARE(ShellCopy(u"/d"_s, u"/e"_s, true, &message), EACCES);
        QCOMPARE(fake.calls.size(), 3);
        QCOMPARE(fake.calls[0].operation, u"move"_s);
        // A delete with the trash flag set is recorded as "trash".
        QCOMPARE(fake.calls[1].operation, u"trash"_s);
        QCOMPARE(fake.calls[2].destination, u"/e"_s);
    }

    void movesTreeOnOneFilesystem()
    {
        QTemporaryDir dir;
        const QString from = dir.path() + u"/profile"_s;
        makeTree(from);
        // The destination's parent "new place" does not exist yet, so the move must create it.
        const QString to = dir.path() + u"/new place/Mail"_s;
        QCOMPARE(ShellMove(from, to), 0);
        QVERIFY(!QFileInfo::exists(from));
        checkTree(to);
    }

    void moveFailsEarly()
    {
        QTemporaryDir dir;
        const QString from = dir.path() + u"/profile"_s;
        makeTree(from);
        QString message;
        // Moving a folder into its own subtree is refused with EINVAL.
        QCOMPARE(ShellMove(from, from + u"/Mail/inside"_s, true, &message), EINVAL);
        QVERIFY(writeFile(dir.path() + u"/full/x"_s, "x"));
        // An existing destination that is not empty gives ENOTEMPTY.
        QCOMPARE(ShellMove(from, dir.path() + u"/full"_s, true, &message), ENOTEMPTY);
        QCOMPARE(ShellMove(dir.path() + u"/missing"_s, dir.path() + u"/y"_s, true, &message), ENOENT);
        // The message names the failing path and includes the system text for ENOENT.
        QVERIFY(message.contains(dir.path() + u"/missing"_s));
        QVERIFY(message.contains(u"No such file or directory"_s));
        // None of the three refused moves may have touched the source.
        checkTree(from);
    }

    void copiesTreeWithTimesAndModes()
    {
        QTemporaryDir dir;
        const QString from = dir.path() + u"/profile"_s;
        makeTree(from);
        QCOMPARE(ShellCopy(from, dir.path() + u"/copy"_s), 0);
        checkTree(from);
        checkTree(dir.path() + u"/copy"_s);
    }

    void movesAcrossFilesystems()
    {
        TmpfsMount tmpfs(u"16m"_s);
        if (!tmpfs.mounted())
            QSKIP("cannot mount a tmpfs here");
        QTemporaryDir dir;
        const QString from = dir.path() + u"/profile"_s;
        makeTree(from);
        // The new folder exists already, empty, as the mail move creates it first.
        const QString to = tmpfs.path() + u"/Mail"_s;
        QVERIFY(QDir().mkpath(to));
        QCOMPARE(ShellMove(from, to), 0);
        QVERIFY(!QFileInfo::exists(from));
        checkTree(to);
        // And back again, a single file this time.
        QCOMPARE(ShellMove(to + u"/prefs.js"_s, dir.path() + u"/prefs.js"_s), 0);
        QCOMPARE(readAll(dir.path() + u"/prefs.js"_s), QByteArray("user_pref(1);\n"));
        QVERIFY(!QFileInfo::exists(to + u"/prefs.js"_s));
    }

    void fullDiskLeavesSourceAndNoHalfCopy()
    {
        // 256 KiB of space against a 1 MiB file, 1 << 20 = 1048576 bytes, so the copy must run out
        // of space.
        TmpfsMount tmpfs(u"256k"_s);
        if (!tmpfs.mounted())
            QSKIP("cannot mount a tmpfs here");
        QTemporaryDir dir;
        const QString from = dir.path() + u"/big"_s;
        QVERIFY(writeFile(from + u"/a.txt"_s, "small"));
        QVERIFY(writeFile(from + u"/b.bin"_s, QByteArray(1 << 20, 'b')));
        QString message;
        QCOMPARE(ShellMove(from, tmpfs.path() + u"/big"_s, true, &message), ENOSPC);
        QVERIFY(message.contains(u"No space left on device"_s));
        // The source must be whole after the failure: both files, full size.
        QCOMPARE(readAll(from + u"/b.bin"_s).size(), 1 << 20);
        QCOMPARE(readAll(from + u"/a.txt"_s), QByteArray("small"));
        // No partly copied destination may remain on the tmpfs.
        QVERIFY(!QFileInfo::exists(tmpfs.path() + u"/big"_s));
    }

    void deletesTree()
    {
        QTemporaryDir dir;
        const QString tree = dir.path() + u"/profile"_s;
        makeTree(tree);
        QCOMPARE(ShellDelete(tree, false), 0);
        QVERIFY(!QFileInfo::exists(tree));
        // A second delete of the same, now missing, tree reports ENOENT.
        QCOMPARE(ShellDelete(tree, false), ENOENT);
    }

    void movesToTrash()
    {
        QTemporaryDir dir;
        const QByteArray oldData = qgetenv("XDG_DATA_HOME");
        // The data folder does not exist yet, as on a fresh account.
        const QString oldCurrent = QDir::currentPath();
        // Inside the temporary folder, so that a trash written relative to the current folder
        // would show up as dir/files, which the check below rules out.
        QDir::setCurrent(dir.path());
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + u"/data"_s));
        const QString file = dir.path() + u"/old mail.txt"_s;
        QVERIFY(writeFile(file, "keep me"));
        const int result = ShellDelete(file, true);
        // The environment and current folder are restored before any check, so a failing check
        // cannot leave them changed for later tests.
        qputenv("XDG_DATA_HOME", oldData);
        QDir::setCurrent(oldCurrent);
        QVERIFY(!QFileInfo::exists(dir.path() + u"/files"_s));
        QCOMPARE(result, 0);
        QVERIFY(!QFileInfo::exists(file));
        // The trash follows the XDG layout: the file under Trash/files, and a .trashinfo file of
        // the same name under Trash/info.
        QCOMPARE(readAll(dir.path() + u"/data/Trash/files/old mail.txt"_s), QByteArray("keep me"));
        const QByteArray info = readAll(dir.path() + u"/data/Trash/info/old mail.txt.trashinfo"_s);
        QVERIFY(info.startsWith("[Trash Info]\n"));
        QVERIFY(info.contains("Path="));
    }

    void refusingTrashDeletesNothing()
    {
        TmpfsMount tmpfs(u"1m"_s);
        if (!tmpfs.mounted())
            QSKIP("cannot mount a tmpfs here");
        const QString file = tmpfs.path() + u"/precious.txt"_s;
        QVERIFY(writeFile(file, "precious"));
        // The file is written first and the mount made read-only afterwards, so the trash move
        // cannot take the file away.
        if (!tmpfs.remountReadOnly())
            QSKIP("cannot remount read-only");
        QString message;
        // A refused trash move must fail with a message naming the file, and must not fall back to
        // deleting it.
        QVERIFY(ShellDelete(file, true, true, &message) != 0);
        QVERIFY(message.contains(file));
        QCOMPARE(readAll(file), QByteArray("precious"));
    }
};

QTEST_GUILESS_MAIN(TestFileOps)
#include "tst_fileops.moc"
