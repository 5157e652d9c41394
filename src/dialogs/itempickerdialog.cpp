/*
 * Lets the user choose one row of a single-selection list and reports its index. setUp refills the
 * list, clamps the preselected row and enables OK only while a row is current. The constructor
 * keeps OK tied to the current row as it changes. execute places and runs the dialog and maps
 * cancel to -1, and pick runs execute on a dialog that lives only for the call.
 */
#include "itempickerdialog.h"

#include "foundation/translate.h"
#include "helpkeys.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qv {

ItemPickerDialog::ItemPickerDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ItemPickerDialog"));
    qv::HelpKeys::install(this, QStringLiteral("qv-dialogs.html#lists"));
    m_description = new QLabel(this);
    m_description->setObjectName(QStringLiteral("lbDescription"));
    m_description->setWordWrap(true);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lbItems"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_description->setBuddy(m_list);

    auto *buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(_("OK"), QDialogButtonBox::AcceptRole);
    m_ok->setObjectName(QStringLiteral("btnOk"));
    m_ok->setDefault(true);
    auto *cancel = buttons->addButton(_("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_description);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Activating an item, by double click or Enter, accepts at once without going through the OK
    // button.
    connect(m_list, &QListWidget::itemActivated, this, &QDialog::accept);
    // The row becomes -1 when the list is cleared, which disables OK until a row is current again.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) { m_ok->setEnabled(row >= 0); });
}

void ItemPickerDialog::setUp(const QString &title, const QString &description, const QStringList &items,
                             int selected)
{
    setWindowTitle(title);
    m_description->setText(description);
    m_description->setVisible(!description.isEmpty());
    m_list->clear();
    m_list->addItems(items);
    // Example: 5 items with selected 9 give row 4, and selected -3 gives row 0. An empty list is
    // handled first because clamp would get an upper bound of -1 below its lower bound of 0.
    const int row = items.isEmpty() ? -1 : std::clamp(selected, 0, int(items.size()) - 1);
    m_list->setCurrentRow(row);
    // Set directly because currentRowChanged does not fire when the row stays the same, such as -1
    // on an empty list.
    m_ok->setEnabled(row >= 0);
    m_list->setFocus();
}

int ItemPickerDialog::currentIndex() const
{
    return m_list->currentRow();
}

int ItemPickerDialog::execute(const QPoint &pos, const QString &title, const QString &description,
                              const QStringList &items, int selected)
{
    setUp(title, description, items, selected);
    DialogPlacement::place(this, pos);
    if (exec() != QDialog::Accepted)
        return -1;
    // Returns the row that was current when the dialog closed; OK cannot be pressed without one.
    return currentIndex();
}

int ItemPickerDialog::pick(QWidget *parent, const QPoint &pos, const QString &title,
                           const QString &description, const QStringList &items, int selected)
{
    ItemPickerDialog dialog(parent);
    return dialog.execute(pos, title, description, items, selected);
}

} // namespace qv
