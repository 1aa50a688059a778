#pragma once

// Where the panel hangs under the status button. Pure geometry in screen coordinates with
// the origin at the bottom left (y upward), so it is tested without a window system.

#include "platform/Geometry.h"

constexpr double panelWidth = 356;

// The height the panel's content wants: the preferences page, the main page with the RGB
// section open, or the main page with it closed.
double wantedPanelHeight(bool showingPreferences, bool expandedRGB);

// The panel frame under `button` inside the screen's `visible` frame: 5 points below the
// button (or the top of the visible frame), never lower than 6 points above its bottom but
// never less than 100 points high, centred under the button and kept 5 points inside both
// sides; x and the bottom edge rounded, halves away from zero.
// A tray at the bottom of the screen (the button below the middle of the visible frame)
// gets the same rules mirrored: the panel stands 5 points above the button.
Rect anchorFrame(const Rect& button, const Rect& visible, double wantedHeight);
