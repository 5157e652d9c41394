#pragma once

#include "dialogs/itempickerdialog.h"

#include <QPoint>

// Lets the user pick one item of a list (the source folder of a backup task): the
// suite's item picker with the first item selected, F1 and F11.
class TSelectListItemDialog : public qv::ItemPickerDialog {
    Q_OBJECT
public:
    explicit TSelectListItemDialog(QWidget *parent = nullptr);
    // Index of the chosen item after OK, -1 otherwise.
    int Execute(const QPoint &pos, const QString &title, const QString &desc, const QStringList &list);
};
