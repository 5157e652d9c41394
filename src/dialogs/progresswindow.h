#pragma once

#include "dialogplacement.h"

#include <QDialog>
#include <QPoint>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace qv {

// A non-modal window for long work on the main thread: a text, a list of lines, a
// progress bar and a Cancel button. Cancel (or Escape, or closing the window) only sets
// a flag and emits cancelRequested(); the caller polls cancelled(), typically through
// keepResponsive(), which also lets the window repaint and react while the work runs;
// finish() closes the window when the work is over.
// Controls: lbText, edLines, pbProgress, btnCancel.
class ProgressWindow : public QDialog {
    Q_OBJECT
public:
    explicit ProgressWindow(QWidget *parent = nullptr);

    // Shows the window (without waiting for it) at `pos`.
    void start(const QString &title, const QString &text = {}, const QPoint &pos = DialogPlacement::none());

    void setText(const QString &text);
    QString text() const;
    void addLine(const QString &line);
    QStringList lines() const;
    void clearLines();

    // A range of 0..0 makes the bar show that work goes on without a known end.
    void setRange(int minimum, int maximum);
    void setProgress(int value);
    int progress() const;

    void setCancelVisible(bool visible);
    bool cancelled() const { return m_cancelled; }
    void resetCancelled() { m_cancelled = false; }

    // Closes the window once the work has ended (closing it otherwise asks to cancel).
    void finish();

    // Processes pending window events; false once the user has asked to cancel.
    bool keepResponsive();

public Q_SLOTS:
    void cancel();

Q_SIGNALS:
    void cancelRequested();

protected:
    void reject() override;
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *m_text;
    QPlainTextEdit *m_lines;
    QProgressBar *m_bar;
    QPushButton *m_cancel;
    bool m_cancelled = false;
    bool m_finished = true;
};

} // namespace qv
