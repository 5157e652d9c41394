/*
 * Edits a TMailData and its send mode in a modal dialog. EditMailSettings builds the dialog, setUp
 * copies the data into the controls, and after acceptance getData reads them back; accept closes
 * only when CheckMailSettings and MailDataProblem report nothing. The histories of servers, users,
 * subjects and addresses come from the suite's settings file on the first setUp, and done writes
 * them back only when they changed. A test mail goes through the IMailTester while the body is
 * disabled and m_testing blocks OK, Cancel and a second test; MailDeliveryStatusDialog then shows
 * the outcome.
 */
#include "mailsettingsdialog.h"

#include "dialogs/helpkeys.h"
#include "dialogs/historycombobox.h"
#include "dialogs/inputdialog.h"
#include "dialogs/numericedit.h"
#include "dialogs/placeholderdialog.h"
#include "foundation/dialoglayer.h"
#include "foundation/filestreamerror.h"
#include "foundation/standardfolders.h"
#include "foundation/translate.h"
#include "foundation/unicodeinifile.h"
#include "mail/mailkeys.h"
#include "mail/mailtest.h"
#include "maildeliverystatus.h"
#include "mailtester.h"
#include "newpassword.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Sections of the suite's settings file that hold the history lists; other names would leave the
// saved histories unread.
const QString kServerSection = QStringLiteral("SmtpServer");
const QString kUserSection = QStringLiteral("MailUser");
const QString kSubjectSection = QStringLiteral("Subjects");

// The entries of the log-mode list, top to bottom.
const TMailMode kLogModes[] = {mmAlways, mmError, mmNone};
// The entries of "Send mail after action", top to bottom.
const TMailMode kSendModes[] = {mmNone, mmAlways, mmError};
// Positions in the secure and zip lists. setUp and getData convert between list index and
// SecureMode or TZipMode by plain casts, so both lists must keep the order of those values.
constexpr int kImplicitTls = 3;
constexpr int kEncryptedZip = 2;

// An unknown mode selects position 0, which is mmAlways in the log list and mmNone in the send
// list.
int indexOfMode(const TMailMode (&modes)[3], TMailMode mode)
{
    for (int i = 0; i < 3; ++i)
        if (modes[i] == mode)
            return i;
    return 0;
}

// The tristate mark: checked means every mail, partly checked only mails on errors, unchecked
// none.
Qt::CheckState checkStateOf(TRecipientState state)
{
    switch (state) {
    case rcOnError:
        return Qt::PartiallyChecked;
    case rcOff:
        return Qt::Unchecked;
    case rcAlways:
        break;
    }
    return Qt::Checked;
}

// The reverse of checkStateOf, used when the list is read back in getData.
TRecipientState recipientStateOf(Qt::CheckState state)
{
    switch (state) {
    case Qt::PartiallyChecked:
        return rcOnError;
    case Qt::Unchecked:
        return rcOff;
    case Qt::Checked:
        break;
    }
    return rcAlways;
}

QLabel *labelFor(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

// Not auto-default, so Enter goes to OK even when one of these buttons has the focus.
QPushButton *button(const QString &name, const QString &text, const QString &hint, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setAutoDefault(false);
    return b;
}

} // namespace

TMailSettingsDialog::TMailSettingsDialog(QWidget *parent, IMailTester *tester,
                                         const MailSettingsOptions &options)
    : QDialog(parent), m_tester(tester), m_options(options),
      m_addresses(qv::HistoryList::DefaultMaxCount, MailKeys::AddressPrefix)
{
    setObjectName(QStringLiteral("MailSettingsDialog"));
    setWindowTitle(_("E-Mail configuration"));
    qv::HelpKeys::install(this, QStringLiteral("qv-options.html#mail"));
    // Without a settings file the histories are read from and written to Quorvane.ini in the
    // program folder.
    if (m_options.suiteIni.isEmpty())
        m_options.suiteIni = qv::GetDefaultFolders().AppPath + QStringLiteral("Quorvane.ini");
    // Start folder for choosing attachments: the given one, else the user folder, else the home
    // folder.
    if (m_options.defaultFolder.isEmpty()) {
        m_options.defaultFolder = qv::GetDefaultFolders().UserPath;
        if (m_options.defaultFolder.isEmpty())
            m_options.defaultFolder = QDir::homePath();
    }
    // The file chooser can be replaced through the options; otherwise the standard Qt file dialog
    // is used.
    if (!m_options.chooseFiles) {
        m_options.chooseFiles = [](QWidget *parent, const QString &title, const QString &folder,
                                   const QString &filter) {
            return QFileDialog::getOpenFileNames(parent, title, folder, filter);
        };
    }
    buildControls();
}

