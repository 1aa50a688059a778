#pragma once

// A display-configuration transaction of the X11 backend: the steps staged so far, and the
// planning that turns them into the layout to apply. Planning needs no server, so it is
// tested on its own.
//
// Origins are global display points (the main display's top-left is (0, 0)). Planning
// starts from the current layout and runs the steps in order:
// - a mode sets the display's CRTC mode (turning a connected output without one on, to the
//   right of everything unless an origin is staged for it); displays lying wholly right of
//   or below a display whose size changes, and without an origin of their own, move by the
//   change so that they stay adjacent;
// - a mirror puts the display at its master's place with a mode of the master's size;
//   ending a mirror moves it to the right of everything unless an origin is staged;
// - the display at (0, 0) becomes the primary output (else the main display stays main),
//   and every origin moves by the same amount so the arrangement's top-left corner is the
//   root window's (X has no negative positions);
// - the screen size becomes the union of the CRTCs.

#include "X11Layout.h"
#include "platform/DisplayTypes.h"

#include <optional>
#include <vector>

struct X11Transaction {
    struct Step {
        enum class Kind { Mode, Mirror, Origin } kind = Kind::Origin;
        X11Layout::Xid output = 0;
        X11Layout::Xid mode = 0;   // for Mode: a mode of the output
        X11Layout::Xid master = 0; // for Mirror: 0 ends mirroring
        qint32 x = 0;              // for Origin
        qint32 y = 0;
    };
    std::vector<Step> steps;

    // The layout that carries out the steps on `current`, within the screen-size limits;
    // none with `error` set when they cannot be carried out.
    std::optional<X11Layout> plan(const X11Layout& current, int minWidth, int minHeight, int maxWidth, int maxHeight,
                                  DisplayError* error) const;
};
