#pragma once

// Every conversion between the window system's pixels and Qt's logical coordinates.
//
// The window system places windows in root pixels: origin at the top left of the whole
// desktop, which need not be the main display's corner. The seam's screens are frames in
// root pixels too, but with the origin at the main display's bottom-left corner and y
// upward; its display points (the cursor) are top-left and anchored at the main display.
// Qt works in logical pixels: each screen keeps its top-left corner at the same numbers
// as in root pixels and divides its size by its device pixel ratio, so at a ratio above 1
// logical and root coordinates differ inside every screen but its corner, and screens of
// different ratios each convert by their own.

#include "platform/Geometry.h"

#include <QPoint>
#include <QRect>

class QScreen;

// The screen that holds a point in root pixels (or in logical pixels), else the nearest;
// none without screens.
QScreen* screenAtRoot(QPointF root);
QScreen* screenAtLogical(QPoint logical);
// The device pixel ratio where a root point lies; 1 without screens.
double ratioAtRoot(QPointF root);

// Root pixels to logical pixels through the screen that holds the point (for a
// rectangle: its top-left corner), and back.
QPoint toLogical(QPointF root);
QRect toLogical(const QRect& root);
QPointF toRoot(QPoint logical);
QRect toRoot(const QRect& logical);

// The seam's coordinates and root pixels.
QPointF rootOfDisplayPoint(Point p);
Rect seamFrameOfRoot(const QRect& root);
QRect rootOfSeamFrame(const Rect& frame);

// The same for the flipped frames the panel's own geometry works in: a rectangle in
// logical pixels as a bottom-left frame anchored at `primary` (Qt's primary screen), and
// back, each edge rounded to the nearest pixel, halves away from zero.
Rect toScreenFrame(const QRect& r, const QRect& primary);
QRect fromScreenFrame(const Rect& r, const QRect& primary);
