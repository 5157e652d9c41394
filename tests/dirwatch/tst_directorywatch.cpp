/*
 * Tests for TDirectoryWatch, which reports added, modified, removed and renamed entries below a
 * directory as paths relative to it, using inotify records. Most tests use the real file system: a
 * Recorder installs the callbacks, startAndWait starts the watcher and waits for Ready, then the
 * test changes files and polls with QTRY_* until the expected event shows up. Tests that need
 * exact record sequences or injected failures install a FakeWatchSource through SetSourceFactory
 * and push records encoded by rec. flush writes a marker file at the top and waits for it, so a
 * later check that something was not reported is not just early.
 */
#include "dirwatch/directorywatch.h"
#include "dirwatch/edirectorywatcherror.h"
#include "dirwatch/fakewatchsource.h"
#include "dirwatch/inotifyrecord.h"
#include "foundation/translate.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

namespace {

// The wait limit in milliseconds for every QTRY_* check and signal wait.
constexpr int Timeout = 10000;

struct Event {
    int action;
    QString name;
    // Defaulted equality lets QList::count and indexOf look events up by action and name.
    bool operator==(const Event &o) const = default;
};

// Collects what a watcher reports, in order.
class Recorder {
public:
    explicit Recorder(TDirectoryWatch &w)
    {
        // The notify callback stores the watcher id and the event in separate lists at the same
        // position, in the order they are reported.
        w.SetOnNotify([this](TDirectoryWatch *, int id, TWatchAction a, const QString &name) {
            ids.append(id);
            events.append(Event{a, name});
        });
        w.SetOnError([this](TDirectoryWatch *, int code, const QString &text) {
            errors.append(code);
            errorTexts.append(text);
        });
        // changes counts OnChange calls. propertyChangesRestart and stopAndStart rely on the exact
        // count.
        w.SetOnChange([this](TDirectoryWatch *) { ++changes; });
    }
    int count(int action, const QString &name) const { return events.count(Event{action, name}); }
    bool has(int action, const QString &name) const { return count(action, name) > 0; }
    qsizetype indexOf(int action, const QString &name) const { return events.indexOf(Event{action, name}); }

    QList<Event> events;
    QList<int> ids;
    QList<int> errors;
    QStringList errorTexts;
    int changes = 0;
};

// QVERIFY in a void helper returns only from the helper, so a failed write is recorded but the
// calling test carries on.
void writeFile(const QString &path, const QByteArray &data = "x\n",
               QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile f(path);
    QVERIFY(f.open(mode));
    QVERIFY(f.write(data) == data.size());
}

bool startAndWait(TDirectoryWatch &w)
{
    QSignalSpy ready(&w, &TDirectoryWatch::Ready);
    w.Start();
    // Ready may already have been emitted inside Start; the spy then holds it and no wait is
    // needed.
    return !ready.isEmpty() || ready.wait(Timeout);
}

QByteArray rec(int wd, uint32_t mask, const QByteArray &name = QByteArray(), uint32_t cookie = 0)
{
    // The cookie ties the moved-from and moved-to halves of one rename together.
    return ino::EncodeRecord(wd, mask, cookie, name);
}

} // namespace

class TestDirectoryWatch : public QObject {
    Q_OBJECT

    // Waits for a marker file at the top so that everything before it has been delivered.
    void flush(QTemporaryDir &dir, Recorder &r, const QString &marker = QStringLiteral("marker"))
    {
        writeFile(dir.filePath(marker));
        QTRY_VERIFY_WITH_TIMEOUT(r.has(waAdded, marker), Timeout);
    }

private Q_SLOTS:
    void initialValues()
    {
        TDirectoryWatch w(7);
        QCOMPARE(w.Id(), 7);
        QVERIFY(w.WatchSubTree());
        // By default every option bit (0xFF) and all five action bits (0x1F) are set, the buffer
        // size is 32 and the watcher is not running.
        QCOMPARE(w.WatchOptions().Mask(), 0xFFu);
        QCOMPARE(w.WatchActions().Mask(), 0x1Fu);
        QCOMPARE(w.BufferSize(), 32);
        QVERIFY(!w.Running());
    }