void TMailSettingsDialog::buildControls()
{
    // Everything but the dialog itself sits in one body, which is disabled while a test mail
    // is sent; the tester's progress window (a child of the dialog) stays usable.
    m_body = new QWidget(this);
    m_lbAction = new QLabel(m_body);
    m_lbAction->setObjectName(QStringLiteral("lbAction"));
    QFont bold = m_lbAction->font();
    bold.setBold(true);
    m_lbAction->setFont(bold);
    m_lbAction->setTextFormat(Qt::PlainText);

    m_sendMail = new QComboBox(m_body);
    m_sendMail->setObjectName(QStringLiteral("cbSendMail"));
    m_sendMail->addItems({_("Never"), _("As specified in list of recipients"), _("Only on errors")});
    m_sendMail->setToolTip(_("Send mail after action"));

    // Server and login.
    auto *serverBox = new QGroupBox(_("Mail server"), m_body);
    m_server = new qv::HistoryComboBox(serverBox);
    m_server->setObjectName(QStringLiteral("cbServer"));
    m_server->setToolTip(_("Name of the SMTP server (for example smtp.example.com)"));
    // Accepts whole numbers from 0 to 65535.
    m_port = new qv::NumericEdit(0, 65535, 1, serverBox);
    m_port->setObjectName(QStringLiteral("edPort"));
    m_port->setToolTip(_("Port of the SMTP server (25, 465, 587)"));
    m_secure = new QComboBox(serverBox);
    m_secure->setObjectName(QStringLiteral("cbSecure"));
    m_secure->addItems(
        {_("None"), _("If available (explicit)"), _("Require (explicit)"), _("Always (implicit)")});
    m_secure->setToolTip(_("Secure connection (TLS) to the server"));
    m_user = new qv::HistoryComboBox(serverBox);
    m_user->setObjectName(QStringLiteral("cbUser"));
    m_user->setToolTip(_("User name for logging in to the server"));
    // Read-only: it shows only one dot per character, while the password itself lives in
    // m_password and changes only through the Change button.
    m_passwordView = new QLineEdit(serverBox);
    m_passwordView->setObjectName(QStringLiteral("edPassword"));
    m_passwordView->setReadOnly(true);
    m_passwordView->setToolTip(_("Password for logging in to the server"));
    m_passwordButton =
        button(QStringLiteral("btnPassword"), _("Change…"), _("Enter the password"), serverBox);
    auto *serverGrid = new QGridLayout(serverBox);
    serverGrid->addWidget(labelFor(_("SMTP server:"), m_server, serverBox), 0, 0);
    serverGrid->addWidget(m_server, 0, 1);
    serverGrid->addWidget(labelFor(_("Port:"), m_port, serverBox), 0, 2);
    serverGrid->addWidget(m_port, 0, 3);
    serverGrid->addWidget(labelFor(_("Secure connection:"), m_secure, serverBox), 1, 0);
    serverGrid->addWidget(m_secure, 1, 1, 1, 3);
    serverGrid->addWidget(labelFor(_("User name:"), m_user, serverBox), 2, 0);
    serverGrid->addWidget(m_user, 2, 1, 1, 3);
    serverGrid->addWidget(labelFor(_("Password:"), m_passwordView, serverBox), 3, 0);
    auto *passwordRow = new QHBoxLayout;
    passwordRow->addWidget(m_passwordView, 1);
    passwordRow->addWidget(m_passwordButton);
    serverGrid->addLayout(passwordRow, 3, 1, 1, 3);
    serverGrid->setColumnStretch(1, 1);

    // Sender and subject.
    auto *messageBox = new QGroupBox(_("Message"), m_body);
    m_sender = new qv::HistoryComboBox(messageBox);
    m_sender->setObjectName(QStringLiteral("cbSender"));
    m_sender->setToolTip(_("Sender: a name, or a mail address"));
    m_replyTo = new qv::HistoryComboBox(messageBox);
    m_replyTo->setObjectName(QStringLiteral("cbReplyTo"));
    m_replyTo->setToolTip(_("Address for replies"));
    m_subject = new qv::HistoryComboBox(messageBox);
    m_subject->setObjectName(QStringLiteral("cbSubject"));
    m_subject->setToolTip(_("Subject of the mail; may contain placeholders"));
    m_placeholder =
        button(QStringLiteral("btnPlaceholder"), QStringLiteral("%"), _("Insert placeholder"), messageBox);
    // Just wide enough for "%%%" plus 16 pixels, so the button does not take room from the
    // subject.
    m_placeholder->setFixedWidth(m_placeholder->fontMetrics().horizontalAdvance(QStringLiteral("%%%")) + 16);
    auto *messageGrid = new QGridLayout(messageBox);
    messageGrid->addWidget(labelFor(_("Sender:"), m_sender, messageBox), 0, 0);
    messageGrid->addWidget(m_sender, 0, 1, 1, 2);
    messageGrid->addWidget(labelFor(_("Reply to:"), m_replyTo, messageBox), 1, 0);
    messageGrid->addWidget(m_replyTo, 1, 1, 1, 2);
    messageGrid->addWidget(labelFor(_("Subject:"), m_subject, messageBox), 2, 0);
    messageGrid->addWidget(m_subject, 2, 1);
    messageGrid->addWidget(m_placeholder, 2, 2);
    messageGrid->setColumnStretch(1, 1);

    // Recipients with their marks.
    auto *recipientBox = new QGroupBox(_("Recipients"), m_body);
    m_recipients = new QListWidget(recipientBox);
    m_recipients->setObjectName(QStringLiteral("lvRecipients"));
    m_recipients->setToolTip(_("Checked: every mail, square: only on errors, empty: none"));
    auto *addRecipient =
        button(QStringLiteral("btnAddRecipient"), _("Add…"), _("Add recipient"), recipientBox);
    m_editRecipient =
        button(QStringLiteral("btnEditRecipient"), _("Edit…"), _("Edit recipient"), recipientBox);
    m_removeRecipient =
        button(QStringLiteral("btnRemoveRecipient"), _("Remove"), _("Remove recipient"), recipientBox);
    auto *legend = new QLabel(_("Checked: every mail, square: only on errors, empty: none"), recipientBox);
    legend->setObjectName(QStringLiteral("lbRecipientMarks"));
    legend->setWordWrap(true);
    auto *recipientGrid = new QGridLayout(recipientBox);
    recipientGrid->addWidget(m_recipients, 0, 0, 4, 1);
    recipientGrid->addWidget(addRecipient, 0, 1);
    recipientGrid->addWidget(m_editRecipient, 1, 1);
    recipientGrid->addWidget(m_removeRecipient, 2, 1);
    recipientGrid->setRowStretch(3, 1);
    recipientGrid->addWidget(legend, 4, 0, 1, 2);

    // Further attachments.
    auto *attachBox = new QGroupBox(_("Attachments"), m_body);
    m_attachments = new QListWidget(attachBox);
    m_attachments->setObjectName(QStringLiteral("lvAttachments"));
    // Extended selection, so several attachments can be removed at once.
    m_attachments->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_attachments->setToolTip(_("Further files attached to every mail (at most 10)"));
    auto *addAttachments = button(QStringLiteral("btnAddAttachments"), _("Select…"),
                                  _("Select files to be attached"), attachBox);
    auto *editAttachment =
        button(QStringLiteral("btnEditAttachment"), _("Edit…"), _("Edit selected attachment"), attachBox);
    m_removeAttachments = button(QStringLiteral("btnRemoveAttachments"), _("Remove"),
                                 _("Remove attachments from list"), attachBox);
    // The log file of the action and how it is attached.
    auto *logBox = new QGroupBox(_("Log file"), m_body);
    m_logMode = new QComboBox(logBox);
    m_logMode->setObjectName(QStringLiteral("cbLogMode"));
    m_logMode->addItems({_("Always"), _("Only on errors"), _("Never")});
    m_logMode->setToolTip(_("When the log file is attached to the mail"));
    m_zipMode = new QComboBox(logBox);
    m_zipMode->setObjectName(QStringLiteral("cbZipMode"));
    m_zipMode->addItems({_("No"), _("Plain text"), _("Encrypted")});
    m_zipMode->setToolTip(_("Pack the attached log file as zip file"));
    auto *attachGrid = new QGridLayout(attachBox);
    attachGrid->addWidget(m_attachments, 0, 0, 4, 1);
    attachGrid->addWidget(addAttachments, 0, 1);
    attachGrid->addWidget(editAttachment, 1, 1);
    attachGrid->addWidget(m_removeAttachments, 2, 1);
    attachGrid->setRowStretch(3, 1);

    auto *logGrid = new QGridLayout(logBox);
    logGrid->addWidget(labelFor(_("Attach log file:"), m_logMode, logBox), 0, 0);
    logGrid->addWidget(m_logMode, 0, 1);
    logGrid->addWidget(labelFor(_("Pack log as zip file:"), m_zipMode, logBox), 1, 0);
    logGrid->addWidget(m_zipMode, 1, 1);
    logGrid->setColumnStretch(1, 1);

    auto *top = new QHBoxLayout;
    top->addWidget(labelFor(_("Send mail after action:"), m_sendMail, m_body));
    top->addWidget(m_sendMail, 1);

    auto *left = new QVBoxLayout;
    left->addWidget(serverBox);
    left->addWidget(messageBox);
    left->addWidget(logBox);
    left->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(recipientBox, 1);
    right->addWidget(attachBox, 1);
    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);

    m_test = button(QStringLiteral("btnTest"), _("Test"), _("Send a test mail with these settings"), m_body);
    auto *buttons = new QDialogButtonBox(m_body);
    m_ok = buttons->addButton(_("OK"), QDialogButtonBox::AcceptRole);
    m_ok->setObjectName(QStringLiteral("btnOk"));
    m_ok->setDefault(true);
    m_cancel = buttons->addButton(_("Cancel"), QDialogButtonBox::RejectRole);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));

    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addWidget(m_lbAction);
    bodyLayout->addLayout(top);
    bodyLayout->addLayout(columns, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_test);
    bottom->addStretch();
    bottom->addWidget(buttons);
    bodyLayout->addLayout(bottom);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_body);

    connect(buttons, &QDialogButtonBox::accepted, this, &TMailSettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TMailSettingsDialog::reject);
    connect(m_test, &QPushButton::clicked, this, &TMailSettingsDialog::testSettings);
    connect(m_passwordButton, &QPushButton::clicked, this, &TMailSettingsDialog::changePassword);
    // activated fires only for the user's choice, so setUp's setCurrentIndex neither resets the
    // port nor asks for a zip password.
    connect(m_secure, &QComboBox::activated, this, &TMailSettingsDialog::secureChosen);
    connect(m_logMode, &QComboBox::currentIndexChanged, this, &TMailSettingsDialog::logModeChanged);
    connect(m_zipMode, &QComboBox::activated, this, &TMailSettingsDialog::zipChosen);
    connect(m_placeholder, &QPushButton::clicked, this, &TMailSettingsDialog::insertPlaceholder);
    connect(addRecipient, &QPushButton::clicked, this, &TMailSettingsDialog::newRecipient);
    connect(m_editRecipient, &QPushButton::clicked, this, &TMailSettingsDialog::editRecipient);
    connect(m_recipients, &QListWidget::itemDoubleClicked, this, &TMailSettingsDialog::editRecipient);
    connect(m_removeRecipient, &QPushButton::clicked, this, &TMailSettingsDialog::removeRecipient);
    connect(m_recipients, &QListWidget::currentRowChanged, this, &TMailSettingsDialog::updateButtons);
    connect(addAttachments, &QPushButton::clicked, this, &TMailSettingsDialog::addAttachments);
    connect(editAttachment, &QPushButton::clicked, this, &TMailSettingsDialog::editAttachment);
    connect(m_removeAttachments, &QPushButton::clicked, this, &TMailSettingsDialog::removeAttachments);
    connect(m_attachments, &QListWidget::itemSelectionChanged, this, &TMailSettingsDialog::updateButtons);
}

