/*
 * Fills a rounded path, then strokes the same path, so the outline covers the fill's edge.
 */
#include "OutlinedPlate.h"

#include <QPainter>
#include <QPainterPath>

void paintOutlinedPlate(QPainter& p, const QRectF& bounds, qreal radius, const QColor& fill, const QColor& outline)
{
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath plate;
    plate.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.fillPath(plate, fill);
    p.setPen(QPen(outline, 1));
    // This also fills with the caller's brush, if one is set.
    p.drawPath(plate);
}
