/*
 * Builds a search window whose only output is the findNext signal, carrying the typed text and the
 * option flags. Close goes through QDialog::close, which hides the dialog here, so the same
 * instance keeps its text and options for the next search. flags() reads the check states at the
 * moment Find next is clicked, so each signal carries the current options. setText fills the field
 * and selects it so typing replaces it.
 */
#include "finddialog.h"

#include "foundation/translate.h"
#include "helpkeys.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

FindDialog::FindDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FindDialog"));
    qv::HelpKeys::install(this, QStringLiteral("qv-viewer.html#search"));
    setWindowTitle(_("Search"));
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("edFind"));
    m_case = new QCheckBox(_("Match case"), this);
    m_case->setObjectName(QStringLiteral("cbCase"));
    m_whole = new QCheckBox(_("Whole words only"), this);
    m_whole->setObjectName(QStringLiteral("cbWholeWord"));
    auto *direction = new QGroupBox(_("Direction"), this);
    m_up = new QRadioButton(_("Up"), direction);
    m_up->setObjectName(QStringLiteral("rbUp"));
    auto *down = new QRadioButton(_("Down"), direction);
    down->setObjectName(QStringLiteral("rbDown"));
    // Down starts checked; flags() only tests m_up, so Down is just the absence of FindBackward
    // and needs no member.
    down->setChecked(true);
    auto *dirLayout = new QHBoxLayout(direction);
    dirLayout->addWidget(m_up);
    dirLayout->addWidget(down);

    auto *next = new QPushButton(_("Find next"), this);
    next->setObjectName(QStringLiteral("btnFindNext"));
    // As the default button it is triggered by Enter in the find field, so typing and pressing
    // Enter searches.
    next->setDefault(true);
    auto *close = new QPushButton(_("Close"), this);
    close->setObjectName(QStringLiteral("btnClose"));

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(_("Find:"), this));
    row->addWidget(m_text, 1);
    auto *options = new QVBoxLayout;
    options->addWidget(m_case);
    options->addWidget(m_whole);
    auto *middle = new QHBoxLayout;
    middle->addLayout(options);
    middle->addWidget(direction);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(next);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(middle);
    layout->addLayout(buttons);

    connect(next, &QPushButton::clicked, this, [this] {
        // An empty field emits nothing, so receivers never get an empty search text.
        if (!m_text->text().isEmpty())
            Q_EMIT findNext(m_text->text(), flags());
    });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
}

QString FindDialog::text() const
{
    return m_text->text();
}

void FindDialog::setText(const QString &text)
{
    m_text->setText(text);
    // Selecting the preset text lets the user overtype it at once.
    m_text->selectAll();
}

QTextDocument::FindFlags FindDialog::flags() const
{
    // Example: Match case and Up checked give FindCaseSensitively | FindBackward; nothing checked
    // gives an empty set, a case-insensitive forward search.
    QTextDocument::FindFlags f;
    if (m_case->isChecked())
        f |= QTextDocument::FindCaseSensitively;
    if (m_whole->isChecked())
        f |= QTextDocument::FindWholeWords;
    if (m_up->isChecked())
        f |= QTextDocument::FindBackward;
    return f;
}

} // namespace qv