// Runs once per dialog. The copies in m_loadedHistories are what saveHistories compares against,
// in the same order: server, user, subject, addresses.
void TMailSettingsDialog::loadHistories()
{
    if (m_historiesLoaded)
        return;
    m_historiesLoaded = true;
    const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(m_options.suiteIni);
    m_server->load(ini, kServerSection);
    m_user->load(ini, kUserSection);
    m_subject->load(ini, kSubjectSection);
    m_addresses.load(ini, MailKeys::MailToSection);
    // Sender and Reply-to offer the same list of addresses.
    m_sender->setHistory(m_addresses);
    m_replyTo->setHistory(m_addresses);
    m_loadedHistories[0] = m_server->items();
    m_loadedHistories[1] = m_user->items();
    m_loadedHistories[2] = m_subject->items();
    m_loadedHistories[3] = m_addresses.items();
}

void TMailSettingsDialog::setUp(const QString &action, const TMailData &data, TMailMode mode)
{
    loadHistories();
    m_action = action;
    m_lbAction->setText(action);
    m_lbAction->setVisible(!action.isEmpty());
    m_sendMail->setCurrentIndex(indexOfMode(kSendModes, mode));
    m_server->setEditText(data.SMTP);
    m_port->setValue(data.Port);
    // Values outside 0 to 3 are clamped: 7 becomes implicit TLS, -1 none. m_secureIndex is what
    // secureChosen compares a new choice with.
    m_secureIndex = std::clamp(data.SecureMode, 0, kImplicitTls);
    m_secure->setCurrentIndex(m_secureIndex);
    m_user->setEditText(data.Username);
    m_password = data.Password;
    showPassword();
    m_sender->setEditText(data.Sender);
    m_replyTo->setEditText(data.ReplyTo);
    m_subject->setEditText(data.Subject);

    m_recipients->clear();
    for (const TMailRecipient &r : ParseRecipients(data.Recipients))
        addRecipient(r);
    // The first recipient is made current so Edit and Remove start enabled.
    if (m_recipients->count() > 0)
        m_recipients->setCurrentRow(0);
    m_attachments->clear();
    m_attachments->addItems(data.Attachments);

    m_logMode->setCurrentIndex(indexOfMode(kLogModes, data.LogMode));
    m_cryptKey = data.CryptKey;
    // An encrypted zip without a key falls back to a plain zip: zmEncrypt with an empty CryptKey
    // selects the zmYes entry. m_zipIndex is the entry zipChosen returns to when the password is
    // refused.
    m_zipIndex = data.ZipMode == zmEncrypt && data.CryptKey.isEmpty() ? int(zmYes) : int(data.ZipMode);
    m_zipMode->setCurrentIndex(std::clamp(m_zipIndex, 0, kEncryptedZip));
    // Called directly because setCurrentIndex emits nothing when the index stays the same, and the
    // zip list must still be enabled or disabled.
    logModeChanged();
    // Without a tester the Test button stays disabled.
    m_test->setEnabled(m_tester != nullptr);
    updateButtons();
    m_server->setFocus();
}

