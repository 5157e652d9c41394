#pragma once

#include "dirsentrymonitor.h"

#include <QObject>
#include <QPoint>

class QAction;
class QMenu;
class QSystemTrayIcon;

// The notification-area icon with its tip, balloon and menu. Where the desktop has
// no notification area nothing is shown and the program works on without it.
class DirsentryTray : public QObject {
    Q_OBJECT
public:
    explicit DirsentryTray(QObject *parent = nullptr);
    ~DirsentryTray() override;

    static bool Available();
    bool Visible() const;
    // Adds the icon (again) with the state's image, the tip and an optional balloon.
    void Add(TTaskBarStatus status, const QString &tip, const QString &balloonTitle, const QString &balloonText);
    void Remove();
    void SetStatus(TTaskBarStatus status);
    void SetTip(const QString &tip);
    // Updates the menu's items from the monitoring state.
    void UpdateMenu(bool monitoring, bool filesPending);
    QMenu *Menu() const { return m_menu; }
    static QString CutTip(const QString &tip);

Q_SIGNALS:
    void LeftClicked(const QPoint &pos);
    void QuorvaneRequested();
    void InstantBackupRequested();
    void StartStopRequested();
    void EditRequested();
    void QuitRequested();

private:
    QSystemTrayIcon *m_icon = nullptr;
    QMenu *m_menu;
    QAction *m_startImm;
    QAction *m_startStop;
};
