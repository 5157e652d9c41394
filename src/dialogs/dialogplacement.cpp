/*
 * Places dialogs and restores main windows so that they lie on one screen's available area.
 * place() computes a top-left corner with placement(), which takes the remembered position or
 * centres the dialog on its visible parent window or on the screen, then clamps it into the work
 * area. It also attaches a ShowWatcher that repeats this at the first Show event, when message
 * boxes have their final size. restore() applies size and position, runs keepOnScreen(), and
 * attaches a FrameWatcher that runs keepOnScreen() again at the first Show, once the frame margins
 * are known. Each watcher is a child of its widget, removes its filter after the first Show and
 * deletes itself.
 */
#include "dialogplacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace qv {

namespace {

QPoint placement(QWidget *dialog, const QPoint &pos, const QSize &size);

// Some dialogs (message boxes) size themselves only when shown: place them again then.
class ShowWatcher : public QObject {
public:
    ShowWatcher(QWidget *dialog, const QPoint &pos)
        : QObject(dialog)
        , m_pos(pos)
    {
        dialog->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *dialog = static_cast<QWidget *>(watched);
            // Uses the frame size as it is now shown, with the same remembered position as place()
            // was given.
            dialog->move(placement(dialog, m_pos, dialog->frameGeometry().size()));
            dialog->removeEventFilter(this);
            deleteLater();
        }
        // Returning false lets the Show event still reach the dialog.
        return false;
    }

private:
    QPoint m_pos;
};

// The screen a window rectangle belongs to: the one it overlaps most, else the nearest.
QScreen *screenFor(const QRect &frame)
{
    QScreen *best = nullptr;
    qint64 bestArea = 0;
    qint64 bestDistance = -1;
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect overlap = screen->geometry().intersected(frame);
        // bestArea starts at 0, so a screen with no overlap is never picked by this loop.
        const qint64 area = overlap.isEmpty() ? 0 : qint64(overlap.width()) * overlap.height();
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    if (best)
        return best;
    // No screen overlaps: picks the screen nearest to the frame centre by squared distance. For
    // example, a centre at (-50, 100) and a screen spanning from (0, 0) give dx 50, dy 0 and
    // distance 2500.
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        const QPoint c = frame.center();
        const qint64 dx = c.x() < g.left() ? g.left() - c.x() : c.x() > g.right() ? c.x() - g.right() : 0;
        const qint64 dy = c.y() < g.top() ? g.top() - c.y() : c.y() > g.bottom() ? c.y() - g.bottom() : 0;
        if (bestDistance < 0 || dx * dx + dy * dy < bestDistance) {
            best = screen;
            bestDistance = dx * dx + dy * dy;
        }
    }
    // Falls back to the primary screen only when the list of screens is empty.
    return best ? best : QGuiApplication::primaryScreen();
}

// Fits a main window again once it is shown: only then is its frame known.
class FrameWatcher : public QObject {
public:
    FrameWatcher(QWidget *window, bool keepPosition)
        : QObject(window)
        , m_keepPosition(keepPosition)
    {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *window = static_cast<QWidget *>(watched);
            window->removeEventFilter(this);
            DialogPlacement::keepOnScreen(window, m_keepPosition);
            deleteLater();
        }
        return false;
    }

private:
    bool m_keepPosition;
};

QPoint placement(QWidget *dialog, const QPoint &pos, const QSize &size)
{
    // screenAt() gives no screen for a point off all screens; the parent's screen and then the
    // primary screen are tried instead.
    QScreen *screen = DialogPlacement::isUsable(pos) ? QGuiApplication::screenAt(pos) : nullptr;
    if (!screen && dialog->parentWidget())
        screen = dialog->parentWidget()->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Fixed rectangle used only when no screen exists at all.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);

    QPoint topLeft;
    if (DialogPlacement::isUsable(pos)) {
        topLeft = pos;
    } else {
        const QWidget *parent = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
        // Centres on the parent's frame only while the parent is visible; otherwise on the work
        // area.
        const QRect around = parent && parent->isVisible() ? parent->frameGeometry() : area;
        topLeft = around.center() - QPoint(size.width() / 2, size.height() / 2);
    }
    // Keep the whole dialog on the screen, so its buttons can always be reached.
    topLeft.setX(qBound(area.left(), topLeft.x(), qMax(area.left(), area.right() - size.width())));
    // qMax keeps the upper bound at least the area's edge, so qBound stays valid for a dialog
    // larger than the area, which then starts at the left or top edge. For example, area right
    // 1919, width 800, x 1500: bound 1119, so x becomes 1119.
    topLeft.setY(qBound(area.top(), topLeft.y(), qMax(area.top(), area.bottom() - size.height())));
    return topLeft;
}

} // namespace

QRect DialogPlacement::fitInto(const QRect &frame, const QRect &area)
{
    // Size is cut to the area first, so the move below always fits. For example, frame (1800, 50,
    // 400×300) in area (0, 0, 1920×1080) moves left to 1520.
    QRect r(frame.topLeft(), frame.size().boundedTo(area.size()));
    r.moveLeft(qBound(area.left(), r.left(), area.left() + area.width() - r.width()));
    r.moveTop(qBound(area.top(), r.top(), area.top() + area.height() - r.height()));
    return r;
}

void DialogPlacement::keepOnScreen(QWidget *window, bool keepPosition)
{
    QScreen *screen = screenFor(window->frameGeometry());
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Title bar and borders: resize() takes a client size, so they are subtracted from the fitted
    // frame size.
    const QSize frameExtra = window->frameGeometry().size() - window->geometry().size();
    const QRect fitted = fitInto(window->frameGeometry(), area);
    // Resizes only when fitting shrank the frame.
    if (fitted.size() != window->frameGeometry().size())
        window->resize(fitted.size() - frameExtra);
    if (!keepPosition)
        return;
    // The minimum size may keep the window larger than the work area: then its top-left
    // corner, with the title bar, stays on the screen.
    window->move(fitInto(QRect(fitted.topLeft(), window->frameGeometry().size()), area).topLeft());
}

void DialogPlacement::restore(QWidget *window, const QPoint &pos, const QSize &clientSize)
{
    // Size is set before moving, so keepOnScreen() checks the final size.
    window->resize(clientSize);
    const bool positioned = isUsable(pos);
    if (positioned)
        window->move(pos);
    // Before showing, the frame may not include the title bar yet; FrameWatcher repeats this after
    // the first Show.
    keepOnScreen(window, positioned);
    new FrameWatcher(window, positioned);
}

void DialogPlacement::place(QWidget *dialog, const QPoint &pos, bool fitContents)
{
    if (fitContents)
        dialog->adjustSize();
    // Before showing, frameSize() may be smaller than the contents need, so it is widened to the
    // size hint.
    const QSize size = fitContents ? dialog->frameSize().expandedTo(dialog->sizeHint()) : dialog->frameSize();
    dialog->move(placement(dialog, pos, size));
    // The original position is passed on, so that after showing, the same choice between
    // remembered and centred placement is made again.
    new ShowWatcher(dialog, pos);
}

} // namespace qv
