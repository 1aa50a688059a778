#pragma once

// The target arrangement of one display-configuration transaction: every display's bounds
// (global points, y downward) and the mode it is to have.

#include "placement/Arrangement.h"
#include "platform/DisplayTypes.h"

#include <map>

struct DesktopPlan {
    Arrangement frames;
    std::map<DisplayID, DisplayMode> modes;

    // Checks the plan (a legal arrangement with a display at (0, 0), the live set of
    // displays, none mirrored) and writes it in one transaction for the login session:
    // modes that differ from the current ones, and every origin. False when a check fails
    // (nothing touched) or the transaction does not complete.
    bool apply() const;
};
