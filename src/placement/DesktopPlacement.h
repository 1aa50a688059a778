#pragma once

// A display arrangement captured before a size change, with the main display that anchors
// every re-flow, the display about to change and that display's movable windows. Never
// changed after capture; copied freely.

#include "placement/Arrangement.h"
#include "placement/OriginStep.h"
#include "placement/WindowPlacement.h"
#include "platform/Configuration.h"
#include "platform/DisplayTypes.h"

#include <map>
#include <optional>
#include <utility>
#include <vector>

struct DesktopPlacement {
    Arrangement frames;
    DisplayID primary = 0;
    DisplayID target = 0;
    std::vector<WindowPlacement> windows;

    DesktopPlacement() = default;
    DesktopPlacement(Arrangement frames, DisplayID primary, DisplayID target, std::vector<WindowPlacement> windows)
        : frames(std::move(frames)), primary(primary), target(target), windows(std::move(windows))
    {
    }
    // Captures, in this order, the live arrangement, the main display and the target's
    // movable windows.
    explicit DesktopPlacement(DisplayID target);
    static DesktopPlacement capture(DisplayID target) { return DesktopPlacement(target); }

    // Lays `frames` out again at the new `sizes`, anchored at (0, 0) by `anchor`, so that
    // every display keeps the edge by which it was attached to a neighbour and its offset
    // along that edge. None when the anchor has no size, the displays of the two maps
    // differ, a display cannot be attached, or the result is not a legal arrangement.
    static std::optional<Arrangement> reflow(const Arrangement& frames, DisplayID anchor,
                                             const std::map<DisplayID, Size>& sizes);

    // Writes every display's re-flowed origin into the open transaction, the target's
    // slot for `display`, with the target at `size` and every other display at its
    // captured size. Neither begins, completes nor cancels; false at the first failure.
    bool configure(DisplayConfig config, DisplayID display, Size size) const;
    // The target's mode and every display's origin in one transaction for the session.
    bool setMode(const DisplayMode& mode) const;
    // True when the live arrangement, with `display` in the target's slot, already is
    // the re-flow at the live sizes; otherwise writes that re-flow as a correction (for
    // the session) and returns false.
    bool alignLive(DisplayID display) const;

    // True when the re-flow with the target at `size` exists but holds an origin the
    // system cannot take (NaN, an infinity, beyond 32 bits): writers of that re-flow
    // refuse before they begin a transaction.
    bool unwritable(Size size) const;

    // The self-check of `reflow`; prints its result line when every check holds.
    static void test();

private:
    // The re-flow of the captured arrangement at `sizes`, with its origin steps, the
    // target's slot written for `display`. None when either cannot be made.
    std::optional<std::pair<Arrangement, std::vector<OriginStep>>> plan(const std::map<DisplayID, Size>& sizes,
                                                                        DisplayID display) const;
    std::map<DisplayID, Size> capturedSizes(Size targetSize) const;
};
