#pragma once

// Screens of the window system. Frames are in screen coordinates with the origin at the
// bottom-left corner of the main screen and y upward; code that works in global display
// points converts where it uses them.

#include "Geometry.h"

#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

struct Screen {
    // The display ID the window system attaches to the screen ("NSScreenNumber"): an
    // invalid variant when the screen carries none, and possibly not a number.
    QVariant screenNumber;
    QString localizedName;
    Rect frame;
    Rect visibleFrame;
    double backingScaleFactor = 1;
    double safeAreaTop = 0; // the height a camera housing takes from the top edge
};

class Screens {
public:
    virtual ~Screens() = default;

    // All screens, the main one first.
    virtual std::vector<Screen> screens() const = 0;
    // The screen that holds the key window, else the first; none without screens.
    virtual std::optional<Screen> mainScreen() const = 0;
    // Where the main screen's top-left corner lies in the window system's own coordinates,
    // the ones windows are placed in (X root coordinates). It moves when a display left of
    // or above the main one changes, before the toolkit hears of it.
    virtual Point windowSystemOrigin() const { return {}; }
};
