#pragma once

// One virtual-HiDPI link: the physical display shown in HiDPI, the virtual display it
// mirrors, and what is needed to undo the link. Only `linked` changes after creation.

#include "placement/DesktopPlacement.h"
#include "platform/DisplayTypes.h"

#include <QString>
#include <optional>
#include <utility>

struct VirtualPair {
    DisplayID target = 0;        // the physical display
    DisplayID source = 0;        // the virtual display
    DisplayMode original;        // the physical display's mode when the link started
    QString name;                // the physical display's name, for the countdown panel
    bool linked = false;         // the physical display mirrors the virtual one
    DesktopPlacement placement;  // arrangement and windows from before the virtual display

    // The virtual display's point size for a display of `width` × `height` points: kept
    // up to 3840 × 2160, else shrunk proportionally to fit (its pixels, twice as many each
    // way, then stay within 7680 × 4320). Truncated toward zero.
    static std::pair<int, int> resolution(int width, int height);
    // Makes `display` mirror `master` (0 ends its mirroring) in one transaction for the
    // session; with a placement the arrangement is re-flowed with the master in the
    // placement's target slot at the master's own size. Whether the transaction completed.
    static bool mirror(DisplayID display, DisplayID master, const std::optional<DesktopPlacement>& placement);
};