void TMailSettingsDialog::getData(TMailData &data, TMailMode &mode) const
{
    // Commits a port that was typed but not yet confirmed, so value() sees it.
    m_port->interpretText();
    data.SMTP = m_server->currentText().trimmed();
    data.Port = m_port->value();
    data.Username = m_user->currentText().trimmed();
    data.Password = m_password;
    data.Sender = m_sender->currentText().trimmed();
    data.ReplyTo = m_replyTo->currentText().trimmed();
    QList<TMailRecipient> recipients;
    for (int i = 0; i < m_recipients->count(); ++i) {
        const QListWidgetItem *item = m_recipients->item(i);
        recipients.append({item->text(), recipientStateOf(item->checkState())});
    }
    data.Recipients = JoinRecipients(recipients);
    // Unlike the other texts the subject is not trimmed, so spaces around placeholders stay.
    data.Subject = m_subject->currentText();
    data.Attachments.clear();
    for (int i = 0; i < m_attachments->count(); ++i)
        data.Attachments.append(m_attachments->item(i)->text());
    data.SecureMode = m_secure->currentIndex();
    // Clamped so that no selection (-1) reads as the first entry.
    data.LogMode = kLogModes[std::clamp(m_logMode->currentIndex(), 0, 2)];
    data.ZipMode = TZipMode(std::clamp(m_zipMode->currentIndex(), 0, kEncryptedZip));
    // The key is returned only with an encrypted zip; the dialog keeps it meanwhile, so choosing
    // Encrypted again offers it.
    data.CryptKey = data.ZipMode == zmEncrypt ? m_cryptKey : QString();
    mode = kSendModes[std::clamp(m_sendMail->currentIndex(), 0, 2)];
}

