#pragma once

#include "dialogplacement.h"

#include <QDialog>
#include <QList>
#include <QPoint>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

namespace qv {

// Lets the user choose several items of a list by check marks, with "All" and "None".
// Controls: lbPrompt, lbItems (checkable), btnAll, btnNone, btnOk, btnCancel.
class ListPickerDialog : public QDialog {
    Q_OBJECT
public:
    struct Options {
        QString title;
        QString prompt;
        bool requireOne = false; // OK only while at least one item is checked
        QPoint pos = DialogPlacement::none();
    };

    explicit ListPickerDialog(QWidget *parent = nullptr);

    void setUp(const Options &options, const QStringList &items, const QList<int> &checked);
    QList<int> checkedIndexes() const;

    // True on OK with `checked` holding the indexes of the checked items in list order;
    // unchanged on cancel. Indexes outside the list are ignored.
    bool execute(const Options &options, const QStringList &items, QList<int> &checked);
    static bool pick(QWidget *parent, const Options &options, const QStringList &items, QList<int> &checked);
    // The checked texts instead of indexes.
    static bool pickItems(QWidget *parent, const Options &options, const QStringList &items,
                          QStringList &checkedItems);

private:
    void checkAll(bool checked);
    void updateOk();

    Options m_options;
    QLabel *m_prompt;
    QListWidget *m_list;
    QPushButton *m_ok;
};

} // namespace qv
