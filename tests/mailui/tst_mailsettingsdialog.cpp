// The mail settings dialog driven as a user would: recipients and their marks, the port and
// zip rules, the checks on OK, attachments, histories and the test mail.
#include "common/fakedialoglayer.h"
#include "dialogs/dialogdriver.h"
#include "dialogs/helpkeys.h"
#include "dialogs/historycombobox.h"
#include "dialogs/numericedit.h"
#include "foundation/translate.h"
#include "foundation/unicodeinifile.h"
#include "mailui/maildeliverystatus.h"
#include "mailui/mailsettingsdialog.h"
#include "mailui/mailtester.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using qvtest::child;

namespace {

// The recipient marks used below map to check states: no mark is Checked, '#' is PartiallyChecked
// and '*' is Unchecked. SecureMode 2 with port 587 is shown as "Require (explicit)".
TMailData sample()
{
    TMailData d;
    d.SMTP = QStringLiteral("smtp.example.com");
    d.Port = 587;
    d.Username = QStringLiteral("backup");
    d.Password = QStringLiteral("s3cret");
    d.Sender = QStringLiteral("Backup PC");
    d.ReplyTo = QStringLiteral("admin@example.com");
    d.Recipients = QStringLiteral("anna@example.com,#ben@example.com,*carl@example.com");
    d.Subject = QStringLiteral("Backup %date%");
    d.SecureMode = 2;
    d.LogMode = mmError;
    d.ZipMode = zmYes;
    return d;
}

// Picks an entry of a list as a user does (activated is what a click or key sends).
void choose(QComboBox *combo, int index)
{
    // setCurrentIndex alone does not emit activated, and choosing the entry that is already
    // current emits no index change. The explicit emit lets the port test pick the same entry
    // again.
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
}

// FakeTester replaces the real sender. It records each test call, notes whether the settings
// dialog was usable and visible during it, and returns the preset outcome. trustCertificate
// records the outcome and always reports success.
class FakeTester : public IMailTester {
public:
    MailTestOutcome outcome;
    QList<TMailData> sent;
    bool bodyEnabledDuringTest = true;
    bool dialogVisibleDuringTest = false;
    QList<MailTestOutcome> trusted;

    MailTestOutcome test(const TMailData &data, QWidget *parent) override
    {
        sent.append(data);
        // The flag is false only when both the OK button and the password field are disabled.
        // parent must be the settings dialog for these lookups to find anything.
        bodyEnabledDuringTest = child<QPushButton>(parent, QStringLiteral("btnOk"))->isEnabled() ||
                                child<QLineEdit>(parent, QStringLiteral("edPassword"))->isEnabled();
        dialogVisibleDuringTest = parent->isVisible();
        return outcome;
    }
    bool trustCertificate(const MailTestOutcome &o, QString *) override
    {
        trusted.append(o);
        return true;
    }
};

} // namespace

// options() points the suite ini and the default attachment folder into m_dir. Cases that use it
// therefore share one ini file for their histories.
class TestMailSettingsDialog : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    MailSettingsOptions options() const
    {
        MailSettingsOptions o;
        o.suiteIni = m_dir.filePath(QStringLiteral("Quorvane.ini"));
        o.defaultFolder = m_dir.path();
        return o;
    }

