// Moving a profile's mail data with scripted answers and a Thunderbird registry in a
// temporary folder; the folder really moves.
#include "common/fakedialoglayer.h"
#include "flowfixture.h"

#include "quillbox/moveflow.h"
#include "quillbox/thunderbirdprofiles.h"

using namespace Qt::StringLiterals;
using qv::DialogLayer;

// Tests that moving a profile's mail folder really moves the files and rewrites the registry, or
// leaves everything untouched when it refuses. init builds a fresh temporary tree for each test
// function: a registry, a profile folder holding an Inbox file and an empty .parentlock, and a
// documents folder; it then discovers the profiles from that registry. move() packs these fixture
// fields into a TMoveContext and calls MoveMailData. Each test creates a FakeDialogLayer that
// answers the flow's questions from scripted lists, in order, and records every message and folder
// request, so a test can check both the dialogs shown and the files on disk.
class TestMoveFlow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void targets_data();
    void targets();
    void thunderbirdRunning();
    void declinedAndCancelled();
    void proposal();

private:
    // Reads m_mailDir and m_docs at call time, so proposal() can point them at a new place and
    // call it again; the profile key is always default-release.
    TMoveResult move();

    // Recreated in init, so every test function starts from an empty tree; the old QTemporaryDir
    // removes its folder when it is replaced.
    std::unique_ptr<QTemporaryDir> m_tmp;
    // File names are appended to it without a separator (m_tb + "profiles.ini"), so it ends with
    // one.
    QString m_tb;
    QString m_mailDir;
    // Ends with a separator and is passed as UserPath; the flow proposes m_docs + "Mail" as the
    // new folder.
    QString m_docs;
    std::unique_ptr<TThunderbirdProfiles> m_profiles;
    // Passed as the context's System; init clears running, and only thunderbirdRunning sets it.
    qvtest::FakeTbSystem m_system;
};

void TestMoveFlow::init()
{
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
    m_tb = qvtest::makeRegistry(m_tmp->path());
    m_mailDir = m_tb + u"ydh0s1q3.default-release"_s;
    // targets checks that this content arrives unchanged at the new place.
    QVERIFY(qvtest::writeBytes(m_mailDir + u"/Mail/Local Folders/Inbox"_s, "From x\n"));
    // A hidden file, so the move is shown to take hidden entries as well.
    QVERIFY(qvtest::writeBytes(m_mailDir + u"/.parentlock"_s, ""));
    m_docs = m_tmp->path() + u"/docs/"_s;
    QVERIFY(QDir().mkpath(m_docs));
    m_profiles = std::make_unique<TThunderbirdProfiles>(m_tb);
    // The profile default-release must be found here, or every move() call has nothing to move.
    QVERIFY(m_profiles->DiscoverProfiles());
    m_system.running = false;
}

TMoveResult TestMoveFlow::move()
{
    TMoveContext context;
    context.Profiles = m_profiles.get();
    context.System = &m_system;
    context.ProfileKey = u"default-release"_s;
    context.MailDir = m_mailDir;
    context.UserPath = m_docs;
    context.Caption = u"Quillbox"_s;
    return MoveMailData(context);
}

void TestMoveFlow::targets_data()
{
    // For example, "@/sub" becomes m_mailDir + "/sub" and "/full" becomes the temporary path +
    // "/full".
    QTest::addColumn<QString>("folder"); // below the temporary folder; "@" stands for the profile
    QTest::addColumn<bool>("prepareEmpty");
    QTest::addColumn<bool>("prepareFull");
    // The %1 placeholder is filled with the cleaned chosen path before comparing.
    QTest::addColumn<QString>("error"); // empty: moved
    QTest::newRow("absent, parents made") << u"/new/place/profile"_s << false << false << QString();
    QTest::newRow("empty") << u"/docs/Mail"_s << true << false << QString();
    // The chosen path ends with "/", but the results are compared with cleanPath, so
    // ".../docs/Mail/" is expected as ".../docs/Mail".
    QTest::newRow("trailing separator") << u"/docs/Mail/"_s << true << false << QString();
    // keep.txt is written there first, and after the refusal it must be the folder's only entry.
    QTest::newRow("full") << u"/full"_s << false << true << u"The selected directory \"%1\" is not empty!"_s;
    QTest::newRow("inside the profile")
        << u"@/sub"_s << false << false << u"The new mail folder \"%1\" lies inside the profile folder!"_s;
    // "@" alone gives the profile folder itself as the target.
    QTest::newRow("the profile itself")
        << u"@"_s << false << false
        << u"The source directory is the same as the destination directory:\n%1"_s;
}

