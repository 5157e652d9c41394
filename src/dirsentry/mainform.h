#pragma once

#include "dirsentrymonitor.h"
#include "dirsentrystartup.h"

#include <QPointer>
#include <QWidget>

class CountdownDial;
class DirsentryTray;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class TfrmShowHint;
class TShowInfoDialog;

namespace qv {
class ItemPickerDialog;
}

// The main window: the monitor list and its operations, the interval, the state
// displays and the log view. It only calls the monitor's logic.
class TMainForm : public QWidget {
    Q_OBJECT
public:
    TMainForm(DirsentryMonitor *monitor, const DirsentryStartup &startup, QWidget *parent = nullptr);
    ~TMainForm() override;

    // Starts monitoring with /force and goes to the notification area with /hide;
    // otherwise shows the window.
    void CheckForce();
    DirsentryTray *Tray() const { return m_tray; }
    bool GoStandby() const { return m_goStandby; }
    // Builds the status window as the tray's left click shows it (without showing it).
    TShowInfoDialog *CreateStatusWindow();
    QString StatusInfoText() const;
    void RefreshList();
    void ShowEntry(int row);
    int IntervalSeconds() const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildUi();
    void applyInterval(int seconds);
    void clearEntryDisplay();
    // Remove, edit and filter buttons follow the selected entry and the monitoring state.
    void updateEntryButtons();
    // Where "Add directory" starts looking for a task.
    QString taskFolder() const;
    void updateMonitoringControls();
    void onTick();
    void onStatusChanged(TTaskBarStatus status);
    void addLogLine(const QString &text);
    QString tipText() const;
    QPoint messagePos() const;
    void showStatusWindow(const QPoint &clickPos);
    void bringToFront();

    void btnAddClick();
    void btnRemoveClick();
    void bbEditClick();
    void bbFilterClick();
    void lbDirsClickCheck(QListWidgetItem *item);
    void edBakCountChange(int value);
    void pmiStartupClick(bool checked);
    void pmiDefaultSizeClick();
    void pmiHelpClick();
    void pmiInfoClick();
    void cbPeriodicClick();
    void cbIntUnitCloseUp(int index);
    void bbStartClick();
    void bbStopClick();
    void bbQuitClick();
    void cbSysTrayClick();
    void bbCopyClick();
    void bbShowLogClick();
    void sbViewFilesClick();
    void fillChangedFiles(const QStringList &lines);
    void pmiQuorvaneClick();
    void pmiStartStopClick();
    void pmiQuitClick();
    void editTask(int row);
    // False, after saying so, when the engine program was not found.
    bool checkEngine();

    DirsentryMonitor *m_monitor;
    DirsentryStartup m_startup;
    DirsentryTray *m_tray;
    TfrmShowHint *m_hint = nullptr;
    QPointer<TShowInfoDialog> m_statusWindow;
    qv::ItemPickerDialog *m_changedFiles = nullptr;
    QStringList m_changedFilesShown;
    bool m_goStandby = false;
    bool m_updating = false;
    bool m_editing = false; // the engine edits a task
    int m_dHeight = 0;
    int m_dWidth = 0;

    QListWidget *lbDirs;
    QPushButton *btnAdd;
    QPushButton *btnRemove;
    QPushButton *bbEdit;
    QPushButton *bbFilter;
    QLabel *laTask;
    QLabel *laDest;
    QLabel *laMethod;
    QLabel *laCompress;
    QSpinBox *edBakCount;
    QCheckBox *cbPeriodic;
    QSpinBox *edInterval;
    QComboBox *cbIntUnit;
    CountdownDial *pbCountdown;
    QLabel *laCountdown;
    QLabel *laFiles;
    QLabel *laNotScheduled;
    QToolButton *sbViewFiles;
    QCheckBox *cbSysTray;
    QCheckBox *cbWriteLog;
    QPlainTextEdit *mmLog;
    QPushButton *bbStart;
    QPushButton *bbStop;
    QPushButton *bbQuit;
    QToolButton *bbMenu;
    QMenu *pmMenu;
    QAction *pmiStartup;
};
