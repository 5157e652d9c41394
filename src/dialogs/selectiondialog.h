#pragma once

#include <QDialog>
#include <QPoint>
#include <QStringList>

class QCheckBox;
class QLabel;

namespace qv {

// Asks the user to choose one of several buttons, with an optional check box below
// the text; a Cancel button is always offered. Buttons are named btnSelect0, btnSelect1,
// ..., btnCancel; the box is cbSelect and the text lbText.
class SelectionDialog : public QDialog {
    Q_OBJECT
public:
    explicit SelectionDialog(QWidget *parent = nullptr);

    // The chosen button's index, or -1 for Cancel or a closed window. `checked` carries
    // the box state in and out (unchanged on cancel); `checkText` empty shows no box.
    int execute(const QPoint &pos, const QString &title, const QString &text, const QStringList &buttons,
                int defaultButton = 0, const QString &checkText = {}, bool *checked = nullptr);

    // One call for the common case.
    static int select(QWidget *parent, const QPoint &pos, const QString &title, const QString &text,
                      const QStringList &buttons, int defaultButton = 0, const QString &checkText = {},
                      bool *checked = nullptr);

private:
    QLabel *m_text;
    QCheckBox *m_check;
    QWidget *m_buttonRow;
    int m_chosen = -1;
};

} // namespace qv
