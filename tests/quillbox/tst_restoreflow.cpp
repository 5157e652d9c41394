// The restore flow with scripted answers, a fake engine (and once the stub engine) and a
// Thunderbird registry in a temporary folder.
#include "common/fakedialoglayer.h"
#include "flowfixture.h"

#include "foundation/unicodeinifile.h"
#include "quillbox/restoreflow.h"
#include "quillbox/thunderbirdprofiles.h"

using namespace Qt::StringLiterals;
using qv::DialogLayer;

namespace {

// Stands in for the engine: it records each run and returns a scripted result without starting a
// process.
class FakeEngine : public TEngineRunner {
public:
    int result = 0;
    // Flat list. One run gives, for example, {rsj path, "/hide", "/prompt:wait", "/restore"}.
    QStringList calls; // task file, then the arguments, per run
    int Run(const QString &taskFile, const QStringList &arguments, QString *message) override
    {
        calls << taskFile << arguments;
        // The message is set only for a nonzero result and only when the caller passed somewhere
        // to put it.
        if (result != 0 && message)
            *message = u"Error reported by Quorvane: Errors during backup!"_s;
        return result;
    }
};

// Thunderbird ends while the request to close it is open.
class ClosingDialogs : public qvtest::FakeDialogLayer {
public:
    qvtest::FakeTbSystem *system = nullptr;
    // Before answering, it marks the fake system as stopped whenever the question is the request
    // to close Thunderbird. That way the flow's check after the answer sees Thunderbird closed. A
    // null system leaves it running.
    int select(const QString &title, const QString &text, const QStringList &buttons, int defaultButton,
               const QString &checkText, bool *checked) override
    {
        if (system && text.startsWith(u"Please close"_s))
            system->running = false;
        return FakeDialogLayer::select(title, text, buttons, defaultButton, checkText, checked);
    }
};

QString rsjValue(const QString &file, const QString &key)
{
    return TUnicodeIniFile::CreateForRead(file).ReadString(u"Restore"_s, key, u"<none>"_s);
}

} // namespace

class TestRestoreFlow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void backedUpFolder_data();
    void backedUpFolder();
    void sameFolder();
    void otherFolder_data();
    void otherFolder();
    void refusals_data();
    void refusals();
    void manualSelection();
    void thunderbirdRunning_data();
    void thunderbirdRunning();
    void stubEngine();

private:
    void writeBackup(const QString &suffix, const QString &recordedPath);
    TRestoreResult restore(qvtest::FakeDialogLayer &dialogs);

    std::unique_ptr<QTemporaryDir> m_tmp;
    QString m_tb;
    QString m_mailDir;
    QString m_backup;
    QString m_source;
    QString m_taskFile;
    std::unique_ptr<TThunderbirdProfiles> m_profiles;
    qvtest::FakeTbSystem m_system;
    FakeEngine m_engine;
    TQuillboxTask m_task;
    TEngineRunner *m_runner = nullptr;
};

// Runs before every test function. QTest reuses one TestRestoreFlow object for all slots, so each
// member is rebuilt here and no state carries over from the previous test.
void TestRestoreFlow::init()
{
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
    m_tb = qvtest::makeRegistry(m_tmp->path());
    // The registry path is joined to names without adding a separator, here and for profiles.ini
    // and installs.ini, so these joins rely on makeRegistry returning a path that ends in one.
    m_mailDir = m_tb + u"ydh0s1q3.default-release"_s;
    m_backup = m_tmp->path() + u"/backup"_s;
    // The expected backup location is the backup root plus the full mail folder path, as the
    // backedUpFolder rows show. The other tests write prefs.js there to make the backup exist.
    m_source = BackedUpProfileFolder(m_backup, m_mailDir);
    m_taskFile = m_tmp->path() + u"/jobs/tb-default-release.buj"_s;
    QVERIFY(QDir().mkpath(m_tmp->path() + u"/jobs"_s));
    m_profiles = std::make_unique<TThunderbirdProfiles>(m_tb);
    m_system.running = false;
    // Resets the recorded calls and the scripted result. Without this, a failing row of
    // otherFolder would leave result at 4 for the next test.
    m_engine = FakeEngine();
    m_task = TQuillboxTask();
    m_task.DestDir = m_backup;
    // The restore uses the fake engine unless a test points m_runner elsewhere, as stubEngine does
    // with a real runner on its stack.
    m_runner = &m_engine;
}