// Runs the checks on the data as the controls hold it now and, through focus, names the control to
// go to; an empty message means the settings pass.
QString TMailSettingsDialog::checkSettings(QWidget **focus) const
{
    TMailData data;
    TMailMode mode;
    getData(data, mode);
    const TMailCheck check = CheckMailSettings(data);
    if (focus) {
        switch (check.Field) {
        case mfServer:
            *focus = m_server;
            break;
        case mfUser:
            *focus = m_user;
            break;
        case mfRecipients:
            *focus = m_recipients;
            break;
        case mfReplyTo:
            *focus = m_sender;
            break;
        case mfNone:
            *focus = nullptr;
            break;
        }
    }
    return check.Message;
}

// An empty message refuses nothing and shows nothing; otherwise it shows the error, moves the
// focus and returns true.
bool TMailSettingsDialog::refuse(const QString &message, QWidget *focus)
{
    if (message.isEmpty())
        return false;
    qv::Dialogs()->message(qv::DialogLayer::Error, windowTitle(), message, qv::DialogLayer::Ok,
                           qv::DialogLayer::ResultOk);
    if (focus)
        focus->setFocus();
    return true;
}

bool TMailSettingsDialog::checkedData(TMailData &data, TMailMode &mode)
{
    QWidget *focus = nullptr;
    const QString problem = checkSettings(&focus); // before `focus` is read
    if (refuse(problem, focus))
        return false;
    // Read again here because checkSettings keeps its copy to itself.
    getData(data, mode);
    return true;
}

