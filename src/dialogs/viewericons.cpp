/*
 * Paints each tool-bar picture on a transparent, antialiased 32×32 pixmap and wraps it in a QIcon,
 * drawing it anew on each call. A switch on the kind picks the shapes. The four section and error
 * navigation kinds share one picture of two bars and an arrow, which differ only by colour (kBlue
 * for sections, kRed for errors) and direction.
 */
#include "viewericons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace qv {
namespace {

const QColor kBlue(0x2a, 0x6f, 0xb8);
const QColor kRed(0xc0, 0x28, 0x2d);
const QColor kGrey(0x50, 0x55, 0x5c);

// A filled triangle 14 px wide (x 9 to 23). Pointing up, its tip is at y 13 and its base at 21;
// pointing down, the tip is at 27 and the base at 19.
void arrow(QPainter &p, const QColor &color, bool up)
{
    QPainterPath path;
    if (up) {
        path.moveTo(16, 13);
        path.lineTo(23, 21);
        path.lineTo(9, 21);
    } else {
        path.moveTo(16, 27);
        path.lineTo(23, 19);
        path.lineTo(9, 19);
    }
    path.closeSubpath();
    p.fillPath(path, color);
}

// Two 22 px rounded bars at the top and bottom. Only the bar on the arrow's side takes the mark
// colour; the other stays grey.
void bars(QPainter &p, const QColor &mark, bool up)
{
    // The marked text line is where the arrow points.
    p.setPen(Qt::NoPen);
    p.setBrush(up ? mark : QColor(0xb0, 0xb4, 0xba));
    p.drawRoundedRect(QRectF(5, 4, 22, 5), 1.5, 1.5);
    p.setBrush(up ? QColor(0xb0, 0xb4, 0xba) : mark);
    p.drawRoundedRect(QRectF(5, 28, 22, 5), 1.5, 1.5);
}

QPixmap draw(ViewerIcons::Kind kind)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Used only by the Close picture.
    QPen pen(kGrey, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (kind) {
    case ViewerIcons::Open: {
        p.setPen(QPen(QColor(0xa0, 0x78, 0x20), 1.5));
        p.setBrush(QColor(0xf2, 0xc2, 0x4e));
        QPainterPath folder;
        folder.moveTo(3, 8);
        folder.lineTo(12, 8);
        folder.lineTo(15, 11);
        folder.lineTo(29, 11);
        folder.lineTo(29, 26);
        folder.lineTo(3, 26);
        folder.closeSubpath();
        p.drawPath(folder);
        break;
    }
    case ViewerIcons::Update: {
        p.setPen(QPen(QColor(0x2e, 0x8b, 0x57), 3, Qt::SolidLine, Qt::RoundCap));
        // Qt angles are in sixteenths of a degree. The arc runs counter-clockwise from 60° for
        // 280°, leaving the gap at the upper right where the arrowhead is filled.
        p.drawArc(QRectF(6, 6, 20, 20), 60 * 16, 280 * 16);
        QPainterPath head;
        head.moveTo(22, 3);
        head.lineTo(27, 10);
        head.lineTo(18, 11);
        head.closeSubpath();
        p.fillPath(head, QColor(0x2e, 0x8b, 0x57));
        break;
    }
    case ViewerIcons::Font: {
        // A family Qt cannot find is replaced by another installed font, so the letter's look
        // depends on the system.
        QFont f(QStringLiteral("DejaVu Serif"));
        f.setPixelSize(24);
        f.setBold(true);
        p.setFont(f);
        p.setPen(kGrey);
        p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("A"));
        break;
    }
    case ViewerIcons::CodePage: {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(14);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QPen(kBlue, 1.5));
        p.setBrush(QColor(0xe8, 0xf0, 0xfa));
        p.drawRoundedRect(QRectF(2, 6, 28, 20), 3, 3);
        p.drawText(QRect(2, 6, 28, 20), Qt::AlignCenter, QStringLiteral("äÖ"));
        break;
    }
    // A white sheet above a grey body and a second sheet below it.
    case ViewerIcons::Print:
        p.setPen(QPen(kGrey, 1.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 3, 14, 10));
        p.setBrush(QColor(0x8a, 0x90, 0x98));
        p.drawRoundedRect(QRectF(3, 12, 26, 11), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 19, 14, 10));
        break;
    case ViewerIcons::Delete:
        p.setPen(QPen(kRed, 3.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(8, 8, 24, 24);
        p.drawLine(24, 8, 8, 24);
        break;
    case ViewerIcons::Search:
        p.setPen(QPen(kGrey, 3));
        p.setBrush(QColor(0xdd, 0xee, 0xff));
        p.drawEllipse(QRectF(4, 4, 16, 16));
        p.setPen(QPen(kGrey, 4.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(19, 19, 27, 27);
        break;
    case ViewerIcons::PrevSection:
    case ViewerIcons::NextSection:
    case ViewerIcons::PrevError:
    case ViewerIcons::NextError: {
        // The Prev kinds point up; the Section kinds use blue.
        const bool up = kind == ViewerIcons::PrevSection || kind == ViewerIcons::PrevError;
        const QColor color = kind == ViewerIcons::PrevSection || kind == ViewerIcons::NextSection ? kBlue : kRed;
        bars(p, color, up);
        arrow(p, color, up);
        break;
    }
    // An outline rectangle with an arrow leading out of it to the right, drawn with the shared
    // round-capped pen.
    case ViewerIcons::Close:
        p.setPen(pen);
        p.drawRect(QRectF(5, 5, 15, 22));
        p.drawLine(QPointF(15, 16), QPointF(28, 16));
        p.drawLine(QPointF(24, 12), QPointF(28, 16));
        p.drawLine(QPointF(24, 20), QPointF(28, 16));
        break;
    }
    return pm;
}

} // namespace

QIcon ViewerIcons::icon(Kind kind)
{
    // Nothing is cached; each call paints a new pixmap.
    return QIcon(draw(kind));
}

} // namespace qv
