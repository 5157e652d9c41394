#pragma once

#include <QDialog>

struct TMonFilter;
class QLabel;
class QListWidget;

// Read-only display of an entry's selection of subfolders and files.
class TShowFilterDialog : public QDialog {
    Q_OBJECT
public:
    explicit TShowFilterDialog(QWidget *parent = nullptr);
    void Execute(const TMonFilter &filter);
    // Fills the lists and labels without showing the window.
    void Fill(const TMonFilter &filter);

private:
    QLabel *m_subDirLabel;
    QLabel *m_subFilterLabel;
    QLabel *m_extLabel;
    QLabel *m_regular;
    QListWidget *m_subDirs;
    QListWidget *m_subFilter;
    QListWidget *m_exts;
    QListWidget *m_fileFilter;
};
