/*
 * Builds the suite's item-picker dialog as a read-only list of pending files and fills it; Create
 * must come before Fill, which passes index 0 so the first line starts selected.
 */
#include "changedfileslist.h"

#include "dialogs/helpkeys.h"
#include "dialogs/itempickerdialog.h"
#include "dirsentryhelp.h"
#include "foundation/translate.h"

#include <QPushButton>

qv::ItemPickerDialog *ChangedFilesList::Create(QWidget *parent)
{
    auto *list = new qv::ItemPickerDialog(parent);
    list->setObjectName(QStringLiteral("ChangedFiles"));
    // Looking the buttons up by object name lets a dialog without either button pass through
    // unchanged.
    if (auto *cancel = list->findChild<QPushButton *>(QStringLiteral("btnCancel")))
        cancel->hide();
    if (auto *ok = list->findChild<QPushButton *>(QStringLiteral("btnOk")))
        ok->setText(_("Close"));
    qv::HelpKeys::install(list, DirsentryHelp::PendingFiles());
    list->resize(440, 320);
    return list;
}

void ChangedFilesList::Fill(qv::ItemPickerDialog *list, const QString &title, const QString &description,
                            const QStringList &lines)
{
    list->setUp(title, description, lines, 0);
}

QString ChangedFilesList::Description(const QString &fileCountText)
{
    return fileCountText + QLatin1Char(' ') + _("recognized as changed");
}
