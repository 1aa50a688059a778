#pragma once

// Qt places windows in root coordinates: origin at the top left of the whole desktop, which
// need not be the main display's corner. The seam's screens are in bottom-left coordinates
// anchored at the main display, and its display points (the cursor) are top-left
// coordinates anchored there. These convert around the primary screen's geometry as Qt
// reports it, which is where the main display lies in root coordinates.

#include "platform/Geometry.h"

#include <QPoint>
#include <QRect>

// The primary screen's geometry; an empty rectangle without screens.
QRect primaryScreenGeometry();
// A Qt window rectangle in the seam's bottom-left screen coordinates.
Rect toScreenFrame(const QRect& r, const QRect& primary);
// A rectangle in bottom-left screen coordinates as a Qt window rectangle, each edge rounded
// to the nearest pixel, halves away from zero.
QRect fromScreenFrame(const Rect& r, const QRect& primary);
// A point in global display points (the cursor's) in Qt's root coordinates.
QPoint fromDisplayPoint(Point p, const QRect& primary);
