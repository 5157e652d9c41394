/*
 * Fills a two-column tree with one page of placeholders and returns the one the user picks.
 * groupsOf maps each page to groups that either stand under a caption row or at the top level.
 * setUp rebuilds the tree from those groups, storing each entry's name under kPlaceholderRole;
 * caption rows carry no name. result reads the current entry's name and expands alternating
 * placeholders with the spin box count. updateResult mirrors that into the read-only field
 * whenever the selection or the count changes. Insert and double-click accept only while a named
 * entry is current.
 */
#include "placeholderdialog.h"

#include "foundation/placeholders.h"
#include "foundation/translate.h"
#include "helpkeys.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace qv;

namespace {

// Role that holds the placeholder name. It is empty on caption rows, and that is how the code
// tells them from entries.
constexpr int kPlaceholderRole = Qt::UserRole;

struct Group {
    QString caption; // empty: the entries stand at the top level
    PlaceholderList entries;
};

// mid returns the whole list when `count` is at least its size.
PlaceholderList firstOf(const PlaceholderList &list, int count)
{
    return list.mid(0, count);
}

// Compares names as C strings and drops every entry with that name, keeping the order of the rest.
PlaceholderList without(const PlaceholderList &list, const char *name)
{
    PlaceholderList out;
    for (const Placeholder &p : list)
        if (qstrcmp(p.name, name) != 0)
            out.append(p);
    return out;
}

QList<Group> groupsOf(TPlaceHolderDialog::TPlaceHolderPage page)
{
    // Date-and-time pages get captioned groups. The external-program pages pair a captioned
    // date/time group with an uncaptioned list. The other pages get one uncaptioned group.
    switch (page) {
    case TPlaceHolderDialog::ppDateTime:
        return {{_("Date"), DatePlaceholders()}, {_("Time"), TimePlaceholders()}};
    case TPlaceHolderDialog::ppPath:
        return {{QString(), PathPlaceholders()}};
    case TPlaceHolderDialog::ppMail:
        return {{QString(), MailSubjectPlaceholders()}};
    case TPlaceHolderDialog::ppSystem:
        return {{QString(), SystemPlaceholders()}};
    case TPlaceHolderDialog::ppExternalAfter:
        return {{_("Date and time"), DatePlaceholders() + TimePlaceholders()},
                {QString(), ExternalProgramPlaceholders()}};
    case TPlaceHolderDialog::ppExternalBefore:
        // The backup status exists only after the backup.
        return {{_("Date and time"), DatePlaceholders() + TimePlaceholders()},
                {QString(), without(ExternalProgramPlaceholders(), "%status%")}};
    case TPlaceHolderDialog::ppTime:
        return {{QString(), TimePlaceholders()}};
    case TPlaceHolderDialog::ppBackupLog:
        return {{QString(), LogNamePlaceholders()}};
    case TPlaceHolderDialog::ppOtherLogs:
        // Only the first OtherLogPlaceholderCount log-name entries belong to the other-logs page.
        return {{QString(), firstOf(LogNamePlaceholders(), OtherLogPlaceholderCount)}};
    case TPlaceHolderDialog::ppDevice:
        return {{QString(), DevicePlaceholders()}};
    }
    // Reached only for a value outside the enum; it gives an empty tree.
    return {};
}

} // namespace

