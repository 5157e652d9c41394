/*
 * Lets the user check any number of list items, and can be set to need at least one. setUp
 * rebuilds checkable items from the texts and the index list. updateOk recounts the checks
 * whenever an item changes or All or None runs. checkedIndexes reads the check states back in list
 * order. execute and pick return the indexes only on OK, and pickItems turns texts into indexes
 * and back around pick.
 */
#include "listpickerdialog.h"

#include "foundation/translate.h"
#include "helpkeys.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

ListPickerDialog::ListPickerDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ListPickerDialog"));
    qv::HelpKeys::install(this, QStringLiteral("qv-dialogs.html#lists"));
    m_prompt = new QLabel(this);
    m_prompt->setObjectName(QStringLiteral("lbPrompt"));
    m_prompt->setWordWrap(true);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lbItems"));
    m_prompt->setBuddy(m_list);

    auto *all = new QPushButton(_("All"), this);
    all->setObjectName(QStringLiteral("btnAll"));
    // All and None are not auto-default buttons, so Enter goes to the default OK button.
    all->setAutoDefault(false);
    auto *none = new QPushButton(_("None"), this);
    none->setObjectName(QStringLiteral("btnNone"));
    none->setAutoDefault(false);

    auto *buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(_("OK"), QDialogButtonBox::AcceptRole);
    m_ok->setObjectName(QStringLiteral("btnOk"));
    m_ok->setDefault(true);
    auto *cancel = buttons->addButton(_("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));

    auto *row = new QHBoxLayout;
    row->addWidget(all);
    row->addWidget(none);
    row->addStretch();
    row->addWidget(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addWidget(m_list, 1);
    layout->addLayout(row);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(all, &QPushButton::clicked, this, [this] { checkAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { checkAll(false); });
    // itemChanged fires on every check toggle, and also on any other item change, so OK follows
    // the current count of checks.
    connect(m_list, &QListWidget::itemChanged, this, &ListPickerDialog::updateOk);
}

void ListPickerDialog::setUp(const Options &options, const QStringList &items, const QList<int> &checked)
{
    m_options = options;
    setWindowTitle(options.title);
    m_prompt->setText(options.prompt);
    m_prompt->setVisible(!options.prompt.isEmpty());
    {
        // Blocks itemChanged while the items are built, so updateOk runs once at the end instead
        // of once per item against a half-built list.
        const QSignalBlocker block(m_list);
        m_list->clear();
        for (int i = 0; i < items.size(); ++i) {
            auto *item = new QListWidgetItem(items.at(i), m_list);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            // Indexes in checked that fall outside 0..size-1 never match and are ignored, and a
            // duplicated index checks its item only once.
            item->setCheckState(checked.contains(i) ? Qt::Checked : Qt::Unchecked);
        }
    }
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    m_list->setFocus();
    // Called directly because the signals were blocked while the items were filled.
    updateOk();
}

QList<int> ListPickerDialog::checkedIndexes() const
{
    QList<int> result;
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->checkState() == Qt::Checked)
            result.append(i);
    }
    return result;
}

bool ListPickerDialog::execute(const Options &options, const QStringList &items, QList<int> &checked)
{
    setUp(options, items, checked);
    DialogPlacement::place(this, options.pos);
    if (exec() != QDialog::Accepted)
        return false;
    checked = checkedIndexes();
    return true;
}

bool ListPickerDialog::pick(QWidget *parent, const Options &options, const QStringList &items,
                            QList<int> &checked)
{
    ListPickerDialog dialog(parent);
    return dialog.execute(options, items, checked);
}

bool ListPickerDialog::pickItems(QWidget *parent, const Options &options, const QStringList &items,
                                 QStringList &checkedItems)
{
    QList<int> checked;
    for (int i = 0; i < items.size(); ++i) {
        // Texts match exactly, so duplicate texts all get checked. Example: items {a, b, a} with
        // checkedItems {a} give indexes 0 and 2.
        if (checkedItems.contains(items.at(i)))
            checked.append(i);
    }
    if (!pick(parent, options, items, checked))
        return false;
    checkedItems.clear();
    // The result follows list order, and any text that was not in items is dropped.
    for (int i : checked)
        checkedItems.append(items.at(i));
    return true;
}

void ListPickerDialog::checkAll(bool checked)
{
    {
        // Blocked for the same reason as in setUp: a single updateOk after all the states are set.
        const QSignalBlocker block(m_list);
        for (int i = 0; i < m_list->count(); ++i)
            m_list->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
    updateOk();
}

void ListPickerDialog::updateOk()
{
    // With requireOne false OK is always enabled; with it true it needs at least one checked item.
    m_ok->setEnabled(!m_options.requireOne || !checkedIndexes().isEmpty());
}

} // namespace qv