void TMailSettingsDialog::accept()
{
    if (m_testing)
        return;
    TMailData data;
    TMailMode mode;
    if (!checkedData(data, mode))
        return;
    // The passwords are checked as they are entered; this catches one handed in that cannot
    // be stored unchanged either, before the caller fails to save it.
    if (refuse(MailDataProblem(data), m_passwordButton))
        return;
    QDialog::accept();
}

void TMailSettingsDialog::reject()
{
    // The dialog stays while a test mail is on its way; the tester offers its own Cancel.
    if (m_testing)
        return;
    QDialog::reject();
}

// Every way the dialog closes passes through here, so the histories are saved after Cancel too;
// only acceptance adds the current texts first.
void TMailSettingsDialog::done(int result)
{
    saveHistories(result == QDialog::Accepted);
    QDialog::done(result);
}

void TMailSettingsDialog::saveHistories(bool accepted)
{
    if (!m_historiesLoaded)
        return;
    if (accepted) {
        m_server->addCurrentText();
        m_user->addCurrentText();
        m_subject->addCurrentText();
        // Only texts containing '@' go into the address history, so a sender given as a plain name
        // is not offered as an address.
        for (const QString &address : {m_sender->currentText().trimmed(), m_replyTo->currentText().trimmed()})
            if (address.contains(QLatin1Char('@')))
                m_addresses.add(address);
    }
    // Nothing is written when every list matches what was loaded.
    const QStringList now[4] = {m_server->items(), m_user->items(), m_subject->items(), m_addresses.items()};
    bool changed = false;
    for (int i = 0; i < 4; ++i)
        changed = changed || now[i] != m_loadedHistories[i];
    if (!changed)
        return;
    try {
        // Creates the folder of the settings file, so the first save on a fresh installation has
        // somewhere to go.
        QDir().mkpath(QFileInfo(m_options.suiteIni).absolutePath());
        TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(m_options.suiteIni, false);
        m_server->save(ini, kServerSection);
        m_user->save(ini, kUserSection);
        m_subject->save(ini, kSubjectSection);
        m_addresses.save(ini, MailKeys::MailToSection);
        ini.Save();
        // The snapshot moves on only after a successful save; after an error the lists still count
        // as changed.
        for (int i = 0; i < 4; ++i)
            m_loadedHistories[i] = now[i];
    } catch (const EFileStreamError &e) {
        // The settings themselves are the caller's; only the lists of recent entries are lost.
        qv::Dialogs()->message(qv::DialogLayer::Warning, windowTitle(), e.Message(), qv::DialogLayer::Ok,
                               qv::DialogLayer::ResultOk);
    }
}

void TMailSettingsDialog::showPassword()
{
    // One U+25CF dot per character, so the view reveals only the password's length.
    m_passwordView->setText(QString(m_password.size(), QChar(0x25CF)));
}

void TMailSettingsDialog::changePassword()
{
    QString password = m_password;
    // NewPassword edits a copy, so Cancel leaves m_password as it was.
    if (NewPassword(this, windowTitle(), password, false, false, 8)) {
        m_password = password;
        showPassword();
    }
}

// The port is reset only when the user picks a different mode: implicit TLS sets 465, every other
// mode 25. Switching from None to Require therefore replaces a typed 587 with 25.
void TMailSettingsDialog::secureChosen(int index)
{
    if (index == m_secureIndex)
        return;
    m_secureIndex = index;
    m_port->setValue(index == kImplicitTls ? 465 : 25);
}

void TMailSettingsDialog::logModeChanged()
{
    // Packing applies only to an attached log, so the zip list is disabled for "Never".
    m_zipMode->setEnabled(kLogModes[std::clamp(m_logMode->currentIndex(), 0, 2)] != mmNone);
}

// Only Encrypted asks for a password; the other entries leave m_cryptKey as it is, so going back
// to Encrypted offers the earlier key.
void TMailSettingsDialog::zipChosen(int index)
{
    if (index == kEncryptedZip) {
        QString key = m_cryptKey;
        // An encrypted zip without a password would be read back as a plain one, so an empty
        // password counts as giving up, as Cancel does.
        if (!NewPassword(this, _("File encryption"), key, true, false, 0) || key.isEmpty()) {
            m_zipMode->setCurrentIndex(m_zipIndex);
            return;
        }
        m_cryptKey = key;
    }
    m_zipIndex = index;
}

void TMailSettingsDialog::insertPlaceholder()
{
    TPlaceHolderDialog dialog(this);
    // Offers the placeholders for mails of the current action; an empty result means the user
    // chose none.
    const QString placeholder = dialog.Execute(TPlaceHolderDialog::ppMail, m_action);
    if (placeholder.isEmpty())
        return;
    // Inserted at the cursor of the subject's edit line, replacing any selected text.
    m_subject->lineEdit()->insert(placeholder);
    m_subject->setFocus();
}

