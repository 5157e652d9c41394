/*
 * Edits a list of texts with a list widget and one entry field whose text follows the current row.
 * Every change of the current row or the entry text runs updateButtons. It enables Add and Change
 * only for non-blank text that matches no entry exactly, and sets Remove, Up and Down from the
 * row's position. add, change, removeCurrent, move and restoreDefaults change the list, and then
 * either the row signal or a direct updateButtons call refreshes the buttons. setUp stores the
 * labels and defaults and loads the starting list through setList, and execute copies the list
 * back only on OK.
 */
#include "listeditdialog.h"

#include "foundation/translate.h"
#include "helpkeys.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace {

// autoDefault is off so that Enter never presses a focused side button; the dialog's default OK
// button takes Enter instead.
QPushButton *makeButton(const QString &text, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

ListEditDialog::ListEditDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ListEditDialog"));
    qv::HelpKeys::install(this, QStringLiteral("qv-dialogs.html#lists"));
    m_prompt = new QLabel(this);
    m_prompt->setObjectName(QStringLiteral("lbPrompt"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lbItems"));
    m_prompt->setBuddy(m_list);
    m_itemLabel = new QLabel(this);
    m_itemLabel->setObjectName(QStringLiteral("lbItem"));
    m_item = new QLineEdit(this);
    m_item->setObjectName(QStringLiteral("edItem"));
    m_itemLabel->setBuddy(m_item);

    m_add = makeButton(_("Add"), "btnAdd", this);
    m_change = makeButton(_("Change"), "btnChange", this);
    m_remove = makeButton(_("Remove"), "btnRemove", this);
    m_up = makeButton(_("Up"), "btnUp", this);
    m_down = makeButton(_("Down"), "btnDown", this);
    m_default = makeButton(_("Default"), "btnDefault", this);

    auto *buttons = new QDialogButtonBox(this);
    auto *ok = buttons->addButton(_("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOk"));
    auto *cancel = buttons->addButton(_("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));

    auto *side = new QVBoxLayout;
    for (QPushButton *b : {m_add, m_change, m_remove, m_up, m_down})
        side->addWidget(b);
    side->addStretch();
    side->addWidget(m_default);

    auto *entry = new QHBoxLayout;
    entry->addWidget(m_itemLabel);
    entry->addWidget(m_item, 1);

    auto *grid = new QGridLayout(this);
    grid->addWidget(m_prompt, 0, 0);
    grid->addWidget(m_list, 1, 0);
    grid->addLayout(side, 1, 1);
    grid->addLayout(entry, 2, 0, 1, 2);
    grid->addWidget(buttons, 3, 0, 1, 2);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A new current row copies its text into the entry field, and that in turn fires textChanged
    // and updateButtons.
    connect(m_list, &QListWidget::currentRowChanged, this, &ListEditDialog::currentChanged);
    connect(m_item, &QLineEdit::textChanged, this, &ListEditDialog::updateButtons);
    connect(m_add, &QPushButton::clicked, this, &ListEditDialog::add);
    connect(m_change, &QPushButton::clicked, this, &ListEditDialog::change);
    connect(m_remove, &QPushButton::clicked, this, &ListEditDialog::removeCurrent);
    connect(m_up, &QPushButton::clicked, this, [this] { move(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { move(1); });
    connect(m_default, &QPushButton::clicked, this, &ListEditDialog::restoreDefaults);
    ok->setDefault(true);
}

void ListEditDialog::keyPressEvent(QKeyEvent *event)
{
    // Enter in the entry field adds the text rather than closing the dialog.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only while Add is enabled; otherwise Enter goes on to QDialog, which presses the default OK
    // and closes the dialog.
    if (enter && focusWidget() == m_item && m_add->isEnabled()) {
        add();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ListEditDialog::setUp(const Options &options, const QStringList &items)
{
    setWindowTitle(options.title);
    m_prompt->setText(options.prompt);
    m_prompt->setVisible(!options.prompt.isEmpty());
    // Example: "Type" becomes "Type:", while "Entry:" already ends in a colon and is kept as it
    // is.
    QString label = options.itemLabel.isEmpty() ? _("Entry:") : options.itemLabel;
    if (!label.endsWith(QLatin1Char(':')))
        label += QLatin1Char(':');
    m_itemLabel->setText(label);
    m_defaults = options.defaults;
    // Without defaults the Default button is hidden, so restoreDefaults cannot be reached.
    m_default->setVisible(!m_defaults.isEmpty());
    setList(items);
}

QStringList ListEditDialog::items() const
{
    QStringList result;
    for (int i = 0; i < m_list->count(); ++i)
        result.append(m_list->item(i)->text());
    return result;
}

bool ListEditDialog::execute(const Options &options, QStringList &items)
{
    setUp(options, items);
    DialogPlacement::place(this, options.pos);
    if (exec() != QDialog::Accepted)
        return false;
    items = this->items();
    return true;
}

bool ListEditDialog::edit(QWidget *parent, const Options &options, QStringList &items)
{
    ListEditDialog dialog(parent);
    return dialog.execute(options, items);
}

void ListEditDialog::setList(const QStringList &items)
{
    m_list->clear();
    m_list->addItems(items);
    m_item->clear();
    // Selecting the first row copies its text into the just-cleared entry through currentChanged.
    // An empty list leaves the entry empty.
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    // Called directly for the empty list, where no row signal fires.
    updateButtons();
}

void ListEditDialog::currentChanged()
{
    if (QListWidgetItem *item = m_list->currentItem())
        m_item->setText(item->text());
    updateButtons();
}

void ListEditDialog::updateButtons()
{
    const int row = m_list->currentRow();
    const QString text = m_item->text();
    const bool hasText = !text.trimmed().isEmpty();
    // The buttons judge the text as typed, with a case-sensitive exact match. add and change check
    // again with the trimmed text before acting.
    const bool exists = !m_list->findItems(text, Qt::MatchExactly).isEmpty();
    m_add->setEnabled(hasText && !exists);
    // Change is also disabled while the entry equals the current row's own text, so an unedited
    // entry cannot be applied.
    m_change->setEnabled(row >= 0 && hasText && !exists);
    m_remove->setEnabled(row >= 0);
    m_up->setEnabled(row > 0);
    // Example with 3 rows: at row 0 only Up is disabled, and at row 2 only Down is.
    m_down->setEnabled(row >= 0 && row < m_list->count() - 1);
}

void ListEditDialog::add()
{
    const QString text = m_item->text().trimmed();
    // Checked again with the trimmed text, because the buttons were enabled on the untrimmed text.
    if (text.isEmpty() || !m_list->findItems(text, Qt::MatchExactly).isEmpty())
        return;
    // Below the current entry, so a list can be built in any order.
    const int row = m_list->currentRow() < 0 ? m_list->count() : m_list->currentRow() + 1;
    // Example: with row 1 current out of 3, the text goes in at row 2. With no current row it is
    // appended at the end.
    m_list->insertItem(row, text);
    // Making the new row current copies its text back into the entry and refreshes the buttons, so
    // Add is now disabled because the text exists.
    m_list->setCurrentRow(row);
}

void ListEditDialog::change()
{
    const QString text = m_item->text().trimmed();
    QListWidgetItem *item = m_list->currentItem();
    if (!item || text.isEmpty() || !m_list->findItems(text, Qt::MatchExactly).isEmpty())
        return;
    // Renaming does not change the current row, so no signal refreshes the buttons and the call
    // below does it.
    item->setText(text);
    updateButtons();
}

void ListEditDialog::removeCurrent()
{
    const int row = m_list->currentRow();
    if (row < 0)
        return;
    // takeItem gives up the list's ownership, so the item is deleted here.
    delete m_list->takeItem(row);
    // With the last row gone, no row will overwrite the entry, so it is cleared explicitly.
    if (m_list->count() == 0)
        m_item->clear();
    // Example: removing row 2 of 3 makes row 1 current. Removing the only row gives min(0, -1) =
    // -1, which leaves no current row.
    m_list->setCurrentRow(std::min(row, m_list->count() - 1));
    updateButtons();
}

void ListEditDialog::move(int delta)
{
    const int row = m_list->currentRow();
    const int to = row + delta;
    // Up on row 0, Down on the last row, or either with no current row does nothing.
    if (row < 0 || to < 0 || to >= m_list->count())
        return;
    // The same item is taken out and put back at the new row, so its text is kept; selecting it
    // keeps the move visible.
    QListWidgetItem *item = m_list->takeItem(row);
    m_list->insertItem(to, item);
    m_list->setCurrentRow(to);
}

void ListEditDialog::restoreDefaults()
{
    // Replaces the whole list, including unsaved edits in the entry, with the defaults from setUp.
    setList(m_defaults);
}

} // namespace qv
