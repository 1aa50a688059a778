#pragma once

// One top-level client window as the window manager describes it through EWMH, in plain
// types. Rectangles are in root-window pixels.

#include "platform/Geometry.h"

#include <QString>
#include <QtGlobal>
#include <optional>

struct X11Client {
    enum class Type {
        Normal,  // _NET_WM_WINDOW_TYPE_NORMAL, or no type at all
        Dialog,  // _NET_WM_WINDOW_TYPE_DIALOG, or an untyped transient window
        Dock,
        Desktop,
        Other,
    };

    unsigned long window = 0;
    Rect frame;                  // the client area grown by _NET_FRAME_EXTENTS
    Rect clientArea;             // the window itself
    std::optional<qint64> pid;   // _NET_WM_PID
    Type type = Type::Normal;
    bool hidden = false;         // _NET_WM_STATE_HIDDEN
    bool fullScreen = false;     // _NET_WM_STATE_FULLSCREEN
    bool above = false;          // _NET_WM_STATE_ABOVE
    bool viewable = false;       // mapped with all its ancestors
    std::optional<quint32> desktop; // _NET_WM_DESKTOP; 0xFFFFFFFF is every desktop
    QString className;           // the class part of WM_CLASS
};
