#pragma once

// One captured application window: its accessibility element, its frame at capture and the
// bounds of the display it was captured on, all in global display points. Copies share the
// element; reads through it fail once the window has closed.

#include "platform/Accessibility.h"
#include "platform/DisplayTypes.h"
#include "platform/Geometry.h"

#include <QString>
#include <map>
#include <optional>
#include <vector>

struct WindowPlacement {
    AXElement window;
    Rect rect;
    Rect origin;

    // An attribute of an element; none when the read does not succeed.
    static std::optional<AXValue> read(const AXElement& element, const QString& attribute);
    // The element's frame from "AXPosition" and "AXSize"; none unless both read as a
    // point and a size.
    static std::optional<Rect> frame(const AXElement& element);
    // An ordinary window that may be moved: a standard window, reported not minimised,
    // and not full screen.
    static bool eligible(const AXElement& window);
    // For each owner process, the bounds of its ordinary visible windows whose centre is
    // on the display, front to back.
    static std::map<qint32, std::vector<Rect>> visibleFrames(DisplayID display);
    static bool hasVisibleWindow(DisplayID display);
    // The movable windows of a display; empty without trust or for an offline display.
    static std::vector<WindowPlacement> capture(DisplayID display);
    // Where `rect` goes when its display's bounds change from `from` to `to`: its offset
    // scaled, its size kept but cut to `inside`, pushed wholly into `inside`, then
    // widened to whole points (origin down, far edges up).
    static Rect project(const Rect& rect, const Rect& from, const Rect& to, const Rect& inside);

    // Whether the window's centre is now on the display.
    bool isOn(DisplayID display) const;
    // Moves the window onto the display, inside its visible area; whether its centre is on
    // the display afterwards.
    bool restore(DisplayID display) const;

    // The self-check of `project`; prints its result line when every check holds.
    static void test();
};
