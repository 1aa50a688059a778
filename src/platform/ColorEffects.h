#pragma once

// Colour correction that acts on pixels rather than on gamma tables: a click-through overlay
// window over one screen, a colour matrix the window server applies to everything behind
// that overlay (the composite filter), and a screen capture whose frames the overlay shows.
// A backend that lacks a facility says so through the results below; a platform without
// this service at all counts as having none of them.

#include "DisplayTypes.h"
#include "Geometry.h"

#include <QColor>

// An overlay window; 0 names none.
using OverlayID = quint64;
// A running screen capture; 0 names none.
using CaptureID = quint64;

// What a capture start asks for: the display, its size in pixels, and the overlay that
// must be left out of the captured picture.
struct CaptureRequest {
    DisplayID display = 0;
    OverlayID overlay = 0;
    int width = 0;
    int height = 0;
};

// The outcome of a capture start: the running capture, or none and the platform's error
// code.
struct CaptureStart {
    CaptureID stream = 0;
    int error = 0;
};

class ColorEffects {
public:
    // The error code of a capture start on a platform that cannot capture at all.
    static constexpr int unavailable = -1;

    virtual ~ColorEffects() = default;

    // A borderless, click-through overlay on `frame` (window-system screen coordinates, as
    // `Screen::frame`), above normal windows (level 25), on every workspace, with a clear
    // background and no content, shown without activating the program. 0 when the platform
    // cannot show one.
    virtual OverlayID showOverlay(const Rect& frame) = 0;
    // Where the overlay lies now; a null rectangle for an unknown overlay.
    virtual Rect overlayFrame(OverlayID overlay) const = 0;
    // Moves or resizes the overlay; `redisplay` draws it again at once.
    virtual void setOverlayFrame(OverlayID overlay, const Rect& frame, bool redisplay) = 0;
    // 0 makes the overlay fully transparent, 1 fully shows it.
    virtual void setOverlayAlpha(OverlayID overlay, double alpha) = 0;
    // The colour filling the overlay where it has no content (transparent for none).
    virtual void setOverlayBackground(OverlayID overlay, const QColor& colour) = 0;
    // Drops the picture the overlay shows.
    virtual void clearOverlayContents(OverlayID overlay) = 0;
    // Takes the overlay down, together with a composite filter installed on it.
    virtual void closeOverlay(OverlayID overlay) = 0;

    // Installs the 4 x 5 colour matrix (20 floats, row by row) as the composite filter of
    // the overlay, replacing an earlier one; a null matrix removes the filter. 1 when done,
    // 0 when not (no such overlay, or the platform has no composite filter); removing
    // gives 1 even when no filter was installed.
    virtual int composite(OverlayID overlay, const float* matrix) = 0;

    // Starts capturing a display; the frames will go to the capture's owner.
    virtual CaptureStart startCapture(const CaptureRequest& request) = 0;
    // Stops a capture without waiting and without reporting.
    virtual void stopCapture(CaptureID stream) = 0;
};
