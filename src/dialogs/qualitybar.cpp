#include "qualitybar.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace qv {

QualityBar::QualityBar(QWidget *parent) : QProgressBar(parent)
{
    setRange(0, 100);
    setFormat(QStringLiteral("%p%"));
}

QSize QualityBar::sizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    return {fm.horizontalAdvance(QStringLiteral("100%")) * 4, fm.height() + 6};
}

void QualityBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    const QRect inner = rect().adjusted(1, 1, -1, -1);

    // The colours stay where they are while the value moves, so the end of the covered part
    // shows how far along the scale from "weak" to "strong" the password is.
    QLinearGradient gradient(inner.topLeft(), inner.topRight());
    gradient.setColorAt(0.0, QColor(220, 0, 0));
    gradient.setColorAt(0.5, QColor(255, 220, 0));
    gradient.setColorAt(1.0, QColor(0, 180, 0));
    p.fillRect(inner, gradient);

    const int span = std::max(1, maximum() - minimum());
    const int filled = int(qint64(inner.width()) * std::clamp(value() - minimum(), 0, span) / span);
    const QRect rest(inner.left() + filled, inner.top(), inner.width() - filled, inner.height());
    if (rest.width() > 0)
        p.fillRect(rest, palette().color(QPalette::Window));

    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(frame);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(inner, Qt::AlignCenter, QStringLiteral("%1%").arg(std::max(value(), minimum())));
}

} // namespace qv