// A row below 0 or past the end appends the item. The tristate flag lets a click cycle through the
// three marks.
QListWidgetItem *TMailSettingsDialog::addRecipient(const TMailRecipient &recipient, int row)
{
    auto *item = new QListWidgetItem(recipient.Address);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
                   Qt::ItemIsUserTristate);
    item->setCheckState(checkStateOf(recipient.State));
    if (row < 0 || row > m_recipients->count())
        row = m_recipients->count();
    m_recipients->insertItem(row, item);
    return item;
}

void TMailSettingsDialog::newRecipient()
{
    // A copy, so whatever the input dialog adds to its history does not reach m_addresses.
    qv::HistoryList offered = m_addresses; // offered, but not changed by a recipient
    qv::InputDialog::Options o;
    o.title = _("New mail recipient");
    o.prompt = _("Address:");
    o.allowEmpty = false;
    o.history = &offered;
    QString text;
    if (!qv::InputDialog::getText(this, o, text))
        return;
    // Several addresses at once, separated by commas, are taken one by one.
    QListWidgetItem *last = nullptr;
    // Taken by value so State can be set. MatchFixedString compares without case, so "Bob@x" and
    // "bob@x" count as one; an address already listed is only selected, and new ones always start
    // with the mark for every mail.
    for (TMailRecipient r : ParseRecipients(text)) {
        const auto found = m_recipients->findItems(r.Address, Qt::MatchFixedString);
        if (!found.isEmpty()) {
            last = found.first();
            continue;
        }
        r.State = rcAlways;
        last = addRecipient(r);
    }
    // The last address typed becomes current, whether it was new or already listed.
    if (last)
        m_recipients->setCurrentItem(last);
    updateButtons();
}

void TMailSettingsDialog::editRecipient()
{
    QListWidgetItem *item = m_recipients->currentItem();
    if (!item)
        return;
    qv::HistoryList offered = m_addresses;
    qv::InputDialog::Options o;
    o.title = _("Edit mail recipient");
    o.prompt = _("Address:");
    o.allowEmpty = false;
    o.history = &offered;
    QString text = item->text();
    if (!qv::InputDialog::getText(this, o, text))
        return;
    // Text that yields no address leaves the entry unchanged.
    const QList<TMailRecipient> entries = ParseRecipients(text);
    if (entries.isEmpty())
        return;
    // The mark stays; further addresses typed with commas become entries of their own.
    item->setText(entries.first().Address);
    int row = m_recipients->row(item);
    // Further addresses are inserted right below the edited one, in the order typed, with its
    // mark: editing "a" at row 2 into "a,b,c" puts b at row 3 and c at row 4. Addresses already
    // listed are skipped.
    for (qsizetype i = 1; i < entries.size(); ++i)
        if (m_recipients->findItems(entries.at(i).Address, Qt::MatchFixedString).isEmpty())
            addRecipient({entries.at(i).Address, recipientStateOf(item->checkState())}, ++row);
}

void TMailSettingsDialog::removeRecipient()
{
    QListWidgetItem *item = m_recipients->currentItem();
    if (!item)
        return;
    const QString question = QString(_("Remove recipient:\n%1\nfrom list?")).arg(item->text());
    if (qv::Dialogs()->message(qv::DialogLayer::Confirmation, windowTitle(), question, qv::DialogLayer::YesNo,
                               qv::DialogLayer::ResultYes) != qv::DialogLayer::ResultYes)
        return;
    const int row = m_recipients->row(item);
    // takeItem hands over the item, so it has to be deleted here.
    delete m_recipients->takeItem(row);
    if (m_recipients->count() > 0)
        m_recipients->setCurrentRow(std::min(row, m_recipients->count() - 1));
    updateButtons();
}

// The folder of the selected attachment when that folder exists, else the default folder; an item
// that is current but not selected does not count.
QString TMailSettingsDialog::attachmentFolder() const
{
    const QListWidgetItem *item = m_attachments->currentItem();
    if (item && item->isSelected()) {
        const QFileInfo info(item->text());
        if (info.dir().exists())
            return info.absolutePath();
    }
    return m_options.defaultFolder;
}

// Returns true, after a warning, once the list holds MaxAttachments entries.
bool TMailSettingsDialog::attachmentLimitReached()
{
    if (m_attachments->count() < MaxAttachments)
        return false;
    qv::Dialogs()->message(qv::DialogLayer::Warning, windowTitle(),
                           QString(_("The maximum number of attachments is %1!")).arg(MaxAttachments),
                           qv::DialogLayer::Ok, qv::DialogLayer::ResultOk);
    return true;
}