// Creates the backed-up profile's prefs.js with a suffix, and records which mail folder was backed
// up under the key. The suffix decides what the tests expect for UnCompress: ".zip" gives "3" in
// sameFolder, ".gz" gives "1" in otherFolder, and a plain file gives "0" in manualSelection.
void TestRestoreFlow::writeBackup(const QString &suffix, const QString &recordedPath)
{
    QVERIFY(qvtest::writeBytes(m_source + u"/prefs.js"_s + suffix, "x"));
    QString error;
    QVERIFY2(WriteProfileRecord(m_backup, u"default-release"_s, recordedPath, &error), qPrintable(error));
}

// Builds the restore context from the fixture and runs StartRestore on m_task. A successful
// restore to another folder updates m_task.MailDir, which otherFolder checks.
TRestoreResult TestRestoreFlow::restore(qvtest::FakeDialogLayer &)
{
    TRestoreContext context;
    context.Profiles = m_profiles.get();
    context.System = &m_system;
    context.Engine = m_runner;
    context.ProfileKey = u"default-release"_s;
    context.ProfileText = u"Default user"_s;
    context.TaskFile = m_taskFile;
    context.BackupFolder = m_backup;
    // Ends in a slash. otherFolder expects the destination folder chooser to start at exactly this
    // string.
    context.UserPath = m_tmp->path() + u"/docs/"_s;
    context.Caption = u"Quillbox"_s;
    return StartRestore(context, m_task);
}

// The mail folder's absolute path is appended to the backup root. Trailing separators are dropped
// on both sides, and a root backup "/" leaves the mail path unchanged.
void TestRestoreFlow::backedUpFolder_data()
{
    QTest::addColumn<QString>("backup");
    QTest::addColumn<QString>("mailDir");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << u"/media/b"_s << u"/home/u/.thunderbird/x.default"_s
                           << u"/media/b/home/u/.thunderbird/x.default"_s;
    QTest::newRow("trailing separators") << u"/media/b/"_s << u"/home/u/p/"_s << u"/media/b/home/u/p"_s;
    QTest::newRow("root backup") << u"/"_s << u"/home/u/p"_s << u"/home/u/p"_s;
}

void TestRestoreFlow::backedUpFolder()
{
    QFETCH(QString, backup);
    QFETCH(QString, mailDir);
    QFETCH(QString, expected);
    QCOMPARE(BackedUpProfileFolder(backup, mailDir), expected);
}

// The record matches the current mail folder, so the flow offers an in-place restore. After that,
// profiles.ini must be byte-identical and Changed false, because Thunderbird keeps its folder.
void TestRestoreFlow::sameFolder()
{
    writeBackup(u".zip"_s, m_mailDir);
    const QByteArray registry = qvtest::readBytes(m_tb + u"profiles.ini"_s);
    qvtest::FakeDialogLayer dialogs;
    // Index 0 of the confirmation is "Other directory" (see otherFolder_data), so 1 restores in
    // place. The ticked checkbox turns into ClearDest=1.
    dialogs.selectAnswers = {1};
    dialogs.selectChecked = true;
    const TRestoreResult r = restore(dialogs);
    QVERIFY(r.EngineStarted);
    QCOMPARE(r.EngineResult, 0);
    QVERIFY(!r.Changed);
    const QString rsj = m_tmp->path() + u"/jobs/tb-default-release.rsj"_s;
    // A single run: the task file path, then the engine's three switches.
    QCOMPARE(m_engine.calls, (QStringList{rsj, u"/hide"_s, u"/prompt:wait"_s, u"/restore"_s}));
    QCOMPARE(rsjValue(rsj, u"Source"_s), m_source);
    QCOMPARE(rsjValue(rsj, u"DestDir"_s), m_mailDir);
    QCOMPARE(rsjValue(rsj, u"UnCompress"_s), u"3"_s);
    QCOMPARE(rsjValue(rsj, u"ClearDest"_s), u"1"_s);
    QCOMPARE(dialogs.asked.size(), 1);
    QCOMPARE(dialogs.asked.at(0).title, u"Restore mail data from: "_s + m_backup);
    QCOMPARE(dialogs.asked.at(0).text, u"Restoring mail data to \"%1\" will overwrite all existing mails of "
                                       "profile \"Default user\"!"_s.arg(m_mailDir));
    QCOMPARE(qvtest::readBytes(m_tb + u"profiles.ini"_s), registry);
}

