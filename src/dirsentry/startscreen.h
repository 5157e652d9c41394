#pragma once

#include <QWidget>

class QLabel;

// The borderless start picture with the version, shown for a moment when the
// program starts straight into the notification area.
class TStartScreen : public QWidget {
    Q_OBJECT
public:
    explicit TStartScreen(QWidget *parent = nullptr);
    void ShowMsg(const QString &versInfo);

private:
    QLabel *m_version;
};
