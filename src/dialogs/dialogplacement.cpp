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
            dialog->move(placement(dialog, m_pos, dialog->frameGeometry().size()));
            dialog->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QPoint m_pos;
};

QPoint placement(QWidget *dialog, const QPoint &pos, const QSize &size)
{
    QScreen *screen = DialogPlacement::isUsable(pos) ? QGuiApplication::screenAt(pos) : nullptr;
    if (!screen && dialog->parentWidget())
        screen = dialog->parentWidget()->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);

    QPoint topLeft;
    if (DialogPlacement::isUsable(pos)) {
        topLeft = pos;
    } else {
        const QWidget *parent = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
        const QRect around = parent && parent->isVisible() ? parent->frameGeometry() : area;
        topLeft = around.center() - QPoint(size.width() / 2, size.height() / 2);
    }
    // Keep the whole dialog on the screen, so its buttons can always be reached.
    topLeft.setX(qBound(area.left(), topLeft.x(), qMax(area.left(), area.right() - size.width())));
    topLeft.setY(qBound(area.top(), topLeft.y(), qMax(area.top(), area.bottom() - size.height())));
    return topLeft;
}

} // namespace

void DialogPlacement::place(QWidget *dialog, const QPoint &pos, bool fitContents)
{
    if (fitContents)
        dialog->adjustSize();
    const QSize size = fitContents ? dialog->frameSize().expandedTo(dialog->sizeHint()) : dialog->frameSize();
    dialog->move(placement(dialog, pos, size));
    new ShowWatcher(dialog, pos);
}

} // namespace qv
