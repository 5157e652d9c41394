#pragma once

#include "dialogplacement.h"

#include <QDialog>
#include <QPoint>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

namespace qv {

// Lets the user choose one item of a list (a double click or Enter chooses too).
// Controls: lbDescription, lbItems, btnOk, btnCancel.
class ItemPickerDialog : public QDialog {
    Q_OBJECT
public:
    explicit ItemPickerDialog(QWidget *parent = nullptr);

    void setUp(const QString &title, const QString &description, const QStringList &items, int selected = 0);
    int currentIndex() const;

    // The index of the chosen item after OK; -1 after cancel or for an empty list.
    int execute(const QPoint &pos, const QString &title, const QString &description, const QStringList &items,
                int selected = 0);
    static int pick(QWidget *parent, const QPoint &pos, const QString &title, const QString &description,
                    const QStringList &items, int selected = 0);

private:
    QLabel *m_description;
    QListWidget *m_list;
    QPushButton *m_ok;
};

} // namespace qv
