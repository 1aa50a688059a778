#pragma once

// Display services: which displays exist, where they are, their state, identity and modes.
// Coordinates are global display points: origin at the main display's top-left corner,
// x to the right, y downward.

#include "DisplayTypes.h"
#include "Geometry.h"

#include <QUuid>
#include <optional>
#include <vector>

class Displays {
public:
    virtual ~Displays() = default;

    // Displays that are connected, in the system's order.
    virtual std::vector<DisplayID> onlineDisplayList() const = 0;
    virtual DisplayID mainDisplayID() const = 0;
    // Bounds in global display points; a null rectangle for an unknown display.
    virtual Rect bounds(DisplayID id) const = 0;
    virtual bool isOnline(DisplayID id) const = 0;
    virtual bool isActive(DisplayID id) const = 0;
    virtual bool isBuiltin(DisplayID id) const = 0;
    virtual bool isInMirrorSet(DisplayID id) const = 0;
    // The display that `id` mirrors, or 0 when it mirrors none.
    virtual DisplayID mirrorsDisplay(DisplayID id) const = 0;
    // The persistent identity of the display, when the system knows one.
    virtual std::optional<QUuid> uuid(DisplayID id) const = 0;

    virtual std::optional<DisplayMode> currentMode(DisplayID id) const = 0;
    // Every mode the display offers; none when the system gives no answer. With
    // `duplicateLowResolution` the low-resolution twins of HiDPI modes are listed too.
    virtual std::optional<std::vector<DisplayMode>> allModes(DisplayID id, bool duplicateLowResolution) const = 0;
    // Sets one display's mode at once, outside any configuration transaction.
    virtual DisplayError setDisplayMode(DisplayID id, const DisplayMode& mode) = 0;
};
