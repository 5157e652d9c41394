#pragma once

#include "dirsentrymonitor.h"

#include <QIcon>
#include <QPixmap>

// The program's pictures, drawn from the SVG resources: tray icons per state
// ("MICOFF", "MICWAIT", "MICRUN"), the list's status images and the suite logo.
class DirsentryIcons {
public:
    enum ListImage { ImgBackup = 0, ImgWatch = 1, ImgInvalid = 4 };

    static QIcon TrayIcon(TTaskBarStatus status);
    static QPixmap ListPixmap(ListImage image, int size);
    static QPixmap Logo(int size);

private:
    static QPixmap render(const QString &resource, int size);
};
