#pragma once

#include "dialogplacement.h"

#include <QDialog>
#include <QPoint>
#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace qv {

// Edits a list of texts: add, change, remove and move entries; "Default" puts back the
// caller's default list. Controls: lbPrompt, lbItems (the list), lbItem/edItem (the
// entry field), btnAdd, btnChange, btnRemove, btnUp, btnDown, btnDefault, btnOk, btnCancel.
class ListEditDialog : public QDialog {
    Q_OBJECT
public:
    struct Options {
        QString title;
        QString prompt;       // above the list, e.g. "Filter expressions:"
        QString itemLabel;    // before the entry field, e.g. "Type"; empty: "Entry:"
        QStringList defaults; // empty: no Default button
        QPoint pos = DialogPlacement::none();
    };

    explicit ListEditDialog(QWidget *parent = nullptr);

    void setUp(const Options &options, const QStringList &items);
    QStringList items() const;

    // True on OK, with `items` replaced by the edited list; unchanged on cancel.
    bool execute(const Options &options, QStringList &items);
    static bool edit(QWidget *parent, const Options &options, QStringList &items);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void currentChanged();
    void updateButtons();
    void add();
    void change();
    void removeCurrent();
    void move(int delta);
    void restoreDefaults();
    void setList(const QStringList &items);

    QStringList m_defaults;
    QLabel *m_prompt;
    QListWidget *m_list;
    QLabel *m_itemLabel;
    QLineEdit *m_item;
    QPushButton *m_add;
    QPushButton *m_change;
    QPushButton *m_remove;
    QPushButton *m_up;
    QPushButton *m_down;
    QPushButton *m_default;
};

} // namespace qv
