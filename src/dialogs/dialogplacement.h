#pragma once

#include <QPoint>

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
};

} // namespace qv
