#pragma once

// Colour correction that acts on pixels rather than on gamma tables: a click-through overlay
// window over one screen that can show a picture (the corrected capture of that screen,
// see Capture.h), a colour matrix the window server applies to everything behind that
// overlay (the composite filter), and a colour matrix a display output applies to all it
// shows (the output matrix).
// A backend that lacks a facility says so through the results below; a platform without
// this service at all counts as having none of them.

#include "DisplayTypes.h"
#include "Geometry.h"

#include <QColor>
#include <QImage>

// An overlay window; 0 names none.
using OverlayID = quint64;
class ColorEffects {
public:
    virtual ~ColorEffects() = default;

    // A borderless, click-through overlay on `frame` (window-system screen coordinates, as
    // `Screen::frame`), above normal windows (level 25), on every workspace, with a clear
    // background and no content, shown without activating the program. 0 when the platform
    // cannot show one.
    virtual OverlayID showOverlay(const Rect& frame) = 0;
    // The overlay's number in the window list (`WindowInfo::number`); 0 when unknown.
    virtual quint64 overlayWindow(OverlayID overlay) const = 0;
    // Where the overlay lies now; a null rectangle for an unknown overlay.
    virtual Rect overlayFrame(OverlayID overlay) const = 0;
    // Moves or resizes the overlay; `redisplay` draws it again at once.
    virtual void setOverlayFrame(OverlayID overlay, const Rect& frame, bool redisplay) = 0;
    // 0 makes the overlay fully transparent, 1 fully shows it.
    virtual void setOverlayAlpha(OverlayID overlay, double alpha) = 0;
    // The overlay's alpha now; 1 for an unknown overlay.
    virtual double overlayAlpha(OverlayID overlay) const = 0;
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

    // Shows `picture` in the overlay, stretched to its frame, at once and without an
    // animation.
    virtual void setOverlayContents(OverlayID overlay, const QImage& picture) = 0;

    // Sets the 3 x 3 colour matrix (9 floats, row by row, acting on linear-light red,
    // green and blue before the gamma tables) of the output that shows `display`; a null
    // matrix puts back the identity. 1 when done, 0 when the display's output has no such
    // matrix or the platform has none at all.
    virtual int outputMatrix(DisplayID display, const float* matrix) = 0;
};
