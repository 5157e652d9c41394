/*
 * Drives a non-modal progress window through two flags: m_cancelled records a cancel request and
 * m_finished tells whether the work is over. start resets both and shows the window. The Cancel
 * button, Escape (reject) and the close box all lead to cancel, which sets m_cancelled and emits
 * cancelRequested once. The window only closes once finish has set m_finished. keepResponsive
 * pumps events so these requests reach the flags while the work runs.
 */
#include "progresswindow.h"

#include "foundation/translate.h"
#include "helpkeys.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qv {

ProgressWindow::ProgressWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ProgressWindow"));
    qv::HelpKeys::install(this, QStringLiteral("qv-dialogs.html#progress"));
    setModal(false);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("lbText"));
    m_text->setWordWrap(true);
    m_text->setMinimumWidth(360);
    m_lines = new QPlainTextEdit(this);
    m_lines->setObjectName(QStringLiteral("edLines"));
    m_lines->setReadOnly(true);
    m_lines->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The oldest lines are dropped past 5000, so lines() returns at most 5000 entries.
    m_lines->setMaximumBlockCount(5000); // a long run must not eat memory
    m_lines->hide();
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("pbProgress"));
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_cancel = new QPushButton(_("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));

    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(m_lines, 1);
    layout->addWidget(m_bar);
    layout->addLayout(row);

    connect(m_cancel, &QPushButton::clicked, this, &ProgressWindow::cancel);
}

void ProgressWindow::start(const QString &title, const QString &text, const QPoint &pos)
{
    setWindowTitle(title);
    setText(text);
    m_cancelled = false;
    // From here on, closing the window only asks to cancel, until finish is called.
    m_finished = false;
    m_cancel->setEnabled(true);
    DialogPlacement::place(this, pos);
    show();
    raise();
    // Lets the window paint before the caller's work takes over the main thread.
    QCoreApplication::processEvents();
}

void ProgressWindow::setText(const QString &text)
{
    m_text->setText(text);
    m_text->setVisible(!text.isEmpty());
}

QString ProgressWindow::text() const
{
    return m_text->text();
}

void ProgressWindow::addLine(const QString &line)
{
    m_lines->show();
    m_lines->appendPlainText(line);
}

QStringList ProgressWindow::lines() const
{
    const QString all = m_lines->toPlainText();
    // Empty text gives an empty list rather than one empty line.
    return all.isEmpty() ? QStringList() : all.split(QLatin1Char('\n'));
}

void ProgressWindow::clearLines()
{
    m_lines->clear();
    m_lines->hide();
}

void ProgressWindow::setRange(int minimum, int maximum)
{
    m_bar->setRange(minimum, maximum);
}

void ProgressWindow::setProgress(int value)
{
    // Values are kept inside the bar's range: with 0..100, 130 shows 100. With 0..0 every value
    // becomes 0.
    m_bar->setValue(std::clamp(value, m_bar->minimum(), m_bar->maximum()));
}

int ProgressWindow::progress() const
{
    return m_bar->value();
}

void ProgressWindow::setCancelVisible(bool visible)
{
    m_cancel->setVisible(visible);
}

void ProgressWindow::finish()
{
    m_finished = true;
    // m_finished is set before close so that closeEvent lets the window close instead of asking to
    // cancel.
    close();
}

bool ProgressWindow::keepResponsive()
{
    QCoreApplication::processEvents();
    return !m_cancelled;
}

void ProgressWindow::cancel()
{
    // Repeated requests are ignored. While the button is hidden, Escape and the close box do
    // nothing either.
    if (m_cancelled || m_cancel->isHidden())
        return;
    m_cancelled = true;
    m_cancel->setEnabled(false);
    setText(_("Cancelling ..."));
    Q_EMIT cancelRequested();
}

void ProgressWindow::reject()
{
    // Escape asks to cancel; the window stays until the caller has stopped its work.
    if (m_finished)
        QDialog::reject();
    else
        cancel();
}

void ProgressWindow::closeEvent(QCloseEvent *event)
{
    // Closed by the user: only a request to cancel, as long as the work may still run.
    if (!m_finished) {
        cancel();
        event->ignore();
        return;
    }
    // Not QDialog's handling, which would only ask to cancel again.
    event->accept();
}

} // namespace qv
