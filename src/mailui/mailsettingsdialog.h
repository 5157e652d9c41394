#pragma once

#include "dialogs/historylist.h"
#include "mail/maildata.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class IMailTester;

namespace qv {
class HistoryComboBox;
class NumericEdit;
} // namespace qv

// Where the mail settings dialog keeps its histories and how it picks files.
struct MailSettingsOptions {
    // The suite's main settings file with the histories (sections SmtpServer, MailUser,
    // Subjects, MailTo); empty: Quorvane.ini in the suite's settings folder.
    QString suiteIni;
    // Where the attachment file dialog starts when no attachment is selected; empty: the
    // documents folder.
    QString defaultFolder;
    // Picks existing files (several at once); empty: a QFileDialog. Tests replace it.
    std::function<QStringList(QWidget *parent, const QString &title, const QString &folder,
                              const QString &filter)>
        chooseFiles;
};

// "E-Mail configuration": server, port, secure connection, login, sender, reply-to,
// subject, recipients with their marks, attachments, log attachment and its packing, and
// the test mail. Controls: lbAction, cbSendMail, cbServer, edPort, cbSecure, cbUser,
// edPassword, btnPassword, cbSender, cbReplyTo, cbSubject, btnPlaceholder, lvRecipients,
// btnAddRecipient, btnEditRecipient, btnRemoveRecipient, lvAttachments, btnAddAttachments,
// btnEditAttachment, btnRemoveAttachments, cbLogMode, cbZipMode, btnTest, btnOk, btnCancel.
class TMailSettingsDialog : public QDialog {
    Q_OBJECT
public:
    // Most attachments a mail takes (the stored settings hold no more).
    static constexpr int MaxAttachments = 10;

    explicit TMailSettingsDialog(QWidget *parent = nullptr, IMailTester *tester = nullptr,
                                 const MailSettingsOptions &options = {});

    // Fills the dialog; loads the histories on the first call.
    void setUp(const QString &action, const TMailData &data, TMailMode mode);
    // The settings as the dialog shows them.
    void getData(TMailData &data, TMailMode &mode) const;
    // The first check that fails: its message, with *focus the control in question; empty
    // when the settings may be taken.
    QString checkSettings(QWidget **focus) const;

    void accept() override;
    void reject() override;
    void done(int result) override;

    // Sends the test mail (what the Test button does).
    void testSettings();

private:
    void buildControls();
    void loadHistories();
    void saveHistories(bool accepted);
    // The dialog's settings when they pass the checks; otherwise says why and returns false.
    bool checkedData(TMailData &data, TMailMode &mode);
    bool refuse(const QString &message, QWidget *focus);
    void showPassword();
    void changePassword();
    void secureChosen(int index);
    void logModeChanged();
    void zipChosen(int index);
    void insertPlaceholder();
    QListWidgetItem *addRecipient(const TMailRecipient &recipient, int row = -1);
    void newRecipient();
    void editRecipient();
    void removeRecipient();
    QString attachmentFolder() const;
    bool attachmentLimitReached();
    void addAttachments();
    void editAttachment();
    void removeAttachments();
    void updateButtons();

    IMailTester *m_tester;
    MailSettingsOptions m_options;
    QString m_action;
    QString m_password;
    QString m_cryptKey;
    int m_secureIndex = 0;
    int m_zipIndex = 0;
    bool m_historiesLoaded = false;
    bool m_testing = false;
    qv::HistoryList m_addresses;
    QStringList m_loadedHistories[4];

    QWidget *m_body;
    QLabel *m_lbAction;
    QComboBox *m_sendMail;
    qv::HistoryComboBox *m_server;
    qv::NumericEdit *m_port;
    QComboBox *m_secure;
    qv::HistoryComboBox *m_user;
    QLineEdit *m_passwordView;
    QPushButton *m_passwordButton;
    qv::HistoryComboBox *m_sender;
    qv::HistoryComboBox *m_replyTo;
    qv::HistoryComboBox *m_subject;
    QPushButton *m_placeholder;
    QListWidget *m_recipients;
    QPushButton *m_editRecipient;
    QPushButton *m_removeRecipient;
    QListWidget *m_attachments;
    QPushButton *m_removeAttachments;
    QComboBox *m_logMode;
    QComboBox *m_zipMode;
    QPushButton *m_test;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

// Shows "E-Mail configuration" for `action` (the text shown at the top). True on OK, with
// `data` and `mode` (whether a mail is sent after the action) updated. `tester` sends the
// test mail; without one the Test button is disabled.
bool EditMailSettings(QWidget *parent, IMailTester *tester, const QString &action, TMailData &data,
                      TMailMode &mode, const MailSettingsOptions &options = {});