private Q_SLOTS:
    // A round trip through setUp and getData must return the record unchanged, marks and order
    // included.
    void recipientsKeepTheirMarks()
    {
        TMailSettingsDialog d(nullptr, nullptr, options());
        d.setUp(QStringLiteral("Backup"), sample(), mmAlways);
        auto *list = child<QListWidget>(&d, QStringLiteral("lvRecipients"));
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->item(0)->checkState(), Qt::Checked);
        QCOMPARE(list->item(1)->checkState(), Qt::PartiallyChecked);
        QCOMPARE(list->item(2)->checkState(), Qt::Unchecked);
        // The tristate flag lets a user cycle an item through all three marks.
        QVERIFY(list->item(0)->flags().testFlag(Qt::ItemIsUserTristate));

        TMailData out;
        TMailMode mode = mmNone;
        d.getData(out, mode);
        QCOMPARE(out, sample());
        QCOMPARE(mode, mmAlways);

        // Worked example: anna goes from Checked to Unchecked and is written as "*anna", and carl
        // goes from Unchecked to PartiallyChecked and is written as "#carl".
        list->item(0)->setCheckState(Qt::Unchecked);
        list->item(2)->setCheckState(Qt::PartiallyChecked);
        d.getData(out, mode);
        QCOMPARE(out.Recipients, QStringLiteral("*anna@example.com,#ben@example.com,#carl@example.com"));
    }

    void passwordShownAsCircles()
    {
        TMailSettingsDialog d(nullptr, nullptr, options());
        d.setUp(QString(), sample(), mmNone);
        // The field shows one U+25CF circle per character of the stored password: "s3cret" has 6,
        // so 6 circles.
        QCOMPARE(child<QLineEdit>(&d, QStringLiteral("edPassword"))->text(), QString(6, QChar(0x25CF)));
        // setUp was given an empty action name, so the action label stays hidden.
        QVERIFY(!child<QLabel>(&d, QStringLiteral("lbAction"))->isVisibleTo(&d));

        // The button asks without confirmation, titled as the dialog, and keeps what is typed.
        qvtest::FakeDialogLayer fake;
        // Entering the password opens a dialog without a confirmation field. The new password also
        // has six characters, so the mask below stays six circles.
        qvtest::whenModal([](QWidget *w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("E-Mail configuration"));
            QVERIFY(!child<QLineEdit>(w, QStringLiteral("edConfirm"))->isVisible());
            auto *edit = child<QLineEdit>(w, QStringLiteral("edPassword"));
            QCOMPARE(edit->echoMode(), QLineEdit::Password);
            edit->setText(QStringLiteral("Grüße€"));
            child<QPushButton>(w, QStringLiteral("btnOk"))->click();
        });
        child<QPushButton>(&d, QStringLiteral("btnPassword"))->click();
        // The edit still shows the mask, while getData returns the typed text with its non-ASCII
        // characters intact.
        QCOMPARE(child<QLineEdit>(&d, QStringLiteral("edPassword"))->text(), QString(6, QChar(0x25CF)));
        TMailData out;
        TMailMode mode;
        d.getData(out, mode);
        QCOMPARE(out.Password, QStringLiteral("Grüße€"));
    }

    // The secure modes map to ports: entries 0 and 1 give 25, entry 2 gives 587 and entry 3 gives
    // 465. The port changes only when the user picks a different entry.
    void secureModeSetsThePort()
    {
        TMailSettingsDialog d(nullptr, nullptr, options());
        d.setUp(QString(), sample(), mmNone);
        auto *secure = child<QComboBox>(&d, QStringLiteral("cbSecure"));
        auto *port = child<qv::NumericEdit>(&d, QStringLiteral("edPort"));
        QCOMPARE(secure->currentText(), QStringLiteral("Require (explicit)"));
        QCOMPARE(port->value(), 587);
        choose(secure, 2); // the same entry again: the port stays
        QCOMPARE(port->value(), 587);
        choose(secure, 3);
        QCOMPARE(port->value(), 465);
        // A port the user typed survives picking the entry that is already current.
        port->setValue(10465);
        choose(secure, 3);
        QCOMPARE(port->value(), 10465);
        // Picking entry 1 after entry 0 also gives 25. The range checks show the edit accepts any
        // TCP port number.
        choose(secure, 0);
        QCOMPARE(port->value(), 25);
        choose(secure, 1);
        QCOMPARE(port->value(), 25);
        QCOMPARE(port->minimum(), 0);
        QCOMPARE(port->maximum(), 65535);
    }

    // sample() stores mmError, shown as "Only on errors". Plain setCurrentIndex is enough here, so
    // the zip combo follows index changes, not only activated.
    void zipFollowsTheLogMode()
    {
        TMailSettingsDialog d(nullptr, nullptr, options());
        d.setUp(QString(), sample(), mmNone);
        auto *log = child<QComboBox>(&d, QStringLiteral("cbLogMode"));
        auto *zip = child<QComboBox>(&d, QStringLiteral("cbZipMode"));
        QCOMPARE(log->currentText(), QStringLiteral("Only on errors"));
        QVERIFY(zip->isEnabled());
        // Index 2, "Never", means no log is sent, so the zip setting has no effect and is
        // disabled.
        log->setCurrentIndex(2);
        QCOMPARE(log->currentText(), QStringLiteral("Never"));
        QVERIFY(!zip->isEnabled());
        log->setCurrentIndex(0);
        QVERIFY(zip->isEnabled());
        TMailData out;
        TMailMode mode;
        d.getData(out, mode);
        QCOMPARE(out.LogMode, mmAlways);
    }

    // Each row gives what the user types into the zip password dialog and the zip mode expected
    // afterwards.
    void encryptedAsksForThePassword_data()
    {
        QTest::addColumn<QString>("typed"); // empty: cancelled
        QTest::addColumn<int>("zipAfter");
        QTest::newRow("taken") << "zip-Pass1" << int(zmEncrypt);
        QTest::newRow("cancelled") << "" << int(zmYes);
    }
    // The zip combo index is used as the zip mode value, so the entries must keep the enum order.
    // Cancelling the password dialog falls back to zmYes, the mode that sample() stored.
    void encryptedAsksForThePassword()
    {
        QFETCH(QString, typed);
        QFETCH(int, zipAfter);
        qvtest::FakeDialogLayer fake;
        TMailSettingsDialog d(nullptr, nullptr, options());
        d.setUp(QString(), sample(), mmNone);
        auto *zip = child<QComboBox>(&d, QStringLiteral("cbZipMode"));
        QString title;
        qvtest::whenModal([&](QWidget *w) {
            title = w->windowTitle();
            QVERIFY(child<QLineEdit>(w, QStringLiteral("edConfirm"))->isVisible());
            if (typed.isEmpty()) {
                child<QPushButton>(w, QStringLiteral("btnCancel"))->click();
                return;
            }
            child<QLineEdit>(w, QStringLiteral("edPassword"))->setText(typed);
            child<QLineEdit>(w, QStringLiteral("edConfirm"))->setText(typed);
            child<QPushButton>(w, QStringLiteral("btnOk"))->click();
        });
        // Picking the encrypted entry opens a password dialog with a confirmation field, titled
        // "File encryption".
        choose(zip, zmEncrypt);
        QCOMPARE(title, QStringLiteral("File encryption"));
        QCOMPARE(zip->currentIndex(), zipAfter);
        TMailData out;
        TMailMode mode;
        d.getData(out, mode);
        QCOMPARE(int(out.ZipMode), zipAfter);
        // A taken password is stored as CryptKey. After a cancel CryptKey is empty.
        QCOMPARE(out.CryptKey, typed);

        // Another choice drops the zip password from the record.
        choose(zip, zmNo);
        // After zmNo is chosen, getData returns an empty CryptKey.
        d.getData(out, mode);
        QCOMPARE(out.CryptKey, QString());
    }

    // Each row names the field to break, the message OK must show, and the widget that must get
    // the focus.
    void okChecksEachField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("server") << "SMTP"
                                << "Please specify an SMTP server!"
                                << "cbServer";
        QTest::newRow("user") << "Username"
                              << "Please specify a user name!"
                              << "cbUser";
        QTest::newRow("recipients") << "Recipients"
                                    << "Please specify at least one recipient!"
                                    << "lvRecipients";
        QTest::newRow("reply address") << "ReplyTo"
                                       << "Please specify a valid reply address!"
                                       << "cbSender";
    }
    void okChecksEachField()
    {
        QFETCH(QString, field);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TMailData data = sample();
        // The server is set to blanks, so whitespace alone counts as missing. A reply address
        // without '@' fails only because the sender is a name, not an address.
        if (field == QLatin1String("SMTP"))
            data.SMTP = QStringLiteral("  ");
        else if (field == QLatin1String("Username"))
            data.Username.clear();
        else if (field == QLatin1String("Recipients"))
            data.Recipients.clear();
        else
            data.ReplyTo = QStringLiteral("nobody"); // and the sender is a name
        qvtest::FakeDialogLayer fake;
        TMailSettingsDialog d(nullptr, nullptr, options());
        d.setUp(QString(), data, mmAlways);
        d.show();
        // The window must be active first, or focusWidget() would not reflect where the check put
        // the focus.
        QVERIFY(QTest::qWaitForWindowActive(&d));
        child<QPushButton>(&d, QStringLiteral("btnOk"))->click();
        QVERIFY(d.isVisible());
        // A result of 0 is QDialog::Rejected: the dialog stays open and exactly one message is
        // shown.
        QCOMPARE(d.result(), 0);
        QCOMPARE(fake.asked.size(), 1);
        QCOMPARE(fake.asked.first().title, QStringLiteral("E-Mail configuration"));
        QCOMPARE(fake.asked.first().text, message);
        // The focus may sit on the named widget or inside it, such as the line edit of an editable
        // combo box.
        QWidget *expected = child<QWidget>(&d, focus);
        QWidget *has = d.focusWidget();
        QVERIFY2(has == expected || expected->isAncestorOf(has),
                 qPrintable(has ? has->objectName() : QString()));
    }

    // An address as sender makes a name-only reply-to acceptable.
    void senderAddressIsEnough()
    {
        // FakeDialogLayer is installed so that any message the check might show is recorded, not
        // left waiting for an answer.
        qvtest::FakeDialogLayer fake;
        TMailData data = sample();
        data.Sender = QStringLiteral("pc@example.com");
        data.ReplyTo.clear();
        TMailSettingsDialog d(nullptr, nullptr, options());
        d.setUp(QString(), data, mmAlways);
        // An empty string from checkSettings means every field passed.
        QCOMPARE(d.checkSettings(nullptr), QString());
    }

    void okReturnsTheSettingsAndKeepsHistories()
    {
        // The settings folder may not exist yet.
        MailSettingsOptions o = options();
        // The ini path lies in a subfolder that does not exist yet, so saving the histories must
        // create it.
        o.suiteIni = m_dir.filePath(QStringLiteral("new/Quorvane.ini"));
        TMailData data = sample();
        TMailMode mode = mmError;
        // EditMailSettings runs the dialog modally, and whenModal acts as the user. The send combo
        // starts at the mode passed in, and index 1 turns mmError into mmAlways.
        qvtest::whenModal([](QWidget *w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("E-Mail configuration"));
            QCOMPARE(child<QLabel>(w, QStringLiteral("lbAction"))->text(),
                     QStringLiteral("Backup of Thunderbird"));
            auto *send = child<QComboBox>(w, QStringLiteral("cbSendMail"));
            QCOMPARE(send->currentText(), QStringLiteral("Only on errors"));
            send->setCurrentIndex(1);
            child<QComboBox>(w, QStringLiteral("cbServer"))->setEditText(QStringLiteral("mail.example.org"));
            child<QPushButton>(w, QStringLiteral("btnOk"))->click();
        });
        // OK makes EditMailSettings return true and write the edited record and mode back into
        // data and mode.
        QVERIFY(EditMailSettings(nullptr, nullptr, QStringLiteral("Backup of Thunderbird"), data, mode, o));
        QCOMPARE(mode, mmAlways);
        QCOMPARE(data.SMTP, QStringLiteral("mail.example.org"));

        // Each history field is stored in its own section, newest entry at History0.
        const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(o.suiteIni);
        QCOMPARE(ini.ReadString(QStringLiteral("SmtpServer"), QStringLiteral("History0"), QString()),
                 QStringLiteral("mail.example.org"));
        QCOMPARE(ini.ReadString(QStringLiteral("MailUser"), QStringLiteral("History0"), QString()),
                 QStringLiteral("backup"));
        QCOMPARE(ini.ReadString(QStringLiteral("Subjects"), QStringLiteral("History0"), QString()),
                 QStringLiteral("Backup %date%"));
        // Only addresses join the known addresses; the sender here is a name.
        QCOMPARE(ini.ReadString(QStringLiteral("MailTo"), QStringLiteral("Address0"), QString()),
                 QStringLiteral("admin@example.com"));
        // No Address1 means only the reply address was stored under MailTo in this run.
        QVERIFY(!ini.ValueExists(QStringLiteral("MailTo"), QStringLiteral("Address1")));

        // The next dialog offers them.
        TMailSettingsDialog d(nullptr, nullptr, o);
        // An empty record is enough: the history combo boxes fill from the same ini.
        d.setUp(QString(), TMailData(), mmNone);
        QCOMPARE(child<qv::HistoryComboBox>(&d, QStringLiteral("cbServer"))->items(),
                 QStringList{QStringLiteral("mail.example.org")});
        QCOMPARE(child<qv::HistoryComboBox>(&d, QStringLiteral("cbReplyTo"))->items(),
                 QStringList{QStringLiteral("admin@example.com")});
    }

    // Cancel makes EditMailSettings return false and leaves both data and mode as they were, even
    // though the server text was edited.
    void cancelKeepsTheRecord()
    {
        TMailData data = sample();
        TMailMode mode = mmError;
        qvtest::whenModal([](QWidget *w) {
            child<QComboBox>(w, QStringLiteral("cbServer"))->setEditText(QStringLiteral("other"));
            child<QPushButton>(w, QStringLiteral("btnCancel"))->click();
        });
        QVERIFY(!EditMailSettings(nullptr, nullptr, QString(), data, mode, options()));
        QCOMPARE(data, sample());
        QCOMPARE(mode, mmError);
    }

    void recipientsAreAddedEditedAndRemoved()
    {
        qvtest::FakeDialogLayer fake;
        TMailSettingsDialog d(nullptr, nullptr, options());
        d.setUp(QString(), sample(), mmNone);
        auto *list = child<QListWidget>(&d, QStringLiteral("lvRecipients"));

        qvtest::whenModal([](QWidget *w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("New mail recipient"));
            auto *input = child<QComboBox>(w, QStringLiteral("cbInput"));
            // The input holds two addresses separated by a comma. ANNA matches the listed anna
            // despite the case, so only dora is added and the count goes from 3 to 4.
            input->setEditText(QStringLiteral("dora@example.com, ANNA@example.com"));
            child<QPushButton>(w, QStringLiteral("btnOk"))->click();
        });
        child<QPushButton>(&d, QStringLiteral("btnAddRecipient"))->click();
        // A new recipient starts checked.
        QCOMPARE(list->count(), 4); // anna was listed already
        QCOMPARE(list->item(3)->text(), QStringLiteral("dora@example.com"));
        QCOMPARE(list->item(3)->checkState(), Qt::Checked);

        list->setCurrentRow(1);
        qvtest::whenModal([](QWidget *w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Edit mail recipient"));
            auto *input = child<QComboBox>(w, QStringLiteral("cbInput"));
            QCOMPARE(input->currentText(), QStringLiteral("ben@example.com"));
            input->setEditText(QStringLiteral("benno@example.com"));
            child<QPushButton>(w, QStringLiteral("btnOk"))->click();
        });
        child<QPushButton>(&d, QStringLiteral("btnEditRecipient"))->click();
        QCOMPARE(list->item(1)->text(), QStringLiteral("benno@example.com"));
        QCOMPARE(list->item(1)->checkState(), Qt::PartiallyChecked); // the mark stays

        // Three answers are queued for the three remove clicks: No, then Yes, then Yes.
        fake.messageAnswers = {qv::DialogLayer::ResultNo, qv::DialogLayer::ResultYes,
                               qv::DialogLayer::ResultYes};
        // Answered No, so the count stays 4. The list is now anna, benno, carl, dora and row 1 is
        // current.
        child<QPushButton>(&d, QStringLiteral("btnRemoveRecipient"))->click();
        QCOMPARE(list->count(), 4);
        QCOMPARE(fake.asked.last().text, QStringLiteral("Remove recipient:\nbenno@example.com\nfrom list?"));
        child<QPushButton>(&d, QStringLiteral("btnRemoveRecipient"))->click();
        QCOMPARE(list->count(), 3);
        // Removing row 1 leaves anna, carl, dora; the current row stays at index 1, which now
        // holds carl.
        QCOMPARE(list->currentItem()->text(), QStringLiteral("carl@example.com")); // its neighbour
        list->setCurrentRow(2);
        child<QPushButton>(&d, QStringLiteral("btnRemoveRecipient"))->click();
        // Removing dora, the last row, moves the current item back to carl, the new last row.
        QCOMPARE(list->currentItem()->text(), QStringLiteral("carl@example.com")); // the last one left
    }

    // The chooseFiles callback records the folder and filter the dialog passes in and returns
    // whatever offered holds at the time.
    void attachmentsStopAtTen()
    {
        qvtest::FakeDialogLayer fake;
        MailSettingsOptions o = options();
        QStringList folders, filters;
        QStringList offered;
        o.chooseFiles = [&](QWidget *, const QString &, const QString &folder, const QString &filter) {
            folders.append(folder);
            filters.append(filter);
            return offered;
        };
        TMailData data = sample();
        // Eight attachments a0 to a7 leave room for only two more under the limit of ten.
        for (int i = 0; i < 8; ++i)
            data.Attachments.append(QStringLiteral("/srv/files/a%1.txt").arg(i));
        TMailSettingsDialog d(nullptr, nullptr, o);
        d.setUp(QString(), data, mmNone);
        auto *list = child<QListWidget>(&d, QStringLiteral("lvAttachments"));
        auto *select = child<QPushButton>(&d, QStringLiteral("btnAddAttachments"));

        // Nothing selected: the default folder; "*" so that names without a dot are shown.
        offered = {QStringLiteral("/tmp/one"), QStringLiteral("/tmp/two"), QStringLiteral("/tmp/three")};
        // Of the three offered files only /tmp/one and /tmp/two fit. /tmp/three is dropped and one
        // limit message is shown.
        select->click();
        QCOMPARE(folders.last(), m_dir.path());
        QCOMPARE(filters.last(), QStringLiteral("All files (*)"));
        QCOMPARE(list->count(), 10);
        QCOMPARE(list->item(9)->text(), QStringLiteral("/tmp/two"));
        QCOMPARE(fake.asked.size(), 1);
        QCOMPARE(fake.asked.first().text, QStringLiteral("The maximum number of attachments is 10!"));

        // Full: the dialog does not open at all, neither for "edit" without a selection.
        select->click();
        // With the list full the file chooser is not called again; only the limit message repeats.
        QCOMPARE(folders.size(), 1);
        QCOMPARE(fake.asked.size(), 2);
        list->clearSelection();
        child<QPushButton>(&d, QStringLiteral("btnEditAttachment"))->click();
        QCOMPARE(fake.asked.size(), 3);

        // Remove two; the next selection starts in the folder of the selected attachment.
        list->item(0)->setSelected(true);
        // Rows 0 and 9 are removed: a0 and /tmp/two. /tmp/one moves from row 8 to row 7 and the
        // count falls to 8.
        list->item(9)->setSelected(true);
        child<QPushButton>(&d, QStringLiteral("btnRemoveAttachments"))->click();
        QCOMPARE(fake.asked.last().text, QStringLiteral("Remove selected attachments?"));
        QCOMPARE(list->count(), 8);
        QCOMPARE(list->item(7)->text(), QStringLiteral("/tmp/one"));
        list->setCurrentRow(7);
        // With row 7 current the chooser opens in /tmp, the folder of /tmp/one. Offering the same
        // file again adds nothing.
        offered = {QStringLiteral("/tmp/one")}; // already listed
        select->click();
        QCOMPARE(folders.last(), QStringLiteral("/tmp"));
        QCOMPARE(list->count(), 8);

        TMailData out;
        TMailMode mode;
        d.getData(out, mode);
        QCOMPARE(out.Attachments.size(), 8);
        QVERIFY(!out.Attachments.contains(QStringLiteral("/tmp/two")));
    }

    // The test mail uses the same checks as OK, then runs with the dialog visible but its controls
    // disabled. The status window shows the outcome, and its trust button hands that outcome to
    // the tester.
    void testMailRunsWithTheDialogDisabled()
    {
        qvtest::FakeDialogLayer fake;
        FakeTester tester;
        tester.outcome.result = MailTestOutcome::Failed;
        tester.outcome.text = QStringLiteral("Error during mail delivery (SMTP: smtp.example.com:587)");
        tester.outcome.certificateError = true;
        tester.outcome.host = QStringLiteral("smtp.example.com");
        tester.outcome.port = 587;
        tester.outcome.fingerprint = QString(64, QLatin1Char('A'));
        TMailSettingsDialog d(nullptr, &tester, options());
        TMailData data = sample();
        data.Username.clear();
        d.setUp(QString(), data, mmNone);
        d.show();

        // The OK checks come first.
        child<QPushButton>(&d, QStringLiteral("btnTest"))->click();
        // With the user name missing the check fails first, so the tester is never called.
        QVERIFY(tester.sent.isEmpty());
        QCOMPARE(fake.asked.last().text, QStringLiteral("Please specify a user name!"));

        child<QComboBox>(&d, QStringLiteral("cbUser"))->setEditText(QStringLiteral("backup"));
        QString statusText;
        bool trustShown = false;
        qvtest::whenModal([&](QWidget *w) {
            statusText = child<QLabel>(w, QStringLiteral("lbText"))->text();
            trustShown = child<QPushButton>(w, QStringLiteral("btnTrust"))->isVisible();
            // The answers are queued inside the handler, just before the trust click. Yes answers
            // the trust question, and the second answer serves the next message the click shows.
            fake.messageAnswers = {qv::DialogLayer::ResultYes, qv::DialogLayer::ResultOk};
            child<QPushButton>(w, QStringLiteral("btnTrust"))->click();
            child<QPushButton>(w, QStringLiteral("btnOk"))->click();
        });
        // The user name was typed back in, so the record sent equals sample().
        child<QPushButton>(&d, QStringLiteral("btnTest"))->click();
        QCOMPARE(tester.sent.size(), 1);
        QCOMPARE(tester.sent.first(), sample());
        // The controls were off during the test and are enabled again once the status window is
        // closed.
        QVERIFY(!tester.bodyEnabledDuringTest);
        QVERIFY(tester.dialogVisibleDuringTest);
        QCOMPARE(statusText, tester.outcome.text);
        QVERIFY(trustShown);
        QCOMPARE(tester.trusted.size(), 1);
        QCOMPARE(tester.trusted.first().fingerprint, tester.outcome.fingerprint);
        QVERIFY(child<QPushButton>(&d, QStringLiteral("btnOk"))->isEnabled());

        // A cancelled test shows nothing.
        tester.outcome.result = MailTestOutcome::Cancelled;
        // A cancelled outcome shows no status window and no message: the count of questions stays
        // the same and no modal window is left open.
        const auto asked = fake.asked.size();
        child<QPushButton>(&d, QStringLiteral("btnTest"))->click();
        QCOMPARE(tester.sent.size(), 2);
        QCOMPARE(fake.asked.size(), asked);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    // Without a tester there is nothing to send with, so the test button is disabled.
    void withoutATesterTheButtonIsOff()
    {
        TMailSettingsDialog d(nullptr, nullptr, options());
        d.setUp(QString(), sample(), mmNone);
        QVERIFY(!child<QPushButton>(&d, QStringLiteral("btnTest"))->isEnabled());
    }

    // F1 opens the mail topic; F11 tells what the focused field is for.
    void helpKeys()
    {
        // The help handler is a direct child of the dialog. hintOf returns the hint text attached
        // to each widget.
        TMailSettingsDialog d(nullptr, nullptr, options());
        d.setUp(QString(), sample(), mmNone);
        auto *keys = d.findChild<qv::HelpKeys *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(keys);
        QCOMPARE(keys->helpTopic(), QStringLiteral("qv-options.html#mail"));
        QCOMPARE(qv::HelpKeys::hintOf(child<QWidget>(&d, QStringLiteral("edPort"))),
                 QStringLiteral("Port of the SMTP server (25, 465, 587)"));
        QCOMPARE(qv::HelpKeys::hintOf(child<QWidget>(&d, QStringLiteral("btnAddRecipient"))),
                 QStringLiteral("Add recipient"));
    }

    // The subject "Backup  done" has two spaces, and cursor position 7 lies between them. The
    // placeholder, wrapped in '%', is inserted there, giving "Backup %…% done".
    void placeholderGoesToTheCursor()
    {
        TMailSettingsDialog d(nullptr, nullptr, options());
        TMailData data = sample();
        data.Subject = QStringLiteral("Backup  done");
        d.setUp(QStringLiteral("Backup"), data, mmNone);
        auto *subject = child<QComboBox>(&d, QStringLiteral("cbSubject"));
        // The cursor position must be set before the button is clicked, because the insertion
        // point is taken from it.
        subject->lineEdit()->setCursorPosition(7);
        qvtest::whenModal([](QWidget *w) {
            auto *result = child<QLineEdit>(w, QStringLiteral("edResult"));
            QVERIFY(!result->text().isEmpty());
            child<QPushButton>(w, QStringLiteral("btnOk"))->click();
        });
        // The placeholder dialog's result field must not be empty, or there would be nothing to
        // insert.
        child<QPushButton>(&d, QStringLiteral("btnPlaceholder"))->click();
        QVERIFY2(subject->currentText().startsWith(QStringLiteral("Backup %")),
                 qPrintable(subject->currentText()));
        QVERIFY(subject->currentText().endsWith(QStringLiteral("% done")));
    }

    // _() translates at the moment it is called, so each text is fetched while German is active.
    void germanTexts()
    {
        qv::SetTranslationLanguage(QStringLiteral("de"));
        const QString title = _("E-Mail configuration");
        const QString server = _("Please specify an SMTP server!");
        const QString encrypted = _("Encrypted");
        const QString trust = _("Trust this certificate…");
        // The language is switched back to English before any comparison, so a failing check
        // cannot leave German texts for the cases that follow.
        qv::SetTranslationLanguage(QStringLiteral("en"));
        QCOMPARE(title, QStringLiteral("E-Mail-Konfiguration"));
        QCOMPARE(server, QStringLiteral("Bitte geben Sie einen SMTP-Server an!"));
        QCOMPARE(encrypted, QStringLiteral("Verschlüsselt"));
        QCOMPARE(trust, QStringLiteral("Diesem Zertifikat vertrauen…"));
    }

    // Run by hand: QV_SCREENSHOT_DIR=docs/screenshots build/tests/tst_mailsettingsdialog writeScreenshot
    void writeScreenshot()
    {
        // The case writes an image only when the variable names a folder; otherwise it is skipped.
        const QString dir = qEnvironmentVariable("QV_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("set QV_SCREENSHOT_DIR to write docs/screenshots/mail-settings.png");
        FakeTester tester;
        TMailData data = sample();
        data.Sender = QStringLiteral("Backup PC");
        data.Attachments = {QStringLiteral("/home/anna/Documents/restore-notes.txt")};
        data.ZipMode = zmEncrypt;
        data.CryptKey = QStringLiteral("zip-Pass1");
        data.LogMode = mmAlways;
        TMailSettingsDialog d(nullptr, &tester, options());
        d.setUp(QStringLiteral("Backup of the Thunderbird profile \"default-release\""), data, mmAlways);
        d.resize(d.sizeHint().width() + 60, d.sizeHint().height() - 40);
        d.show();
        // Clearing the current row removes the selection highlight from the image.
        child<QListWidget>(&d, QStringLiteral("lvRecipients"))->setCurrentRow(-1);
        child<QPushButton>(&d, QStringLiteral("btnTest"))->setFocus();
        QTest::qWait(50);
        QDir().mkpath(dir);
        QVERIFY(d.grab().save(dir + QStringLiteral("/mail-settings.png")));
    }
};

// QTEST_MAIN creates the application and runs each private slot. The moc include builds the
// meta-object code for the test class declared in this file.
QTEST_MAIN(TestMailSettingsDialog)
#include "tst_mailsettingsdialog.moc"
