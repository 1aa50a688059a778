#pragma once

// Where a floating part of the panel (a popover, a list) goes: beside its anchor, never past
// the panel's own edges, and inside the screen the anchor is on.

#include <QPoint>
#include <QRect>

class QWidget;

// `wanted` is the floating part's box in global coordinates; the answer is its top-left
// corner moved the least so that the box lies within the anchor's window and inside the
// available area of the anchor's screen.
QPoint keptWithinPanel(const QWidget* anchor, const QRect& wanted);

// The same with the panel's box and the screen's available area given, all in global
// coordinates (origins may be negative). The screen wins over the panel where they
// disagree; a box larger than the room starts at the room's left or top edge.
QPoint keptWithin(const QRect& wanted, const QRect& panel, const QRect& screen);
