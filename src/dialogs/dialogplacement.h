#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace qv {

// Puts a dialog at a remembered screen position (its top-left corner), kept fully on
// the screen; without a usable position (both coordinates negative) it is centred on
// its parent, or on the screen.
class DialogPlacement {
public:
    static bool isUsable(const QPoint &pos) { return pos.x() >= 0 || pos.y() >= 0; }
    // `fitContents` first shrinks the dialog to its contents (message boxes); windows the
    // user sizes keep their size.
    static void place(QWidget *dialog, const QPoint &pos, bool fitContents = true);
    // The position used when none is remembered.
    static QPoint none() { return QPoint(-1, -1); }

    // Restores a main window's remembered position (the top-left corner of its frame) and
    // client size so that the whole window, title bar included, lies on one screen: a window
    // larger than the work area is made smaller (as far as its minimum size allows) and a
    // position partly or wholly off the screens moves in. Without a usable position only the
    // size is fitted. Checked again when the window is first shown and its frame is known.
    static void restore(QWidget *window, const QPoint &pos, const QSize &clientSize);
    // Moves (and, when it is too large, shrinks) a shown or restored window onto its screen.
    static void keepOnScreen(QWidget *window, bool keepPosition = true);
    // `frame` shrunk to at most the size of `area` and moved into it.
    static QRect fitInto(const QRect &frame, const QRect &area);
};

} // namespace qv