    void addModifyRemove()
    {
        QTemporaryDir dir;
        TDirectoryWatch w(3);
        Recorder r(w);
        w.SetDirectory(dir.path());
        QVERIFY(startAndWait(w));
        writeFile(dir.filePath(QStringLiteral("a.txt")));
        QTRY_VERIFY_WITH_TIMEOUT(r.has(waAdded, QStringLiteral("a.txt")), Timeout);
        writeFile(dir.filePath(QStringLiteral("a.txt")), "more\n", QIODevice::Append);
        QTRY_VERIFY_WITH_TIMEOUT(r.has(waModified, QStringLiteral("a.txt")), Timeout);
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("a.txt"))));
        QTRY_VERIFY_WITH_TIMEOUT(r.has(waRemoved, QStringLiteral("a.txt")), Timeout);
        // A write, an append and a removal must arrive in that order, and the creation must be
        // reported only once.
        QVERIFY(r.indexOf(waAdded, QStringLiteral("a.txt")) < r.indexOf(waModified, QStringLiteral("a.txt")));
        QVERIFY(r.indexOf(waModified, QStringLiteral("a.txt")) <
                r.indexOf(waRemoved, QStringLiteral("a.txt")));
        QCOMPARE(r.count(waAdded, QStringLiteral("a.txt")), 1);
        // Every notification carries the id passed to the constructor.
        QVERIFY(r.ids.count(3) == r.ids.size());
        QVERIFY(r.errors.isEmpty());
    }

    void renamesInOrder()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("old.txt")));
        TDirectoryWatch w(1);
        Recorder r(w);
        w.SetDirectory(dir.path());
        QVERIFY(startAndWait(w));
        QVERIFY(
            QFile::rename(dir.filePath(QStringLiteral("old.txt")), dir.filePath(QStringLiteral("new.txt"))));
        QTRY_VERIFY_WITH_TIMEOUT(r.has(waRenamedNew, QStringLiteral("new.txt")), Timeout);
        const qsizetype i = r.indexOf(waRenamedOld, QStringLiteral("old.txt"));
        QVERIFY(i >= 0);
        // The new name must come right after the old one, so a rename arrives as an adjacent pair.
        QCOMPARE(r.events.at(i + 1), (Event{waRenamedNew, QStringLiteral("new.txt")}));
    }

    void subdirectoryNames_data()
    {
        QTest::addColumn<bool>("subTree");
        QTest::newRow("subtree") << true;
        QTest::newRow("top only") << false;
    }
    void subdirectoryNames()
    {
        QFETCH(bool, subTree);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sub/deeper")));
        TDirectoryWatch w(1);
        Recorder r(w);
        w.SetDirectory(dir.path());
        // With the subtree on, a file two folders down is reported as sub/deeper/file.txt. With it
        // off, the file is not reported at all. The bare name is never used.
        w.SetWatchSubTree(subTree);
        QVERIFY(startAndWait(w));
        writeFile(dir.filePath(QStringLiteral("sub/deeper/file.txt")));
        // flush makes the absent case meaningful: the marker proves that earlier records have been
        // handled.
        flush(dir, r);
        QTRY_COMPARE_WITH_TIMEOUT(r.has(waAdded, QStringLiteral("sub/deeper/file.txt")), subTree, Timeout);
        QVERIFY(!r.has(waAdded, QStringLiteral("file.txt")));
    }

    void newDirectoryWithFilesAtOnce()
    {
        QTemporaryDir dir;
        TDirectoryWatch w(1);
        Recorder r(w);
        w.SetDirectory(dir.path());
        QVERIFY(startAndWait(w));
        QProcess sh;
        sh.setWorkingDirectory(dir.path());
        // The shell creates nested folders and files in quick succession, so entries may exist
        // before their folders are watched. Each must still be reported, and exactly once.
        sh.start(QStringLiteral("sh"),
                 {QStringLiteral("-c"), QStringLiteral("mkdir -p a/b && echo x > a/b/f && "
                                                       "mkdir a/b/c && echo y > a/b/c/g")});
        QVERIFY(sh.waitForFinished(Timeout));
        QCOMPARE(sh.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(r.has(waAdded, QStringLiteral("a/b/c/g")), Timeout);
        QTRY_VERIFY_WITH_TIMEOUT(r.has(waAdded, QStringLiteral("a/b/f")), Timeout);
        flush(dir, r);
        for (const char *name : {"a", "a/b", "a/b/f", "a/b/c", "a/b/c/g"})
            QCOMPARE(r.count(waAdded, QString::fromLatin1(name)), 1);
        // The new directories are watched themselves.
        writeFile(dir.filePath(QStringLiteral("a/b/c/later")));
        QTRY_VERIFY_WITH_TIMEOUT(r.has(waAdded, QStringLiteral("a/b/c/later")), Timeout);
    }

    void directoryRenameAndMoveOut()
    {
        QTemporaryDir dir;
        QTemporaryDir outside;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("d/e")));
        TDirectoryWatch w(1);
        Recorder r(w);
        w.SetDirectory(dir.path());
        QVERIFY(startAndWait(w));
        // Renaming d reports the new top name, and later writes below it use the new path.
        QVERIFY(QDir(dir.path()).rename(QStringLiteral("d"), QStringLiteral("renamed")));
        QTRY_VERIFY_WITH_TIMEOUT(r.has(waRenamedNew, QStringLiteral("renamed")), Timeout);
        // The watches below the renamed directory report the new paths.
        writeFile(dir.filePath(QStringLiteral("renamed/e/f.txt")));
        QTRY_VERIFY_WITH_TIMEOUT(r.has(waAdded, QStringLiteral("renamed/e/f.txt")), Timeout);
        QVERIFY(
            QDir().rename(dir.filePath(QStringLiteral("renamed")), outside.filePath(QStringLiteral("gone"))));
        // Moving a folder out of the tree is reported as a removal of its name.
        QTRY_VERIFY_WITH_TIMEOUT(r.has(waRemoved, QStringLiteral("renamed")), Timeout);
        // Nothing is reported for a directory that left the tree.
        writeFile(outside.filePath(QStringLiteral("gone/e/x.txt")));
        flush(dir, r);
        for (const Event &e : std::as_const(r.events))
            QVERIFY2(!e.name.endsWith(QLatin1String("x.txt")), qPrintable(e.name));
        // A directory moved in is watched and its files are reported.
        QVERIFY(
            QDir().rename(outside.filePath(QStringLiteral("gone")), dir.filePath(QStringLiteral("back"))));
        // Moving the folder back reports x.txt, which was written while it was outside, as added.
        // New writes inside it are reported too.
        QTRY_VERIFY_WITH_TIMEOUT(r.has(waAdded, QStringLiteral("back/e/x.txt")), Timeout);
        writeFile(dir.filePath(QStringLiteral("back/e/y.txt")));
        QTRY_VERIFY_WITH_TIMEOUT(r.has(waAdded, QStringLiteral("back/e/y.txt")), Timeout);
    }

    void actionsFiltered()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("f.txt")));
        TDirectoryWatch w(1);
        Recorder r(w);
        w.SetDirectory(dir.path());
        // Modified is left out of the actions, so an append produces no waModified while the
        // removal still comes through.
        TWatchActions actions = AllWatchActions;
        actions.Exclude(waModified);
        w.SetWatchActions(actions);
        QVERIFY(startAndWait(w));
        writeFile(dir.filePath(QStringLiteral("f.txt")), "changed", QIODevice::Append);
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("f.txt"))));
        QTRY_VERIFY_WITH_TIMEOUT(r.has(waRemoved, QStringLiteral("f.txt")), Timeout);
        for (const Event &e : std::as_const(r.events))
            QVERIFY(e.action != waModified);
    }

    void optionsOnlyNames()
    {
        // Without write options a write to an existing file is not reported.
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("f.txt")));
        TDirectoryWatch w(1);
        Recorder r(w);
        w.SetDirectory(dir.path());
        // Only the file-name and folder-name options are set.
        w.SetWatchOptions({woFileName, woDirName});
        QVERIFY(startAndWait(w));
        writeFile(dir.filePath(QStringLiteral("f.txt")), "changed", QIODevice::Append);
        flush(dir, r);
        QVERIFY(!r.has(waModified, QStringLiteral("f.txt")));
    }

    void propertyChangesRestart()
    {
        QTemporaryDir dir;
        TDirectoryWatch w(1);
        Recorder r(w);
        // Surrounding spaces are trimmed. Setting a value that trims to the same path fires no
        // change.
        w.SetDirectory(QStringLiteral("  ") + dir.path() + QStringLiteral(" "));
        QCOMPARE(w.Directory(), dir.path());
        QCOMPARE(r.changes, 1);
        w.SetDirectory(dir.path() + QStringLiteral("  "));
        QCOMPARE(r.changes, 1); // same value: nothing happens
        QVERIFY(startAndWait(w));
        QCOMPARE(r.changes, 2);
        // Options equal to the current ones change nothing. A different set restarts the running
        // watcher: stop, start and the setter each fire once, so 2 + 3 = 5.
        w.SetWatchOptions(AllWatchOptions);
        QCOMPARE(r.changes, 2);
        QSignalSpy ready(&w, &TDirectoryWatch::Ready);
        w.SetWatchOptions({woFileName});
        QCOMPARE(r.changes, 5); // inner stop, inner start, the setter
        QVERIFY(w.Running());
        QVERIFY(!ready.isEmpty() || ready.wait(Timeout));
        writeFile(dir.filePath(QStringLiteral("after.txt")));
        QTRY_VERIFY_WITH_TIMEOUT(r.has(waAdded, QStringLiteral("after.txt")), Timeout);
        // Changing the buffer size while running fires no change.
        w.SetBufferSize(64);
        QCOMPARE(r.changes, 5);
    }

    void stopAndStart()
    {
        QTemporaryDir dir;
        TDirectoryWatch w(1);
        Recorder r(w);
        // After SetDirectory, Start and Stop the count is 3.
        w.Stop();
        QCOMPARE(r.changes, 0); // stopping a stopped watcher does nothing
        w.SetDirectory(dir.path());
        QVERIFY(startAndWait(w));
        w.Stop();
        QVERIFY(!w.Running());
        QCOMPARE(r.changes, 3);
        writeFile(dir.filePath(QStringLiteral("while-stopped.txt")));
        QVERIFY(startAndWait(w));
        flush(dir, r);
        // Changes made while stopped are not reported after a restart.
        QVERIFY(!r.has(waAdded, QStringLiteral("while-stopped.txt")));
    }

    void startErrors()
    {
        // Start throws with no directory set, and again with a missing one, where the message
        // carries ENOENT. The watcher stays stopped both times.
        TDirectoryWatch w(1);
        try {
            w.Start();
            QFAIL("no exception");
        } catch (const EDirectoryWatchError &e) {
            QCOMPARE(e.Message(), QStringLiteral("Please specify a directory to watch"));
        }
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("missing"));
        w.SetDirectory(missing);
        try {
            w.Start();
            QFAIL("no exception");
        } catch (const EDirectoryWatchError &e) {
            QCOMPARE(e.Message(),
                     QStringLiteral("Error trying to create file handle for \"%1\". Error code: %2")
                         .arg(missing)
                         .arg(ENOENT));
        }
        QVERIFY(!w.Running());
    }

    void watchLimitReported()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sub")));
        const QByteArray root = QFile::encodeName(dir.path());
        TDirectoryWatch w(1);
        Recorder r(w);
        w.SetDirectory(dir.path());
        w.SetSourceFactory([root] {
            auto fake = std::make_unique<FakeWatchSource>();
            // A failed watch below the top is reported through OnError with ENOSPC and a hint
            // naming the inotify watch limit, while Start succeeds. The same failure on the top
            // folder makes Start throw.
            fake->FailAddWatch(root + "/sub", ENOSPC);
            return fake;
        });
        QVERIFY(startAndWait(w));
        QCOMPARE(r.errors, QList<int>{ENOSPC});
        QVERIFY(r.errorTexts.first().contains(QLatin1String("fs.inotify.max_user_watches")));
        w.Stop();
        w.SetSourceFactory([root] {
            auto fake = std::make_unique<FakeWatchSource>();
            fake->FailAddWatch(root, ENOSPC);
            return fake;
        });
        try {
            w.Start();
            QFAIL("no exception");
        } catch (const EDirectoryWatchError &e) {
            QVERIFY(e.Message().contains(QLatin1String("fs.inotify.max_user_watches")));
        }
    }

    void overflowAndSplitPairs()
    {
        QTemporaryDir dir;
        const QByteArray root = QFile::encodeName(dir.path());
        FakeWatchSource *fake = nullptr;
        TDirectoryWatch w(1);
        Recorder r(w);
        w.SetDirectory(dir.path());
        // The factory passes the source to the watcher and keeps a raw pointer in fake. The test
        // uses that pointer to push records and to look up watches.
        w.SetSourceFactory([&fake] {
            auto f = std::make_unique<FakeWatchSource>();
            fake = f.get();
            return f;
        });
        QVERIFY(startAndWait(w));
        const int wd = fake->WatchOf(root);
        QVERIFY(wd > 0);
        // A lost-records mark between two changes: both changes and the report, in order.
        fake->Push(rec(wd, ino::Create, "a") + rec(-1, ino::QOverflow) + rec(wd, ino::Create, "b"));
        QTRY_VERIFY_WITH_TIMEOUT(r.has(waAdded, QStringLiteral("b")), Timeout);
        QCOMPARE(r.errors, QList<int>{DirWatchOverflowError});
        QCOMPARE(r.errorTexts.first(),
                 QStringLiteral("Too many changes at once: some changes were not reported"));
        QCOMPARE(r.events.first(), (Event{waAdded, QStringLiteral("a")}));
        // The halves of a rename in two reads are still one rename.
        r.events.clear();
        // A list push splits the records; the shared cookie 42 is what joins the two halves.
        fake->Push(QByteArrayList{rec(wd, ino::MovedFrom, "x", 42), rec(wd, ino::MovedTo, "y", 42)});
        QTRY_COMPARE_WITH_TIMEOUT(r.events.size(), 2, Timeout);
        QCOMPARE(r.events,
                 (QList<Event>{{waRenamedOld, QStringLiteral("x")}, {waRenamedNew, QStringLiteral("y")}}));
        // Without a partner: moved out is a removal, moved in an addition.
        r.events.clear();
        // Cookies 7 and 8 differ, so neither half finds a partner.
        fake->Push(rec(wd, ino::MovedFrom, "out", 7) + rec(wd, ino::MovedTo, "in", 8));
        QTRY_COMPARE_WITH_TIMEOUT(r.events.size(), 2, Timeout);
        QCOMPARE(r.events,
                 (QList<Event>{{waRemoved, QStringLiteral("out")}, {waAdded, QStringLiteral("in")}}));
    }

    void writeBurstReportedOnce()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("log.txt")));
        const QByteArray root = QFile::encodeName(dir.path());
        FakeWatchSource *fake = nullptr;
        TDirectoryWatch w(1);
        Recorder r(w);
        w.SetDirectory(dir.path());
        w.SetSourceFactory([&fake] {
            auto f = std::make_unique<FakeWatchSource>();
            fake = f.get();
            return f;
        });
        QVERIFY(startAndWait(w));
        const int wd = fake->WatchOf(root);
        // The root watch must include Modify, or the pushed burst would not stand for real watcher
        // state.
        QVERIFY(fake->MaskOf(root) & ino::Modify);
        // A file kept open: many writes make one report once they settle; the close adds none.
        QByteArray burst;
        // Fifty modify records for one name in a single push.
        for (int i = 0; i < 50; ++i)
            burst += rec(wd, ino::Modify, "log.txt");
        fake->Push(burst);
        QTRY_VERIFY_WITH_TIMEOUT(r.has(waModified, QStringLiteral("log.txt")), Timeout);
        fake->Push(rec(wd, ino::CloseWrite, "log.txt") + rec(wd, ino::Create, "marker"));
        QTRY_VERIFY_WITH_TIMEOUT(r.has(waAdded, QStringLiteral("marker")), Timeout);
        // Fifty writes plus the close give exactly one waModified. The marker pushed after the
        // close shows that the close has been processed.
        QCOMPARE(r.count(waModified, QStringLiteral("log.txt")), 1);
    }

    void watchedDirectoryDeleted()
    {
        QTemporaryDir parent;
        const QString path = parent.filePath(QStringLiteral("watched"));
        QVERIFY(QDir().mkpath(path + QStringLiteral("/sub")));
        TDirectoryWatch w(1);
        Recorder r(w);
        w.SetDirectory(path);
        QVERIFY(startAndWait(w));
        QVERIFY(QDir(path).removeRecursively());
        // Deleting the watched folder itself reports an error naming its path.
        QTRY_VERIFY_WITH_TIMEOUT(!r.errors.isEmpty(), Timeout);
        QCOMPARE(r.errorTexts.first(), QStringLiteral("The watched directory \"%1\" was deleted").arg(path));
        QVERIFY(w.Running()); // until the owner stops it
        w.Stop();
        QVERIFY(!w.Running());
    }

    void germanTexts()
    {
        // QV_LOCALE_DIR points the lookup at the build's locale files. The language is set back to
        // en before the compare, so a failure does not leave later tests in German.
        qputenv("QV_LOCALE_DIR", QByteArray(QV_BIN_DIR "/../share/locale"));
        qv::SetTranslationLanguage(QStringLiteral("de"));
        TDirectoryWatch w(1);
        QString message;
        try {
            // No directory is set, so Start throws the translated message.
            w.Start();
        } catch (const EDirectoryWatchError &e) {
            message = e.Message();
        }
        qv::SetTranslationLanguage(QStringLiteral("en"));
        QCOMPARE(message, QStringLiteral("Bitte geben Sie ein zu überwachendes Verzeichnis an"));
    }

    void directoryThroughSymlink()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("real/sub")));
        // The watched path is a link to real, and events are reported relative to that path. The
        // loop link back to the top must produce no error.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("real")), dir.filePath(QStringLiteral("link"))));
        // A link inside the tree is reported as an entry but never followed.
        QVERIFY(QFile::link(dir.path(), dir.filePath(QStringLiteral("real/loop"))));
        TDirectoryWatch w(1);
        Recorder r(w);
        w.SetDirectory(dir.filePath(QStringLiteral("link")));
        QVERIFY(startAndWait(w));
        writeFile(dir.filePath(QStringLiteral("real/sub/f.txt")));
        QTRY_VERIFY_WITH_TIMEOUT(r.has(waAdded, QStringLiteral("sub/f.txt")), Timeout);
        QVERIFY(r.errors.isEmpty());
    }

    void decoderKeepsTruncatedTail()
    {
        // The byte count is three short, so the second record is cut off. DecodeRecords returns
        // only the bytes of the first record, leaving the rest for a later read.
        const QByteArray one = rec(3, ino::Create, "name.txt", 0);
        const QByteArray two = rec(4, ino::MovedFrom | ino::IsDir, "dir", 9);
        QList<ino::Record> records;
        const QByteArray data = one + two;
        QCOMPARE(ino::DecodeRecords(data.constData(), data.size() - 3, &records), one.size());
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().name, QByteArray("name.txt"));
        records.clear();
        // With all the bytes, the second record's descriptor, cookie and name come back intact.
        QCOMPARE(ino::DecodeRecords(data.constData(), data.size(), &records), data.size());
        QCOMPARE(records.at(1).wd, 4);
        QCOMPARE(records.at(1).cookie, 9u);
        QCOMPARE(records.at(1).name, QByteArray("dir"));
    }
};

QTEST_GUILESS_MAIN(TestDirectoryWatch)
#include "tst_directorywatch.moc"