void TestRestoreFlow::otherFolder_data()
{
    // Folders: "empty" (exists, empty), "full" (holds a file), "backup" (the backed-up profile).
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QList<int>>("answers"); // select answers after the confirmation's "Other directory"
    QTest::addColumn<bool>("checked");
    QTest::addColumn<int>("engineResult");
    QTest::addColumn<QString>("target"); // empty: nothing restored
    QTest::addColumn<QString>("clearDest");
    // An empty existing folder needs no further question. Nothing is there to clear, so ClearDest
    // is "0".
    QTest::newRow("empty folder") << QStringList{u"empty"_s} << QList<int>{} << false << 0 << u"empty"_s
                                  << u"0"_s;
    // A folder holding a file raises a second question. Answer 1 continues into it, and the ticked
    // box asks for it to be cleared.
    QTest::newRow("full folder, continue, clear")
        << QStringList{u"full"_s} << QList<int>{1} << true << 0 << u"full"_s << u"1"_s;
    // Answer 0 to the full-folder question asks for a folder again, and the second folder answer,
    // the empty one, becomes the target.
    QTest::newRow("full folder, other, then empty")
        << QStringList{u"full"_s, u"empty"_s} << QList<int>{0} << false << 0 << u"empty"_s << u"0"_s;
    // -1 cancels the full-folder question. An empty target means no task file and no engine run.
    QTest::newRow("full folder, cancel")
        << QStringList{u"full"_s} << QList<int>{-1} << false << 0 << QString() << QString();
    // Picking the backed-up profile folder itself as the destination is refused, so nothing is
    // restored.
    QTest::newRow("the backup itself refused")
        << QStringList{u"backup"_s} << QList<int>{} << false << 0 << QString() << QString();
    // The engine returns 4, which otherFolder uses to check that a failed run leaves the registry
    // and m_task untouched.
    QTest::newRow("engine fails") << QStringList{u"empty"_s} << QList<int>{} << false << 4 << u"empty"_s
                                  << u"0"_s;
}

