#pragma once

// The check symbols of the mode lists and the HiDPI controls, drawn with the painter since
// their system symbols have no font glyph here.

#include <QColor>
#include <QRectF>

class QPainter;

// A tick centred in `box`, `size` across, with a round pen of `weight`.
void drawCheckMark(QPainter& painter, const QRectF& box, qreal size, qreal weight, const QColor& colour);

// A ring with a tick inside, `size` across. Filled, the disc takes `colour` and the tick is
// cut out of it in `cut` (the colour behind the symbol).
void drawCheckCircle(QPainter& painter, const QRectF& box, qreal size, bool filled, const QColor& colour,
                     const QColor& cut = Qt::transparent);