void TestMoveFlow::targets()
{
    QFETCH(QString, folder);
    QFETCH(bool, prepareEmpty);
    QFETCH(bool, prepareFull);
    QFETCH(QString, error);
    const QString chosen = folder.startsWith(u'@') ? m_mailDir + folder.mid(1) : m_tmp->path() + folder;
    // Messages, MailDir, ShownPath and the registry all carry this form, without a trailing
    // separator.
    const QString clean = QDir::cleanPath(chosen);
    if (prepareEmpty)
        QVERIFY(QDir().mkpath(chosen));
    if (prepareFull)
        QVERIFY(qvtest::writeBytes(chosen + u"/keep.txt"_s, "mine"));
    // Byte snapshots that prove a refused move leaves both registry files unchanged.
    const QByteArray registry = qvtest::readBytes(m_tb + u"profiles.ini"_s);
    const QByteArray installs = qvtest::readBytes(m_tb + u"installs.ini"_s);

    qvtest::FakeDialogLayer dialogs;
    // One Yes for the confirmation question; the folder dialog then returns chosen.
    dialogs.messageAnswers = {DialogLayer::ResultYes};
    dialogs.folderAnswers = {chosen};
    const TMoveResult r = move();

    if (!error.isEmpty()) {
        QVERIFY(!r.Moved);
        // The last dialog shown is the refusal, not a success message.
        QCOMPARE(dialogs.asked.last().text, error.arg(clean));
        QVERIFY(QFile::exists(m_mailDir + u"/Mail/Local Folders/Inbox"_s));
        // A refused target inside the profile must not have been created.
        QVERIFY(!QFile::exists(m_mailDir + u"/sub"_s));
        QCOMPARE(qvtest::readBytes(m_tb + u"profiles.ini"_s), registry);
        QCOMPARE(qvtest::readBytes(m_tb + u"installs.ini"_s), installs);
        if (prepareFull)
            QCOMPARE(QDir(chosen).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                     QStringList{u"keep.txt"_s});
        return;
    }
    QVERIFY(r.Moved);
    QCOMPARE(r.MailDir, clean);
    QCOMPARE(qvtest::readBytes(clean + u"/Mail/Local Folders/Inbox"_s), QByteArray("From x\n"));
    QVERIFY(QFile::exists(clean + u"/.parentlock"_s));
    // The old folder is there again, empty.
    QVERIFY(QDir(m_mailDir).exists());
    // Hidden entries are counted too, so a .parentlock left behind would fail this check.
    QVERIFY(QDir(m_mailDir).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    const QString written = QString::fromUtf8(qvtest::readBytes(m_tb + u"profiles.ini"_s));
    // The profile entry now holds the absolute cleaned path, with IsRelative=0, and keeps
    // Default=1.
    QVERIFY2(written.contains(u"[Profile0]\nName=default-release\nIsRelative=0\nPath="_s + clean +
                              u"\nDefault=1\n"_s),
             qPrintable(written));
    // The install section's default is rewritten in profiles.ini and in installs.ini alike.
    QVERIFY(written.contains(u"[InstallFDC34C9F024745EB]\nDefault="_s + clean + u'\n'));
    QVERIFY(QString::fromUtf8(qvtest::readBytes(m_tb + u"installs.ini"_s))
                .contains(u"Default="_s + clean + u'\n'));
    QCOMPARE(dialogs.asked.last().text, u"Mail data successfully moved to:\n\"%1\""_s.arg(clean));
    QCOMPARE(r.ShownPath, clean);
}

void TestMoveFlow::thunderbirdRunning()
{
    m_system.running = true;
    const QByteArray registry = qvtest::readBytes(m_tb + u"profiles.ini"_s);
    qvtest::FakeDialogLayer dialogs;
    dialogs.messageAnswers = {DialogLayer::ResultYes};
    // Index 0 is the answer to the request to close the application; running stays true, so the
    // flow gives up.
    dialogs.selectAnswers = {0};
    dialogs.folderAnswers = {m_tmp->path() + u"/new"_s};
    const TMoveResult r = move();
    QVERIFY(!r.Moved);
    QVERIFY(r.ThunderbirdRunning);
    // The second dialog, right after the confirmation, asks for the application to be closed.
    QCOMPARE(dialogs.asked.at(1).text, u"Please close the running Thunderbird application\nand then click "
                                       "\"Continue\" to move mail data!"_s);
    QCOMPARE(dialogs.asked.last().text, u"Thunderbird is still running - cannot move mail data!"_s);
    // The folder dialog is never opened while the application runs.
    QVERIFY(dialogs.folderRequests.isEmpty());
    QVERIFY(QFile::exists(m_mailDir + u"/Mail/Local Folders/Inbox"_s));
    QCOMPARE(qvtest::readBytes(m_tb + u"profiles.ini"_s), registry);
}

void TestMoveFlow::declinedAndCancelled()
{
    const QByteArray registry = qvtest::readBytes(m_tb + u"profiles.ini"_s);
    {
        qvtest::FakeDialogLayer dialogs;
        // Declining ends the flow after this single question.
        dialogs.messageAnswers = {DialogLayer::ResultNo};
        QVERIFY(!move().Moved);
        QCOMPARE(dialogs.asked.size(), 1);
        QCOMPARE(dialogs.asked.at(0).text,
                 u"Move mail data of the selected profile to a different location?"_s);
    }
    {
        // Cancelling leaves no proposed "Mail" folder behind.
        qvtest::FakeDialogLayer dialogs;
        // No folder answer is scripted, so the folder dialog ends without a choice.
        dialogs.messageAnswers = {DialogLayer::ResultYes};
        QVERIFY(!move().Moved);
        QCOMPARE(dialogs.folderRequests.size(), 1);
        QVERIFY(!QFileInfo::exists(m_docs + u"Mail"_s));
    }
    QVERIFY(QFile::exists(m_mailDir + u"/Mail/Local Folders/Inbox"_s));
    QCOMPARE(qvtest::readBytes(m_tb + u"profiles.ini"_s), registry);
}

void TestMoveFlow::proposal()
{
    // A proposal made for the dialog goes again when another folder is chosen.
    qvtest::FakeDialogLayer dialogs;
    dialogs.messageAnswers = {DialogLayer::ResultYes};
    // A target different from the proposal m_docs + "Mail".
    dialogs.folderAnswers = {m_tmp->path() + u"/elsewhere/moved"_s};
    QVERIFY(move().Moved);
    const DialogLayer::FolderRequest request = dialogs.folderRequests.at(0);
    QCOMPARE(request.title, u"Select new mail folder"_s);
    QCOMPARE(request.initialFolder, m_docs + u"Mail"_s);
    QCOMPARE(request.homeFolder, QString()); // no "Profiles" folder in Thunderbird's folder
    // The dialog shows hidden entries and files as well as folders.
    QVERIFY(request.showHidden);
    QVERIFY(request.showFiles);
    // The proposed folder was removed because another one was chosen.
    QVERIFY(!QFileInfo::exists(m_docs + u"Mail"_s));

    // The profile already is the documents folder's "Mail": the dialog starts in the documents
    // folder, and Thunderbird's "Profiles" folder is offered where it exists.
    QVERIFY(QDir().mkpath(m_tb + u"Profiles"_s));
    // After the first move the profile lives at elsewhere/moved; renaming it to elsewhere/Mail and
    // making elsewhere/ the documents folder turns the profile into the documents folder's "Mail".
    m_mailDir = m_tmp->path() + u"/elsewhere/moved"_s;
    m_docs = m_tmp->path() + u"/elsewhere/"_s;
    QVERIFY(QDir().rename(m_mailDir, m_tmp->path() + u"/elsewhere/Mail"_s));
    m_mailDir = m_tmp->path() + u"/elsewhere/Mail"_s;
    // Records the renamed folder for default-release, so the next move starts from it.
    QVERIFY(m_profiles->UpdateProfileEntry(u"default-release"_s, m_mailDir));
    qvtest::FakeDialogLayer again;
    again.messageAnswers = {DialogLayer::ResultYes};
    // No folder answer is scripted, so this run ends without a move; only the dialog's settings
    // are checked.
    QVERIFY(!move().Moved);
    // The documents folder, without a trailing separator.
    QCOMPARE(again.folderRequests.at(0).initialFolder, m_tmp->path() + u"/elsewhere"_s);
    QCOMPARE(again.folderRequests.at(0).homeFolder, m_tb + u"Profiles"_s);
}

QTEST_GUILESS_MAIN(TestMoveFlow)
#include "tst_moveflow.moc"
