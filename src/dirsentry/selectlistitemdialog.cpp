/*
 * Sets up the suite's item picker for choosing a backup task's source folder, with its object
 * name, directory-selection help and a 480 by 300 size, and forwards Execute to it.
 */
#include "selectlistitemdialog.h"

#include "dialogs/helpkeys.h"
#include "dirsentryhelp.h"

TSelectListItemDialog::TSelectListItemDialog(QWidget *parent) : qv::ItemPickerDialog(parent)
{
    setObjectName(QStringLiteral("SelectListItemDialog"));
    qv::HelpKeys::install(this, DirsentryHelp::SelectDirectory());
    resize(480, 300);
}

int TSelectListItemDialog::Execute(const QPoint &pos, const QString &title, const QString &desc,
                                   const QStringList &list)
{
    return execute(pos, title, desc, list, 0);
}
