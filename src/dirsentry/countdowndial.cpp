/*
 * Paints a fixed 40-pixel dial whose pie shows position over maximum; the numeric setters clamp
 * their value and every setter repaints.
 */
#include "countdowndial.h"

#include <QPainter>

CountdownDial::CountdownDial(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pbCountdown"));
    setFixedSize(40, 40);
}

void CountdownDial::SetRange(int maximum)
{
    // A maximum of at least 1 keeps the division in paintEvent from hitting zero.
    m_maximum = qMax(1, maximum);
    update();
}

void CountdownDial::SetPosition(int position)
{
    m_position = qBound(0, position, m_maximum);
    update();
}

void CountdownDial::SetForeground(const QColor &colour)
{
    m_foreground = colour;
    update();
}

void CountdownDial::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1.5));
    p.setBrush(Qt::white);
    p.drawEllipse(r);
    p.setPen(Qt::NoPen);
    p.setBrush(m_foreground);
    // Qt angles count sixteenths of a degree, negative running clockwise from twelve o'clock:
    // position 15 of 60 gives -1440, a quarter.
    const int span = int(-360.0 * 16 * m_position / m_maximum);
    p.drawPie(r.adjusted(3, 3, -3, -3), 90 * 16, span);
}
