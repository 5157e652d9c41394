/*
 * Shows a monitoring filter read-only, in two group boxes: one for subfolders and one for files,
 * each holding two captioned lists. The constructor creates the labels and lists once. Fill clears
 * and reloads every list and rewrites every caption from a TMonFilter, so it can be called again
 * with another filter. Execute runs Fill and then shows the dialog modally. Captions change their
 * wording with the include flags rather than hiding any list.
 */
#include "showfilterdialog.h"

#include "dialogs/helpkeys.h"
#include "dirsentryhelp.h"
#include "foundation/translate.h"
#include "tasks/monfilter.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

// Builds a list that only displays items. NoSelection keeps clicks from highlighting rows, and the
// object name lets each list be found by name.
QListWidget *list(const char *name)
{
    auto *w = new QListWidget;
    w->setObjectName(QString::fromLatin1(name));
    w->setSelectionMode(QAbstractItemView::NoSelection);
    return w;
}

} // namespace

TShowFilterDialog::TShowFilterDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ShowFilterDialog"));
    setWindowTitle(_("Selection for subdirectories and files"));
    m_subDirLabel = new QLabel;
    m_subFilterLabel = new QLabel;
    m_extLabel = new QLabel;
    m_regular = new QLabel(_("Use filter as regular expression"));
    m_regular->setObjectName(QStringLiteral("laRegular"));
    m_subDirs = list("lbSubDirs");
    m_subFilter = list("lbSubDirFilter");
    m_exts = list("lbExtensions");
    m_fileFilter = list("lbFileFilter");

    auto *dirs = new QGroupBox(_("Subdirectories"));
    auto *dirGrid = new QGridLayout(dirs);
    dirGrid->addWidget(m_subDirLabel, 0, 0);
    dirGrid->addWidget(m_subFilterLabel, 0, 1);
    dirGrid->addWidget(m_subDirs, 1, 0);
    dirGrid->addWidget(m_subFilter, 1, 1);
    auto *files = new QGroupBox(_("Files"));
    auto *fileGrid = new QGridLayout(files);
    fileGrid->addWidget(m_extLabel, 0, 0);
    auto *fileFilterLabel = new QLabel(_("File filter"));
    fileGrid->addWidget(fileFilterLabel, 0, 1);
    fileGrid->addWidget(m_exts, 1, 0);
    fileGrid->addWidget(m_fileFilter, 1, 1);
    fileGrid->addWidget(m_regular, 2, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    // The only button is Close, and it maps to reject, so exec always ends with Rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(dirs);
    layout->addWidget(files);
    layout->addWidget(buttons);
    resize(560, 420);
    // F11 on a list tells what the list holds.
    m_subDirLabel->setBuddy(m_subDirs);
    m_subFilterLabel->setBuddy(m_subFilter);
    m_extLabel->setBuddy(m_exts);
    fileFilterLabel->setBuddy(m_fileFilter);
    qv::HelpKeys::install(this, DirsentryHelp::Filter());
}

void TShowFilterDialog::Fill(const TMonFilter &filter)
{
    m_subDirs->clear();
    m_subDirs->addItems(filter.SubDirList.Items());
    m_subFilter->clear();
    // Each mask becomes one row when the subfolder filter is on. SkipEmptyParts drops empty
    // pieces, so "a||b" gives two rows. With the mode off the list stays empty.
    if (filter.SubDirFilter.Mode() != fmOff)
        m_subFilter->addItems(filter.SubDirFilter.Filter().split(QLatin1Char('|'), Qt::SkipEmptyParts));
    // The same list is shown either way; only its caption says whether the listed subfolders are
    // included or excluded.
    m_subDirLabel->setText(filter.IncludeSubDirs ? _("included in this list") : _("not included in this list"));
    m_subFilterLabel->setText(filter.IncludeSubDirs ? _("matching these filter conditions")
                                                    : _("not matching these filter conditions"));
    m_exts->clear();
    m_exts->addItems(filter.ExtList.Items());
    m_extLabel->setText(filter.IncludeExts ? _("matching these file types") : _("not matching these file types"));
    m_fileFilter->clear();
    const TTextFilter &f = filter.FileFilter;
    if (f.Mode() == fmOff) {
        m_fileFilter->addItem(_("All files"));
    } else {
        // The first row states the mode. fmInclude gives "only :", and any other mode that is not
        // off gives "all except :". The masks follow in later rows.
        const QString first = f.Mode() == fmInclude ? QString(_("only %1")).arg(QStringLiteral(":"))
                                                    : QString(_("all except %1")).arg(QStringLiteral(":"));
        m_fileFilter->addItem(first);
        // A regular expression goes in one row because '|' belongs to its syntax: "a|b" stays one
        // row. A mask list such as "*.txt|*.doc" gives two rows.
        m_fileFilter->addItems(f.Regular() ? QStringList{f.Filter()} : f.Filter().split(QLatin1Char('|'), Qt::SkipEmptyParts));
    }
    // The regular-expression note follows the Regular flag alone, so it also shows when the mode
    // is off.
    m_regular->setVisible(f.Regular());
}

void TShowFilterDialog::Execute(const TMonFilter &filter)
{
    Fill(filter);
    exec();
}
