#pragma once

#include "dialogplacement.h"

#include <QDialog>
#include <QPoint>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class HistoryComboBox;
class HistoryList;

// Asks for one line of text. With a history the field is a combo box offering the
// recent texts, and OK puts the accepted text on top of that history (the caller keeps
// and saves it). Controls: lbPrompt, edInput (or cbInput with a history), btnOk, btnCancel.
class InputDialog : public QDialog {
    Q_OBJECT
public:
    struct Options {
        QString title;
        QString prompt;
        bool allowEmpty = true;         // false: OK stays disabled while the text is blank
        HistoryList *history = nullptr; // optional, updated on OK
        QPoint pos = DialogPlacement::none();
    };

    explicit InputDialog(QWidget *parent = nullptr);

    void setUp(const Options &options, const QString &text);
    QString text() const;
    void accept() override;

    // True on OK, with `text` set; unchanged on cancel.
    bool execute(const Options &options, QString &text);
    static bool getText(QWidget *parent, const Options &options, QString &text);
    static bool getText(QWidget *parent, const QString &title, const QString &prompt, QString &text);

private:
    void updateOk();

    Options m_options;
    QLabel *m_prompt;
    QLineEdit *m_edit;
    HistoryComboBox *m_combo;
    QPushButton *m_ok;
};

} // namespace qv