TPlaceHolderDialog::TPlaceHolderDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TPlaceHolderDialog"));
    qv::HelpKeys::install(this, QStringLiteral("qv-dialogs.html#placeholders"));
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("lbTitle"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tvPlaceholders"));
    m_tree->setColumnCount(2);
    m_tree->setHeaderLabels({_("Placeholder"), _("Description")});
    m_tree->setRootIsDecorated(false);
    m_tree->setAlternatingRowColors(true);
    m_tree->setUniformRowHeights(true);
    m_tree->header()->setStretchLastSection(true);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);

    m_countLabel = new QLabel(_("Number of alternations:"), this);
    m_countLabel->setObjectName(QStringLiteral("lbCount"));
    m_count = new QSpinBox(this);
    // Alternations run from 2 to 99. Out-of-range typing snaps to the nearest bound when editing
    // ends.
    m_count->setRange(2, 99);
    m_count->setValue(2);
    m_count->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    m_count->setObjectName(QStringLiteral("nfCount"));
    m_countLabel->setBuddy(m_count);
    m_result = new QLineEdit(this);
    m_result->setObjectName(QStringLiteral("edResult"));
    m_result->setReadOnly(true);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setText(_("Insert"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));

    auto *countRow = new QHBoxLayout;
    countRow->addWidget(m_countLabel);
    countRow->addWidget(m_count);
    countRow->addSpacing(16);
    countRow->addWidget(new QLabel(_("Insert:"), this));
    countRow->addWidget(m_result, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_tree, 1);
    layout->addLayout(countRow);
    layout->addWidget(buttons);

    // Insert does nothing while a caption row or no item is current, because result is then empty.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (!result().isEmpty())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &TPlaceHolderDialog::updateResult);
    connect(m_count, &QSpinBox::valueChanged, this, &TPlaceHolderDialog::updateResult);
    // Double-clicking a caption row only toggles it; only named entries accept.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        if (!item->data(0, kPlaceholderRole).toString().isEmpty())
            accept();
    });
    resize(560, 520);
}

void TPlaceHolderDialog::setUp(TPlaceHolderPage page, const QString &actionName)
{
    setWindowTitle(_("Insert placeholder"));
    // actionName appears in the heading only on the mail page.
    m_title->setText(page == ppMail && !actionName.isEmpty() ? _("Placeholder for") + QLatin1Char(' ') + actionName
                                                            : _("Select a placeholder:"));
    // The tree is cleared first, so setUp can refill one dialog for another page.
    m_tree->clear();
    bool alternating = false;
    const QList<Group> groups = groupsOf(page);
    m_tree->setRootIsDecorated(false);
    for (const Group &group : groups) {
        QTreeWidgetItem *parent = nullptr;
        if (!group.caption.isEmpty()) {
            parent = new QTreeWidgetItem(m_tree, {group.caption});
            parent->setFirstColumnSpanned(true);
            QFont f = parent->font(0);
            f.setBold(true);
            parent->setFont(0, f);
            // Caption rows are enabled but not selectable.
            parent->setFlags(Qt::ItemIsEnabled);
            parent->setExpanded(true);
        }
        for (const Placeholder &p : group.entries) {
            auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
            item->setText(0, p.nameText());
            item->setText(1, p.descriptionText());
            item->setData(0, kPlaceholderRole, p.nameText());
            // One alternating entry anywhere on the page is enough to show the count row.
            alternating = alternating || IsAlternatingPlaceholder(p.nameText());
        }
        if (parent)
            parent->setExpanded(true);
    }
    m_tree->expandAll();
    m_countLabel->setVisible(alternating);
    m_count->setVisible(alternating);
    // The count returns to 2 on every setUp, whatever the last showing used.
    m_count->setValue(2);
    // The first real entry is preselected, so Enter inserts something sensible.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        if (!(*it)->data(0, kPlaceholderRole).toString().isEmpty()) {
            m_tree->setCurrentItem(*it);
            break;
        }
    }
    // Called directly because no signal fires when the page is empty or the count was already 2,
    // and the field must still match the state.
    updateResult();
}

QString TPlaceHolderDialog::result() const
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    const QString name = item ? item->data(0, kPlaceholderRole).toString() : QString();
    // Example: an alternating name with the count at 3 gives AlternatingPlaceholder(name, 3). With
    // no current item the name is empty.
    return IsAlternatingPlaceholder(name) ? AlternatingPlaceholder(name, m_count->value()) : name;
}

void TPlaceHolderDialog::updateResult()
{
    m_result->setText(result());
    const QTreeWidgetItem *item = m_tree->currentItem();
    // The count row stays visible for the page but is enabled only while the current entry is
    // alternating.
    m_count->setEnabled(item && IsAlternatingPlaceholder(item->data(0, kPlaceholderRole).toString()));
}

QString TPlaceHolderDialog::Execute(TPlaceHolderPage page, const QString &actionName)
{
    setUp(page, actionName);
    // Cancel returns an empty text, the same as an empty result.
    if (exec() != QDialog::Accepted)
        return {};
    return result();
}