void TMailSettingsDialog::addAttachments()
{
    // Checked first, so the file dialog is not even opened when the list is full.
    if (attachmentLimitReached())
        return;
    // "*" rather than "*.*": many files on Linux have no dot in their names.
    const QStringList files =
        m_options.chooseFiles(this, _("Select files to be attached"), attachmentFolder(), _("All files (*)"));
    QListWidgetItem *last = nullptr;
    for (const QString &file : files) {
        // Native separators, so a file chosen again matches the stored path; this comparison,
        // unlike the one for recipients, respects case.
        const QString path = QDir::toNativeSeparators(file);
        const auto found = m_attachments->findItems(path, Qt::MatchExactly);
        if (!found.isEmpty()) {
            last = found.first();
            continue;
        }
        // A selection of more files than fit stops at the limit, saying so.
        if (attachmentLimitReached())
            break;
        m_attachments->addItem(path);
        last = m_attachments->item(m_attachments->count() - 1);
    }
    // The selection is replaced by the last file, whether it was added now or already listed.
    if (last) {
        m_attachments->clearSelection();
        m_attachments->setCurrentItem(last);
    }
    updateButtons();
}

// With no selected item, the same input dialog adds a new path instead, and the limit applies to
// that.
void TMailSettingsDialog::editAttachment()
{
    QListWidgetItem *item = m_attachments->currentItem();
    if (item && !item->isSelected())
        item = nullptr;
    if (!item && attachmentLimitReached())
        return;
    qv::InputDialog::Options o;
    o.title = item ? _("Edit attachment") : _("Add attachment");
    o.prompt = _("File path:");
    o.allowEmpty = false;
    QString text = item ? item->text() : QString();
    if (!qv::InputDialog::getText(this, o, text))
        return;
    text = text.trimmed();
    if (item) {
        item->setText(text);
    } else {
        m_attachments->addItem(text);
        m_attachments->clearSelection();
        m_attachments->setCurrentRow(m_attachments->count() - 1);
    }
    updateButtons();
}

void TMailSettingsDialog::removeAttachments()
{
    const QList<QListWidgetItem *> selected = m_attachments->selectedItems();
    if (selected.isEmpty())
        return;
    if (qv::Dialogs()->message(qv::DialogLayer::Confirmation, windowTitle(),
                               _("Remove selected attachments?"), qv::DialogLayer::YesNo,
                               qv::DialogLayer::ResultYes) != qv::DialogLayer::ResultYes)
        return;
    // Deleting a QListWidgetItem also takes it out of its list.
    qDeleteAll(selected);
    updateButtons();
}

void TMailSettingsDialog::updateButtons()
{
    const bool recipient = m_recipients->currentItem() != nullptr;
    m_editRecipient->setEnabled(recipient);
    m_removeRecipient->setEnabled(recipient);
    m_removeAttachments->setEnabled(!m_attachments->selectedItems().isEmpty());
}

void TMailSettingsDialog::testSettings()
{
    // m_testing also stops a second click arriving while the tester's progress window processes
    // events.
    if (!m_tester || m_testing)
        return;
    TMailData data;
    TMailMode mode;
    if (!checkedData(data, mode))
        return;
    // Nothing of the dialog can be used until the test mail has gone or failed, so the
    // settings cannot change (or the dialog close) under the mailer.
    m_testing = true;
    m_body->setEnabled(false);
    MailTestOutcome outcome;
    // Any exception re-enables the body and clears m_testing before it is passed on, so the dialog
    // does not stay locked.
    try {
        outcome = m_tester->test(data, this);
    } catch (...) {
        m_body->setEnabled(true);
        m_testing = false;
        throw;
    }
    m_body->setEnabled(true);
    m_testing = false;
    // A cancelled test shows no status dialog.
    if (outcome.result == MailTestOutcome::Cancelled)
        return;
    // The settings file is passed on so the log viewer prints with the suite's printer settings.
    MailDeliveryStatusDialog::Show(
        this, MailDeliveryStatusDialog::optionsFor(outcome, m_tester, m_options.suiteIni));
}

// Returns false and leaves data and mode untouched unless the dialog was accepted; afterwards the
// controls still hold the accepted values for getData.
bool EditMailSettings(QWidget *parent, IMailTester *tester, const QString &action, TMailData &data,
                      TMailMode &mode, const MailSettingsOptions &options)
{
    TMailSettingsDialog dialog(parent, tester, options);
    dialog.setUp(action, data, mode);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.getData(data, mode);
    return true;
}
