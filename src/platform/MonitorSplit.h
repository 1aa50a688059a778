#pragma once

// One output shown as two screens of the window system: two monitors side by side over
// the output, the primary one bound to it and the other covering the rest, and the output
// the primary one for as long as the split lasts. Window managers and toolkits then treat
// the halves as screens of their own and the primary half as the main screen. The monitors
// and the primary output are server state that outlives the program: `remove` takes the
// monitors away and puts the earlier primary output back, and `removeLeftovers` does the
// same for what a run that could not clean up left behind.

#include "DisplayTypes.h"
#include "Geometry.h"

#include <optional>
#include <array>

class MonitorSplit {
public:
    virtual ~MonitorSplit() = default;

    // Makes the two halves over `output`, the left one `leftWidth` points wide; the half
    // `primary` (0 left, 1 right) becomes the primary monitor. Any halves made before are
    // replaced. False, with nothing made, when the window system refuses.
    virtual bool split(DisplayID output, qint64 leftWidth, int primary) = 0;
    // The halves' frames in global display points as the window system lists them now, left
    // first; none when either is gone.
    virtual std::optional<std::array<Rect, 2>> halves() const = 0;
    // Shows or hides the line at the halves' boundary: a dark and a light strip of one
    // pixel each, on either side of it, above all other windows and taking no input; a
    // window raised or mapped over it later has it rise over that window again, and
    // showing it again raises it as well. It goes with the halves.
    virtual void showDivider(bool shown) = 0;
    // Removes the halves this program made and puts the earlier primary output back;
    // nothing happens without them.
    virtual void remove() = 0;
    // Removes every monitor carrying the names this program gives its halves, and puts
    // back a primary output a split recorded; how many monitors it removed.
    virtual int removeLeftovers() = 0;
};