void TestRestoreFlow::otherFolder()
{
    QFETCH(QStringList, folders);
    QFETCH(QList<int>, answers);
    QFETCH(bool, checked);
    QFETCH(int, engineResult);
    QFETCH(QString, target);
    QFETCH(QString, clearDest);
    writeBackup(u".gz"_s, m_mailDir);
    const QString empty = m_tmp->path() + u"/restored"_s;
    const QString full = m_tmp->path() + u"/full"_s;
    QVERIFY(QDir().mkpath(empty));
    QVERIFY(qvtest::writeBytes(full + u"/old.txt"_s, "x"));
    const QHash<QString, QString> paths{{u"empty"_s, empty}, {u"full"_s, full}, {u"backup"_s, m_source}};
    const QByteArray registry = qvtest::readBytes(m_tb + u"profiles.ini"_s);
    const QByteArray installs = qvtest::readBytes(m_tb + u"installs.ini"_s);
    m_engine.result = engineResult;

    qvtest::FakeDialogLayer dialogs;
    // Prepends 0 so the first confirmation always chooses "Other directory", followed by the row's
    // answers.
    dialogs.selectAnswers = QList<int>{0} + answers;
    dialogs.selectChecked = checked;
    for (const QString &f : folders)
        dialogs.folderAnswers << paths.value(f);
    const TRestoreResult r = restore(dialogs);
    const QString rsj = m_tmp->path() + u"/jobs/tb-default-release.rsj"_s;

    // Rows with no target check that the flow stopped before writing the task file, and that the
    // registry is unchanged.
    if (target.isEmpty()) {
        QVERIFY(!r.EngineStarted);
        QVERIFY(!QFile::exists(rsj));
        QCOMPARE(qvtest::readBytes(m_tb + u"profiles.ini"_s), registry);
        return;
    }
    QCOMPARE(dialogs.folderRequests.at(0).title, u"Select directory to which to restore files"_s);
    QCOMPARE(dialogs.folderRequests.at(0).initialFolder, m_tmp->path() + u"/docs/"_s);
    QVERIFY(r.EngineStarted);
    QCOMPARE(rsjValue(rsj, u"DestDir"_s), paths.value(target));
    // UnCompress is "1" because writeBackup used the ".gz" suffix.
    QCOMPARE(rsjValue(rsj, u"UnCompress"_s), u"1"_s);
    QCOMPARE(rsjValue(rsj, u"ClearDest"_s), clearDest);
    if (engineResult != 0) {
        // The data did not arrive: Thunderbird keeps its folder.
        QVERIFY(!r.Changed);
        QCOMPARE(m_task.MailDir, QString());
        QCOMPARE(qvtest::readBytes(m_tb + u"profiles.ini"_s), registry);
        QCOMPARE(qvtest::readBytes(m_tb + u"installs.ini"_s), installs);
        // The fake engine fills in this message only on a nonzero result, and the flow shows it as
        // the last dialog.
        QCOMPARE(dialogs.asked.last().text, u"Error reported by Quorvane: Errors during backup!"_s);
        return;
    }
    QVERIFY(r.Changed);
    QCOMPARE(m_task.MailDir, paths.value(target));
    const QString written = QString::fromUtf8(qvtest::readBytes(m_tb + u"profiles.ini"_s));
    // After a restore elsewhere, the profile entry is rewritten with an absolute path
    // (IsRelative=0) pointing at the new folder and stays the default. installs.ini gets the same
    // path as its default.
    QVERIFY2(written.contains(u"[Profile0]\nName=default-release\nIsRelative=0\nPath="_s +
                              paths.value(target) + u"\nDefault=1\n"_s),
             qPrintable(written));
    QVERIFY(QString::fromUtf8(qvtest::readBytes(m_tb + u"installs.ini"_s))
                .contains(u"Default="_s + paths.value(target)));
}

void TestRestoreFlow::refusals_data()
{
    // "none" writes no record. "same" records the current mail folder, "case" the same path
    // upper-cased, and "other" an unrelated folder.
    QTest::addColumn<QString>("record"); // "none", "same", "other", "case"
    QTest::addColumn<bool>("backupThere");
    QTest::addColumn<QString>("question");
    QTest::newRow("no record")
        << u"none"_s << true
        << u"Could not find backup information for selected profile!\nSelect backup directory "
           "manually?"_s;
    QTest::newRow("other path")
        << u"other"_s << true
        << u"Thunderbird configuration was changed since last backup!\nRestore data of "
           "profile \"Default user\" anyway?"_s;
    // File names differ by letter case on Linux: another folder.
    QTest::newRow("other letter case")
        << u"case"_s << true
        << u"Thunderbird configuration was changed since last backup!\nRestore data "
           "of profile \"Default user\" anyway?"_s;
    // The record matches, but no prefs.js is written, so the backed-up folder is absent. The
    // question's %1 is filled with m_source in refusals.
    QTest::newRow("backup missing")
        << u"same"_s << false
        << u"Could not find backup directory \"%1\"!\nRestore from another directory?"_s;
}

