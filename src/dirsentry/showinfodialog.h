#pragma once

#include <QDialog>
#include <QPoint>

#include <functional>

class QLabel;
class QPushButton;

// The small status window opened from the notification area: the watched folders,
// the countdown and file count, and buttons for the pending files, an immediate
// backup and the main window.
class TShowInfoDialog : public QDialog {
    Q_OBJECT
public:
    enum Result { Cancel = 0, Yes = 1, Continue = 2 };
    using FileListCallback = std::function<QStringList()>;

    explicit TShowInfoDialog(QWidget *parent = nullptr);

    // Shows the window modally; `anchor` is its bottom-right (or top-left) corner.
    int Execute(const QString &title, const QString &infoText, const QString &buttonText, const QPoint &anchor,
                bool bottomRight, bool showDesktopButton, bool showStatus, FileListCallback getFileList);
    // Prepares the window without showing it (used for screenshots).
    void Prepare(const QString &title, const QString &infoText, const QString &buttonText, bool showDesktopButton,
                 bool showStatus, FileListCallback getFileList);
    void ShowStatus(const QString &timeStatus, const QString &fileStatus);
    // Places the window with its corner at `anchor`, kept on the screen; centred without one.
    void Place(const QPoint &anchor, bool bottomRight);

private:
    void showFiles();

    QLabel *m_info;
    QLabel *m_time;
    QLabel *m_files;
    QPushButton *m_open;
    QPushButton *m_showFiles;
    QPushButton *m_backup;
    FileListCallback m_getFiles;
};
