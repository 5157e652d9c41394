#pragma once

#include <QString>

class QWidget;

// Shows one of the daily logs with section and error navigation.
class LogViewer {
public:
    static void Show(QWidget *parent, const QString &file, const QString &title);
};
