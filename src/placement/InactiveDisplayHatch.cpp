/*
 * Builds the hatch as one path in tile coordinates and strokes it between a save and a restore of
 * the painter's state.
 */
#include "InactiveDisplayHatch.h"

#include <QColor>
#include <QPainter>
#include <QPen>

QPainterPath InactiveDisplayHatch::path(double w, double h)
{
    QPainterPath lines;
    // Starting at -h covers the left part: with h = 10, lines start at -10, -2, 6 and so on.
    for (double x = -h; x < w; x += 8) {
        lines.moveTo(x, h);
        lines.lineTo(x + h, 0);
    }
    return lines;
}

void InactiveDisplayHatch::draw(QPainter& painter, const QRectF& tile)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(tile, 6, 6);
    painter.setClipPath(clip, Qt::IntersectClip);
    // The clip is set before this shift because `tile` is in the painter's coordinates.
    painter.translate(tile.topLeft());
    painter.setPen(QPen(QColor::fromRgbF(0.557f, 0.557f, 0.576f, 0.65f), 1.1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path(tile.width(), tile.height()));
    painter.restore();
}
