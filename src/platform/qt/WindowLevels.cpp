#include "WindowLevels.h"

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

bool hasAtom(Display* dpy, ::Window window, Atom property, Atom wanted)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(dpy, window, property, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) ==
            Success &&
        data && format == 32) {
        const auto* atoms = reinterpret_cast<const long*>(data);
        for (unsigned long i = 0; i < count && !found; ++i) found = Atom(atoms[i]) == wanted;
    }
    if (data) XFree(data);
    return found;
}

} // namespace

namespace WindowLevels {

void joinAllDesktops(QWidget* window)
{
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb")) return;
    const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* dpy = x11 ? x11->display() : nullptr;
    if (!dpy) return;
    const auto id = static_cast<::Window>(window->winId());

    // 0xFFFFFFFF is "all desktops"; a window manager reads it when it manages the window.
    const long everyDesktop = 0xFFFFFFFFL;
    XChangeProperty(dpy, id, XInternAtom(dpy, "_NET_WM_DESKTOP", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&everyDesktop), 1);
    // Qt writes the window's own states (above, full screen, ...) into _NET_WM_STATE when it
    // maps the window and keeps the ones it does not know, so sticky is added to them.
    const Atom state = XInternAtom(dpy, "_NET_WM_STATE", False);
    const Atom stickyAtom = XInternAtom(dpy, "_NET_WM_STATE_STICKY", False);
    if (!hasAtom(dpy, id, state, stickyAtom)) {
        const long sticky = long(stickyAtom);
        XChangeProperty(dpy, id, state, XA_ATOM, 32, PropModeAppend, reinterpret_cast<const unsigned char*>(&sticky),
                        1);
    }
    XFlush(dpy);
}

} // namespace WindowLevels