void TestRestoreFlow::refusals()
{
    QFETCH(QString, record);
    QFETCH(bool, backupThere);
    QFETCH(QString, question);
    if (backupThere)
        QVERIFY(qvtest::writeBytes(m_source + u"/prefs.js"_s, "x"));
    const QString recorded = record == u"same"_s   ? m_mailDir
                             : record == u"case"_s ? m_mailDir.toUpper()
                                                   : m_tmp->path() + u"/old"_s;
    if (record != u"none"_s) {
        QVERIFY(QDir().mkpath(m_backup));
        QString error;
        QVERIFY(WriteProfileRecord(m_backup, u"default-release"_s, recorded, &error));
    }
    qvtest::FakeDialogLayer dialogs;
    // Answers No to the single question, so the flow must end without an engine call or task file.
    dialogs.messageAnswers = {DialogLayer::ResultNo};
    const TRestoreResult r = restore(dialogs);
    QVERIFY(!r.EngineStarted);
    QCOMPARE(dialogs.asked.size(), 1);
    QCOMPARE(dialogs.asked.at(0).text, question.contains(u"%1"_s) ? question.arg(m_source) : question);
    QVERIFY(m_engine.calls.isEmpty());
    QVERIFY(!QFile::exists(m_tmp->path() + u"/jobs/tb-default-release.rsj"_s));

    // A cancelled confirmation writes nothing either.
    if (record == u"same"_s) {
        QVERIFY(qvtest::writeBytes(m_source + u"/prefs.js"_s, "x"));
        qvtest::FakeDialogLayer cancel;
        cancel.selectAnswers = {-1};
        QVERIFY(!restore(cancel).EngineStarted);
        QVERIFY(!QFile::exists(m_tmp->path() + u"/jobs/tb-default-release.rsj"_s));
    }
}

// The first folder answer holds no prefs.js and is rejected with a message. The second holds one
// and becomes the Source.
void TestRestoreFlow::manualSelection()
{
    // No record; the backup lies elsewhere. A folder without data is refused, the next is taken.
    const QString nothing = m_tmp->path() + u"/nothing"_s;
    const QString elsewhere = m_tmp->path() + u"/elsewhere-backup/profile"_s;
    QVERIFY(QDir().mkpath(nothing));
    QVERIFY(qvtest::writeBytes(elsewhere + u"/prefs.js"_s, "x"));
    // Part of the way to where the backup should be exists.
    const QString partial = m_backup + m_tmp->path();
    QVERIFY(QDir().mkpath(partial));
    qvtest::FakeDialogLayer dialogs;
    dialogs.messageAnswers = {DialogLayer::ResultYes};
    dialogs.folderAnswers = {nothing, elsewhere};
    dialogs.selectAnswers = {1};
    const TRestoreResult r = restore(dialogs);
    QVERIFY(r.EngineStarted);
    QCOMPARE(dialogs.folderRequests.size(), 2);
    QCOMPARE(dialogs.folderRequests.at(0).title, u"Select directory from which to restore files"_s);
    // The nearest existing folder on the way to where the backup should be.
    QCOMPARE(dialogs.folderRequests.at(0).initialFolder, partial);
    // The second chooser starts at the folder picked in the first, the rejected one.
    QCOMPARE(dialogs.folderRequests.at(1).initialFolder, nothing);
    QVERIFY(std::any_of(dialogs.asked.cbegin(), dialogs.asked.cend(), [&](const auto &q) {
        return q.text == u"No Thunderbird data found in \"%1\"!"_s.arg(nothing);
    }));
    const QString rsj = m_tmp->path() + u"/jobs/tb-default-release.rsj"_s;
    QCOMPARE(rsjValue(rsj, u"Source"_s), elsewhere);
    QCOMPARE(rsjValue(rsj, u"UnCompress"_s), u"0"_s);

    // Nothing here exists, yet the asserted start folder stops before the "%date%" segment of the
    // backup path.
    QCOMPARE(RestoreStartFolder(u"/nonexistent/a/b"_s, u"/nonexistent/backups/%date%/x"_s),
             u"/nonexistent/backups"_s);
}

