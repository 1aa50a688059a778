#pragma once

// One output shown as two screens of the window system: two monitors side by side over
// the output, the left one bound to it and the right one covering the rest, one of them
// primary. Window managers and toolkits then treat the halves as screens of their own.
// The monitors are server state that outlives the program: `remove` takes them away, and
// `removeLeftovers` takes away what a run that could not clean up left behind.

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
    // Removes the halves this program made; nothing happens without them.
    virtual void remove() = 0;
    // Removes every monitor carrying the names this program gives its halves; how many.
    virtual int removeLeftovers() = 0;
};
