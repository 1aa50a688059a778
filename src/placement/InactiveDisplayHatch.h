#pragma once

// The hatch over the tile of a display that a running split occupies: 45° lines rising to
// the right, 8 points apart, in grey, clipped to the tile's rounded shape. It is drawn into
// the arrangement canvas and takes no hits.

#include <QPainterPath>
#include <QRectF>

class QPainter;

class InactiveDisplayHatch {
public:
    // The hatch lines for a tile of w × h, in the tile's own coordinates.
    static QPainterPath path(double w, double h);
    // Draws the hatch over `tile`.
    static void draw(QPainter& painter, const QRectF& tile);
};
