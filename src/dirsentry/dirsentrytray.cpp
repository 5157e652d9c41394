/*
 * Manages the notification-area icon and its context menu. The constructor builds the menu once
 * and turns its items into signals. Add creates the icon, replacing any earlier one. SetStatus and
 * SetTip change the icon while it is shown and do nothing when there is none. UpdateMenu keeps two
 * items in step with the monitoring state. The menu outlives any icon and is deleted in the
 * destructor.
 */
#include "dirsentrytray.h"

#include "dirsentryicons.h"
#include "foundation/translate.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidgetAction>

// The menu has no parent, so the destructor deletes it.
DirsentryTray::DirsentryTray(QObject *parent) : QObject(parent), m_menu(new QMenu)
{
    m_menu->setObjectName(QStringLiteral("pmTray"));
    // "Quorvane" is drawn by the program: the logo and a bold caption.
    QAction *quorvane = m_menu->addAction(QIcon(DirsentryIcons::Logo(32)), QStringLiteral("Quorvane"));
    quorvane->setObjectName(QStringLiteral("pmiQuorvane"));
    QFont bold = m_menu->font();
    bold.setBold(true);
    quorvane->setFont(bold);
    m_menu->addSeparator();
    m_startImm = m_menu->addAction(_("Start immediate backup"));
    m_startImm->setObjectName(QStringLiteral("pmiStartImm"));
    m_menu->addSeparator();
    m_startStop = m_menu->addAction(_("Start monitoring"));
    m_startStop->setObjectName(QStringLiteral("pmiStartStop"));
    QAction *prog = m_menu->addAction(_("Edit monitoring"));
    prog->setObjectName(QStringLiteral("pmiProg"));
    QAction *quit = m_menu->addAction(_("Quit monitoring"));
    quit->setObjectName(QStringLiteral("pmiQuit"));
    m_menu->addSeparator();
    // Cancel has no handler: choosing it only closes the menu.
    QAction *cancel = m_menu->addAction(_("Cancel"));
    cancel->setObjectName(QStringLiteral("pmiCancel"));
    connect(quorvane, &QAction::triggered, this, &DirsentryTray::QuorvaneRequested);
    connect(m_startImm, &QAction::triggered, this, &DirsentryTray::InstantBackupRequested);
    connect(m_startStop, &QAction::triggered, this, &DirsentryTray::StartStopRequested);
    connect(prog, &QAction::triggered, this, &DirsentryTray::EditRequested);
    connect(quit, &QAction::triggered, this, &DirsentryTray::QuitRequested);
    // Starts in the idle state, with immediate backup disabled and the item reading "Start
    // monitoring".
    UpdateMenu(false, false);
}

DirsentryTray::~DirsentryTray()
{
    // The icon is removed before the menu is deleted, because Remove detaches the menu from it.
    Remove();
    delete m_menu;
}

bool DirsentryTray::Available()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool DirsentryTray::Visible() const
{
    return m_icon && m_icon->isVisible();
}

QString DirsentryTray::CutTip(const QString &tip)
{
    // Keeps at most the first 127 characters.
    return tip.left(127);
}

void DirsentryTray::Add(TTaskBarStatus status, const QString &tip, const QString &balloonTitle,
                        const QString &balloonText)
{
    // Any icon already shown is removed first, so repeated calls never leave two icons.
    Remove();
    if (!Available())
        return;
    m_icon = new QSystemTrayIcon(DirsentryIcons::TrayIcon(status), this);
    m_icon->setToolTip(CutTip(tip));
    m_icon->setContextMenu(m_menu);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only a plain click is reported; context-menu and double-click activations emit nothing.
        if (reason == QSystemTrayIcon::Trigger)
            Q_EMIT LeftClicked(QCursor::pos());
    });
    m_icon->show();
    if (!balloonText.isEmpty())
        m_icon->showMessage(balloonTitle, balloonText, DirsentryIcons::TrayIcon(status), 5000);
}

void DirsentryTray::Remove()
{
    if (!m_icon)
        return;
    m_icon->hide();
    // The shared menu is detached before the icon is deleted, so the menu survives for the next
    // Add.
    m_icon->setContextMenu(nullptr);
    delete m_icon;
    m_icon = nullptr;
}

void DirsentryTray::SetStatus(TTaskBarStatus status)
{
    if (m_icon)
        m_icon->setIcon(DirsentryIcons::TrayIcon(status));
}

void DirsentryTray::SetTip(const QString &tip)
{
    if (m_icon)
        m_icon->setToolTip(CutTip(tip));
}

void DirsentryTray::UpdateMenu(bool monitoring, bool filesPending)
{
    // Immediate backup can be chosen only while files are pending.
    m_startImm->setEnabled(filesPending);
    m_startStop->setText(monitoring ? _("Stop monitoring") : _("Start monitoring"));
}
