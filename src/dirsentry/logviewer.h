#pragma once

#include <QString>

class QWidget;

// Shows one of the daily logs in the suite's text viewer, with section and error
// navigation and the printer settings of the suite's engine settings.
class LogViewer {
public:
    static void Show(QWidget *parent, const QString &file, const QString &title, const QString &suiteIni);
};
