/*
 * Asks a question with one button per given caption plus Cancel and returns the index of the
 * button pressed. The constructor builds the fixed parts: the question icon, the text, the check
 * box and an empty button row. execute fills these for one question, rebuilds the buttons and runs
 * the dialog modally. It writes the check box state back only when a button was chosen. select
 * runs execute on a dialog created on the stack.
 */
#include "selectiondialog.h"

#include "dialogplacement.h"
#include "foundation/translate.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace qv {

SelectionDialog::SelectionDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SelectionDialog"));
    auto *icon = new QLabel(this);
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this).pixmap(size, size));
    icon->setAlignment(Qt::AlignTop);

    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("lbText"));
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setMinimumWidth(320);

    m_check = new QCheckBox(this);
    m_check->setObjectName(QStringLiteral("cbSelect"));

    auto *top = new QHBoxLayout;
    top->addWidget(icon);
    auto *right = new QVBoxLayout;
    right->addWidget(m_text);
    right->addSpacing(6);
    right->addWidget(m_check);
    right->addStretch();
    top->addLayout(right, 1);

    m_buttonRow = new QWidget(this);
    // The row owns this layout; execute retrieves it through layout() to refill it.
    new QHBoxLayout(m_buttonRow);
    m_buttonRow->layout()->setContentsMargins(0, 0, 0, 0);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_buttonRow);
}

int SelectionDialog::execute(const QPoint &pos, const QString &title, const QString &text,
                             const QStringList &buttons, int defaultButton, const QString &checkText, bool *checked)
{
    setWindowTitle(title);
    // CRLF breaks are reduced to LF before display.
    m_text->setText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    m_check->setVisible(!checkText.isEmpty());
    m_check->setText(checkText);
    // A null `checked` starts the box unchecked.
    m_check->setChecked(checked && *checked);

    // Buttons are rebuilt for every showing, so one dialog serves different questions.
    qDeleteAll(m_buttonRow->findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly));
    // Deleting the buttons leaves their layout items and the old stretch behind. takeAt removes
    // those items and they are deleted here.
    auto *row = static_cast<QHBoxLayout *>(m_buttonRow->layout());
    while (row->count() > 0)
        delete row->takeAt(0);
    row->addStretch();
    // Stays -1 unless a button's click sets it.
    m_chosen = -1;
    for (int i = 0; i < buttons.size(); ++i) {
        auto *b = new QPushButton(buttons.at(i), m_buttonRow);
        b->setObjectName(QStringLiteral("btnSelect%1").arg(i));
        b->setAutoDefault(true);
        // An out-of-range defaultButton, such as -1, leaves no default button.
        b->setDefault(i == defaultButton);
        connect(b, &QPushButton::clicked, this, [this, i] {
            m_chosen = i;
            accept();
        });
        row->addWidget(b);
    }
    auto *cancel = new QPushButton(_("Cancel"), m_buttonRow);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setAutoDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(cancel);
    // The range check keeps findChild from being dereferenced when no such button exists.
    if (defaultButton >= 0 && defaultButton < buttons.size())
        m_buttonRow->findChild<QPushButton *>(QStringLiteral("btnSelect%1").arg(defaultButton))->setFocus();

    DialogPlacement::place(this, pos);
    // Cancel, Escape or the close box give -1, and *checked is left unchanged.
    if (exec() != QDialog::Accepted)
        return -1;
    // The flag is written back only when the check box was shown.
    if (checked && !checkText.isEmpty())
        *checked = m_check->isChecked();
    return m_chosen;
}

int SelectionDialog::select(QWidget *parent, const QPoint &pos, const QString &title, const QString &text,
                            const QStringList &buttons, int defaultButton, const QString &checkText, bool *checked)
{
    SelectionDialog dialog(parent);
    return dialog.execute(pos, title, text, buttons, defaultButton, checkText, checked);
}

} // namespace qv
