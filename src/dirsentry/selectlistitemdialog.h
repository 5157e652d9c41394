#pragma once

#include <QDialog>
#include <QPoint>

class QLabel;
class QListWidget;

// Lets the user pick one item of a list (the source folder of a backup task).
class TSelectListItemDialog : public QDialog {
    Q_OBJECT
public:
    explicit TSelectListItemDialog(QWidget *parent = nullptr);
    // Index of the chosen item after OK, -1 otherwise.
    int Execute(const QPoint &pos, const QString &title, const QString &desc, const QStringList &list);

private:
    QLabel *m_desc;
    QListWidget *m_list;
};
