#pragma once

// The space a window asks the window manager to keep free along the root window's edges
// (_NET_WM_STRUT_PARTIAL, or _NET_WM_STRUT as full-length strips), in root-window pixels.

#include <QtGlobal>

struct X11Strut {
    quint32 left = 0, right = 0, top = 0, bottom = 0;
    quint32 leftStartY = 0, leftEndY = 0, rightStartY = 0, rightEndY = 0;
    quint32 topStartX = 0, topEndX = 0, bottomStartX = 0, bottomEndX = 0;
};
