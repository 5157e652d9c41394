/*
 * Shows a non-modal hint window that stays on top, with an optional standard icon and a plain-text
 * message. Execute sets the title, icon and text, sizes the window and moves it when given a
 * position. It then restarts a single-shot timer that closes the window after the delay; the Close
 * button also closes it. Text returns the message currently shown.
 */
#include "showhint.h"

#include "dialogs/helpkeys.h"
#include "dirsentryhelp.h"
#include "foundation/translate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TfrmShowHint::TfrmShowHint(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmShowHint"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    m_icon = new QLabel;
    m_icon->setAlignment(Qt::AlignTop);
    m_text = new QLabel;
    m_text->setObjectName(QStringLiteral("laHint"));
    // Plain text keeps a hint containing '<' from being read as markup. With wrapping off, the
    // width comes from the longest line.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(false);
    auto *close = new QPushButton(_("Close"));
    close->setObjectName(QStringLiteral("bbClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    auto *top = new QHBoxLayout;
    top->addWidget(m_icon);
    top->addWidget(m_text, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // Single shot, so the window closes once when the delay ends and the timer does not fire
    // again.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &QDialog::close);
    qv::HelpKeys::install(this, DirsentryHelp::Hint());
}

void TfrmShowHint::Execute(const QPoint &pos, int hintType, const QString &title, const QString &hint, int delay)
{
    if (hint.isEmpty())
        return;
    setWindowTitle(title);
    static const QStyle::StandardPixmap icons[] = {QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxWarning,
                                                   QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxQuestion};
    // Only indices 0 to 3 pick an icon. Any other value, 4 or negative, hides the icon label.
    if (hintType >= 0 && hintType < 4) {
        m_icon->setPixmap(style()->standardIcon(icons[hintType]).pixmap(32, 32));
        m_icon->setVisible(true);
    } else {
        m_icon->setVisible(false);
    }
    // CRLF becomes LF so that Windows-style line breaks leave no stray '\r' in the label.
    m_text->setText(QString(hint).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    adjustSize();
    // The window is moved when either coordinate is non-negative. (-1,-1) keeps its current place.
    if (pos.x() >= 0 || pos.y() >= 0)
        move(pos);
    // Stopping first keeps a timer from an earlier hint from closing this one early. A delay of 5
    // starts 5000 ms; 0 or less leaves the window open until closed.
    m_timer.stop();
    if (delay > 0)
        m_timer.start(delay * 1000);
    show();
    raise();
}

QString TfrmShowHint::Text() const
{
    return m_text->text();
}
