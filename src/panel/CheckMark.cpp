/*
 * Strokes a tick of three points around the centre of a box, either bare or inside a circle. Both
 * drawing functions take their path from `tick`, and both save and restore the painter, so the
 * caller's pen, brush and composition mode survive.
 */
#include "CheckMark.h"

#include <QPainter>
#include <QPainterPath>

namespace {

QPainterPath tick(const QPointF& c, qreal size)
{
    // The points are fractions of half the size: at size 10 the tick runs from 4 left of the
    // centre to 4 right of it.
    const qreal h = size / 2;
    QPainterPath path(QPointF(c.x() - h * 0.8, c.y() + h * 0.02));
    path.lineTo(c.x() - h * 0.25, c.y() + h * 0.55);
    path.lineTo(c.x() + h * 0.8, c.y() - h * 0.55);
    return path;
}

} // namespace

void drawCheckMark(QPainter& painter, const QRectF& box, qreal size, qreal weight, const QColor& colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, weight, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick(box.center(), size));
    painter.restore();
}

void drawCheckCircle(QPainter& painter, const QRectF& box, qreal size, bool filled, const QColor& colour,
                     const QColor& cut)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF c = box.center();
    // Size 18 gives a line of 2; below 10.8 the floor of 1.2 takes over.
    const qreal weight = qMax<qreal>(1.2, size / 9);
    const QRectF disc(c.x() - size / 2, c.y() - size / 2, size, size);
    if (filled) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(disc);
        painter.setPen(QPen(cut, weight * 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Painting a transparent colour normally changes nothing, so the tick erases the disc's
        // pixels instead.
        if (cut.alpha() == 0) painter.setCompositionMode(QPainter::CompositionMode_Clear);
    } else {
        painter.setPen(QPen(colour, weight));
        painter.setBrush(Qt::NoBrush);
        // A stroke straddles its path, so the inset keeps the ring's outer edge at `size`.
        painter.drawEllipse(disc.adjusted(weight / 2, weight / 2, -weight / 2, -weight / 2));
        painter.setPen(QPen(colour, weight, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick(c, size * 0.5));
    painter.restore();
}
