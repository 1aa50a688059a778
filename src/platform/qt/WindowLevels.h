#pragma once

// What the window system should do with our own top-level windows beyond Qt's window
// flags: keep them on every virtual desktop, so the panel and the countdown above it follow
// the user to whichever desktop is current. On X11 this is the EWMH desktop hint and the
// sticky state; other window systems (and the offscreen one of the tests) need nothing.

class QWidget;

namespace WindowLevels {

// Marks the window for every virtual desktop, and keeps it fully opaque when the window
// manager dims it. Call it while the window is
// shown but not yet mapped (its Show event), so the window manager finds the hints when it
// takes the window.
void joinAllDesktops(QWidget* window);

} // namespace WindowLevels
