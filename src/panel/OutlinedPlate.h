#pragma once

// A rounded plate with a one-pixel outline, as the panel's cards and popovers draw it.

#include <QColor>
#include <QRectF>

class QPainter;

// Fills and outlines a rounded rectangle half a pixel inside `bounds`, so the outline lands
// on whole pixels. Turns on antialiasing.
void paintOutlinedPlate(QPainter& p, const QRectF& bounds, qreal radius, const QColor& fill, const QColor& outline);
