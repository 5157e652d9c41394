/*
 * Asks for one line of text in either a plain line edit or a history combo box, and only one of
 * the two is visible at a time. setUp copies the options, picks the field, fills it with the
 * starting text and refreshes OK. text() reads whichever field the stored options chose, and both
 * updateOk and accept rely on it. accept puts the text on top of the caller's HistoryList before
 * closing, so that list must outlive the dialog run. execute and the static getText overloads wrap
 * setUp, placement and exec, and they write the text back only on OK.
 */
#include "inputdialog.h"

#include "foundation/translate.h"
#include "helpkeys.h"
#include "historycombobox.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

InputDialog::InputDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("InputDialog"));
    qv::HelpKeys::install(this, QStringLiteral("qv-dialogs.html#input"));
    m_prompt = new QLabel(this);
    m_prompt->setObjectName(QStringLiteral("lbPrompt"));
    m_prompt->setWordWrap(true);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("edInput"));
    m_edit->setMinimumWidth(300);
    m_combo = new HistoryComboBox(this);
    m_combo->setObjectName(QStringLiteral("cbInput"));
    m_combo->setMinimumWidth(300);
    // The combo starts hidden, so a dialog used before setUp shows the line edit, matching text()
    // with no history.
    m_combo->hide();

    auto *buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(_("OK"), QDialogButtonBox::AcceptRole);
    m_ok->setObjectName(QStringLiteral("btnOk"));
    m_ok->setDefault(true);
    auto *cancel = buttons->addButton(_("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addWidget(m_edit);
    layout->addWidget(m_combo);
    layout->addStretch();
    layout->addWidget(buttons);

    // Routed to InputDialog::accept rather than QDialog::accept, so OK also re-checks the enabled
    // state and updates the history.
    connect(buttons, &QDialogButtonBox::accepted, this, &InputDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Both fields feed updateOk; whichever one setUp made visible is the one that text() reads.
    connect(m_edit, &QLineEdit::textChanged, this, &InputDialog::updateOk);
    connect(m_combo, &QComboBox::editTextChanged, this, &InputDialog::updateOk);
}

void InputDialog::setUp(const Options &options, const QString &text)
{
    m_options = options;
    setWindowTitle(options.title);
    m_prompt->setText(options.prompt);
    m_prompt->setVisible(!options.prompt.isEmpty());
    // A non-null history pointer is the only thing that selects the combo box over the line edit.
    const bool withHistory = options.history != nullptr;
    m_edit->setVisible(!withHistory);
    m_combo->setVisible(withHistory);
    if (withHistory) {
        m_combo->setHistory(*options.history);
        m_combo->setEditText(text);
        m_prompt->setBuddy(m_combo);
        m_combo->setFocus();
    } else {
        m_edit->setText(text);
        m_edit->selectAll();
        m_prompt->setBuddy(m_edit);
        m_edit->setFocus();
    }
    // Called directly because setText emits textChanged only when the text actually differs, and
    // allowEmpty may have changed with the new options.
    updateOk();
}

QString InputDialog::text() const
{
    return m_options.history ? m_combo->currentText() : m_edit->text();
}

void InputDialog::updateOk()
{
    // With allowEmpty false, a text of only blanks such as "   " trims to empty and keeps OK
    // disabled.
    m_ok->setEnabled(m_options.allowEmpty || !text().trimmed().isEmpty());
}

void InputDialog::accept()
{
    // accept is public and can be reached without the button, so a disabled OK keeps the dialog
    // open here too.
    if (!m_ok->isEnabled())
        return;
    // The text is passed untrimmed; by its header, HistoryList::add ignores empty or all-blank
    // texts.
    if (m_options.history)
        m_options.history->add(text());
    QDialog::accept();
}

bool InputDialog::execute(const Options &options, QString &text)
{
    setUp(options, text);
    DialogPlacement::place(this, options.pos);
    // Cancel or closing the window leaves the caller's text untouched.
    if (exec() != QDialog::Accepted)
        return false;
    text = this->text();
    return true;
}

bool InputDialog::getText(QWidget *parent, const Options &options, QString &text)
{
    InputDialog dialog(parent);
    return dialog.execute(options, text);
}

bool InputDialog::getText(QWidget *parent, const QString &title, const QString &prompt, QString &text)
{
    // The remaining defaults apply: empty texts allowed, no history, no fixed position.
    Options options;
    options.title = title;
    options.prompt = prompt;
    return getText(parent, options, text);
}

} // namespace qv
