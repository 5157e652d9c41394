#pragma once

#include <QDialog>
#include <QTextDocument>

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace qv {

// The viewer's search window: stays open beside the text and asks for the next match.
// Controls: edFind, cbCase, cbWholeWord, rbUp, rbDown, btnFindNext.
class FindDialog : public QDialog {
    Q_OBJECT
public:
    explicit FindDialog(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    QTextDocument::FindFlags flags() const;

Q_SIGNALS:
    void findNext(const QString &text, QTextDocument::FindFlags flags);

private:
    QLineEdit *m_text;
    QCheckBox *m_case;
    QCheckBox *m_whole;
    QRadioButton *m_up;
};

} // namespace qv