void TestRestoreFlow::thunderbirdRunning_data()
{
    QTest::addColumn<bool>("closes");
    // 0 is "Continue", -1 closes the request.
    QTest::addColumn<int>("answer"); // to the request to close Thunderbird
    QTest::newRow("closed meanwhile") << true << 0;
    QTest::newRow("still running") << false << 0;
    QTest::newRow("request closed") << true << -1;
}

void TestRestoreFlow::thunderbirdRunning()
{
    QFETCH(bool, closes);
    QFETCH(int, answer);
    writeBackup(QString(), m_mailDir);
    m_system.running = true;
    ClosingDialogs dialogs;
    if (closes)
        dialogs.system = &m_system;
    // 1 confirms the in-place restore. The second answer goes to the request to close Thunderbird,
    // which is asked second (asked.at(1)).
    dialogs.selectAnswers = {1, answer};
    const TRestoreResult r = restore(dialogs);
    QCOMPARE(dialogs.asked.at(1).text, u"Please close the running Thunderbird application\nand then click "
                                       "\"Continue\" to start the restore!"_s);
    QCOMPARE(dialogs.asked.at(1).title, u"Quillbox"_s);
    // The engine starts only when Thunderbird is gone by the time the request is answered and the
    // answer is Continue.
    const bool proceeds = closes && answer == 0;
    QCOMPARE(r.EngineStarted, proceeds);
    if (!closes)
        QCOMPARE(dialogs.asked.last().text, u"Thunderbird is still running - restore aborted!"_s);
}

// Replaces the fake with a real runner on a copied shell script. The environment variables tell
// the script where to record its arguments and working directory, and which exit code to return.
void TestRestoreFlow::stubEngine()
{
    const QString engine = m_tmp->path() + u"/bin/quorvane"_s;
    QVERIFY(QDir().mkpath(m_tmp->path() + u"/bin"_s));
    QVERIFY(QFile::copy(QStringLiteral(QV_SOURCE_DIR "/tests/peers/stub-engine.sh"), engine));
    QVERIFY(QFile::setPermissions(engine, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString record = m_tmp->path() + u"/record"_s;
    qputenv("QV_STUB_ENGINE_DIR", QFile::encodeName(record));
    qputenv("QV_STUB_ENGINE_EXIT", "3");
    writeBackup(QString(), m_mailDir);
    EngineProgramRunner runner(engine);
    QList<bool> running;
    // The runner reports the running state around the process, so a single run yields true then
    // false.
    runner.RunningChanged = [&running](bool on) { running << on; };
    m_runner = &runner;
    qvtest::FakeDialogLayer dialogs;
    dialogs.selectAnswers = {1};
    const TRestoreResult r = restore(dialogs);
    // Unsets the variables so they reach no later test. This is done after the run but before the
    // checks, so a failed check cannot skip it.
    qunsetenv("QV_STUB_ENGINE_DIR");
    qunsetenv("QV_STUB_ENGINE_EXIT");
    QCOMPARE(r.EngineResult, 3);
    QCOMPARE(running, (QList<bool>{true, false}));
    const QString rsj = m_tmp->path() + u"/jobs/tb-default-release.rsj"_s;
    QCOMPARE(QString::fromUtf8(qvtest::readBytes(record + u"/argv"_s)),
             rsj + u"\n/hide\n/prompt:wait\n/restore\n"_s);
    // The engine is started in the folder that holds the task file.
    QCOMPARE(QString::fromUtf8(qvtest::readBytes(record + u"/cwd"_s)).trimmed(), m_tmp->path() + u"/jobs"_s);
    // Exit code 3 from the script becomes this message in the last dialog.
    QCOMPARE(dialogs.asked.last().text, u"Error reported by Quorvane: Source directory not found!"_s);
}

QTEST_GUILESS_MAIN(TestRestoreFlow)
#include "tst_restoreflow.moc"
