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
    // The program's picture for desktop entries: the icon name "dirsentry" when an icon
    // theme folder of the desktop holds it, else the absolute path of a picture file
    // (beside the program, or a copy of the built-in one in the user's data folder).
    static QString DesktopIcon();

private:
    static QPixmap render(const QString &resource, int size);
};
