#pragma once

// Whether the desktop session is a Wayland one. There the program reaches the displays
// only through XWayland, whose RandR modes, gamma ramps and monitors stay inside XWayland:
// the compositor owns the real displays.

#include <QString>

// What tells that the session is Wayland ("XDG_SESSION_TYPE=wayland" or
// "WAYLAND_DISPLAY=wayland-0"); empty in any other session.
QString waylandSessionSign();
