#pragma once

#include <QDialog>
#include <QPoint>
#include <QTimer>

class QLabel;

// A small non-blocking window with a title, an icon and a text, used for the
// warning about unavailable backup destinations.
class TfrmShowHint : public QDialog {
    Q_OBJECT
public:
    explicit TfrmShowHint(QWidget *parent = nullptr);

    // HintType 0 information, 1 warning, 2 error, 3 question, 4 no icon; Delay in seconds
    // (0: stays until closed). An empty hint shows nothing.
    void Execute(const QPoint &pos, int hintType, const QString &title, const QString &hint, int delay);
    QString Text() const;

private:
    QLabel *m_icon;
    QLabel *m_text;
    QTimer m_timer;
};
