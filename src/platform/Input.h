#pragma once

// Pointer state.

#include "DisplayTypes.h"
#include "Geometry.h"

class Input {
public:
    virtual ~Input() = default;

    // Bit i set while mouse button i is down (0 left, 1 right, 2 other).
    virtual quint32 pressedMouseButtons() const = 0;
    // The cursor position in global display points.
    virtual Point cursorPosition() const = 0;
    virtual DisplayError warpCursor(Point p) = 0;
};
