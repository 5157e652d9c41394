#include "selectlistitemdialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

TSelectListItemDialog::TSelectListItemDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SelectListItemDialog"));
    m_desc = new QLabel;
    m_desc->setWordWrap(true);
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("lbItems"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_desc);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);
    resize(480, 300);
}

int TSelectListItemDialog::Execute(const QPoint &pos, const QString &title, const QString &desc,
                                   const QStringList &list)
{
    setWindowTitle(title);
    m_desc->setText(desc);
    m_list->clear();
    m_list->addItems(list);
    if (!list.isEmpty())
        m_list->setCurrentRow(0);
    if (pos.x() >= 0 || pos.y() >= 0)
        move(pos);
    if (exec() != QDialog::Accepted)
        return -1;
    return m_list->currentRow();
}
