/*
 * Builds the password dialog's widgets once, in the constructor. setUp must then apply an Options
 * set and a starting password before the dialog is shown, because accept and updateQuality read
 * the stored options. The acceptance rules live in the static check, which needs no widgets;
 * accept runs it and keeps the dialog open when it refuses. execute chains setUp, placement and
 * exec. getPassword runs execute on a dialog created on the stack.
 */
#include "passworddialog.h"

#include "foundation/dialoglayer.h"
#include "foundation/translate.h"
#include "helpkeys.h"
#include "qualitybar.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace qv {

PasswordDialog::PasswordDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PasswordDialog"));
    qv::HelpKeys::install(this, QStringLiteral("qv-dialogs.html#password"));
    m_lbPassword = new QLabel(this);
    m_lbPassword->setObjectName(QStringLiteral("lbPassword"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("edPassword"));
    m_password->setMinimumWidth(260);
    m_lbPassword->setBuddy(m_password);
    m_lbConfirm = new QLabel(_("Repeat password:"), this);
    m_lbConfirm->setObjectName(QStringLiteral("lbConfirm"));
    m_confirm = new QLineEdit(this);
    m_confirm->setObjectName(QStringLiteral("edConfirm"));
    m_lbConfirm->setBuddy(m_confirm);
    m_show = new QCheckBox(_("Show password"), this);
    m_show->setObjectName(QStringLiteral("cbShow"));
    m_lbQuality = new QLabel(_("Quality:"), this);
    m_lbQuality->setObjectName(QStringLiteral("lbQuality"));
    m_quality = new QualityBar(this);
    m_quality->setObjectName(QStringLiteral("pbQuality"));
    m_lbQuality->setBuddy(m_quality);

    auto *buttons = new QDialogButtonBox(this);
    auto *ok = buttons->addButton(_("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    auto *cancel = buttons->addButton(_("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(m_lbPassword, 0, 0);
    grid->addWidget(m_password, 0, 1);
    grid->addWidget(m_lbConfirm, 1, 0);
    grid->addWidget(m_confirm, 1, 1);
    grid->addWidget(m_show, 2, 1);
    grid->addWidget(m_lbQuality, 3, 0);
    grid->addWidget(m_quality, 3, 1);
    grid->setRowStretch(4, 1);
    grid->addWidget(buttons, 5, 0, 1, 2);

    connect(buttons, &QDialogButtonBox::accepted, this, &PasswordDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_show, &QCheckBox::toggled, this, &PasswordDialog::showToggled);
    // Only edits of the first entry move the quality bar; the confirmation field does not affect
    // it.
    connect(m_password, &QLineEdit::textChanged, this, &PasswordDialog::updateQuality);
}

void PasswordDialog::setUp(const Options &options, const QString &password)
{
    m_options = options;
    setWindowTitle(options.title);
    m_lbPassword->setText(options.prompt.isEmpty() ? _("Enter password:") : options.prompt);
    m_lbConfirm->setVisible(options.confirm);
    m_confirm->setVisible(options.confirm);
    m_show->setVisible(options.showToggle);
    m_lbQuality->setVisible(bool(options.quality));
    m_quality->setVisible(bool(options.quality));
    m_password->setText(password);
    // The confirmation starts as the same text, so an unchanged starting password passes the match
    // check. It is empty when no confirmation is asked for.
    m_confirm->setText(options.confirm ? password : QString());
    {
        // Blocking the signal keeps setChecked from calling showToggled. The explicit call below
        // then applies the echo mode even when the check state did not change and no signal would
        // fire.
        const QSignalBlocker block(m_show);
        m_show->setChecked(options.showText);
    }
    showToggled(options.showText);
    updateQuality();
    m_password->selectAll();
    m_password->setFocus();
}

QString PasswordDialog::password() const
{
    return m_password->text();
}

QString PasswordDialog::check(const Options &options, const QString &password, const QString &confirmation)
{
    // The rules run in order (validator, length, match), and the first message found is returned.
    // Example: with minLength 8 and entries "abc"/"abd", the length message wins.
    if (options.validator) {
        const QString problem = options.validator(password);
        if (!problem.isEmpty())
            return problem;
    }
    // An empty password skips the length rule. Example: minLength 8 and "hello" give "Minimum
    // length of password is 8 characters", with %u replaced textually.
    if (options.enforceMinLength && !password.isEmpty() && password.size() < options.minLength)
        return QString(_("Minimum length of password is %u characters"))
            .replace(QLatin1String("%u"), QString::number(options.minLength));
    if (options.confirm && password != confirmation)
        return _("Passwords do not match!");
    return {};
}

void PasswordDialog::accept()
{
    const QString message = check(m_options, m_password->text(), m_confirm->text());
    if (!message.isEmpty()) {
        Dialogs()->message(DialogLayer::Error, windowTitle(), message, DialogLayer::Ok,
                           DialogLayer::ResultOk);
        // The mismatch case is recognised by comparing the translated text, so this string must
        // stay identical to the one check returns. On a mismatch the confirmation field gets focus
        // without selection. Any other refusal focuses and selects the first entry.
        const bool mismatch = message == _("Passwords do not match!");
        QLineEdit *field = mismatch ? m_confirm : m_password;
        field->setFocus();
        if (!mismatch)
            field->selectAll();
        return;
    }
    QDialog::accept();
}

bool PasswordDialog::execute(const Options &options, QString &password)
{
    setUp(options, password);
    DialogPlacement::place(this, options.pos);
    // On cancel `password` is left as the caller passed it.
    if (exec() != QDialog::Accepted)
        return false;
    password = this->password();
    return true;
}

bool PasswordDialog::getPassword(QWidget *parent, const Options &options, QString &password)
{
    PasswordDialog dialog(parent);
    return dialog.execute(options, password);
}

void PasswordDialog::showToggled(bool show)
{
    const QLineEdit::EchoMode mode = show ? QLineEdit::Normal : QLineEdit::Password;
    m_password->setEchoMode(mode);
    m_confirm->setEchoMode(mode);
}

void PasswordDialog::updateQuality()
{
    if (!m_options.quality)
        return;
    const QString text = m_password->text();
    // Below minLength the bar shows 0 whatever the quality function says, even when
    // enforceMinLength is false. Other results are clamped, so 130 shows as 100.
    const int value = text.size() < m_options.minLength ? 0 : std::clamp(m_options.quality(text), 0, 100);
    m_quality->setValue(value);
}

} // namespace qv
