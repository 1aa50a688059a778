#pragma once

// Qt places windows in root coordinates: origin at the top left of the whole desktop, which
// need not be the main display's corner. The seam's screens are in bottom-left coordinates
// anchored at the main display, and its display points (the cursor) are top-left
// coordinates anchored there. These convert around the main screen's rectangle in root
// coordinates: the seam's own (`mainScreenGeometry`) for the seam's screens and points,
// Qt's primary screen for rectangles that come from Qt's screens.

#include "platform/Geometry.h"

#include <QPoint>
#include <QRect>

// The primary screen's geometry as Qt reports it; an empty rectangle without screens.
QRect primaryScreenGeometry();
// The seam's main screen in root coordinates. Right after a display change Qt may still
// report the old primary geometry; the seam already knows the new one. Qt's primary screen
// when the seam lists no screen.
QRect mainScreenGeometry();
// A Qt window rectangle in the seam's bottom-left screen coordinates.
Rect toScreenFrame(const QRect& r, const QRect& primary);
// A rectangle in bottom-left screen coordinates as a Qt window rectangle, each edge rounded
// to the nearest pixel, halves away from zero.
QRect fromScreenFrame(const Rect& r, const QRect& primary);
// A point in global display points (the cursor's) in Qt's root coordinates.
QPoint fromDisplayPoint(Point p, const QRect& primary);
