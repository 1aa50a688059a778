#pragma once

// A borderless window over the physical display of a split: a surface showing one half's
// capture, or the black cover of a notch strip. It never takes the keyboard focus or
// becomes the active window, and keeps exactly the frame it is given.

#include "platform/Geometry.h"

#include <QWidget>

class ZoneSurface : public QWidget {
    Q_OBJECT
public:
    // Windows shown later lie above those shown earlier: the surfaces are shown after the
    // cover.
    explicit ZoneSurface(bool takesMouse);
    // Places the window at `frame`, given in the screens' bottom-left coordinates.
    void setFrame(const Rect& frame);
    // The frame in the screens' bottom-left coordinates as the window has it now.
    Rect frame() const;
};
