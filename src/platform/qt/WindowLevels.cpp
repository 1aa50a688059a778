#include "WindowLevels.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <set>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace {

// The 32-bit items of a window property of the given type; empty when unset.
std::vector<unsigned long> items(Display* dpy, ::Window window, Atom property, Atom wanted, long most)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> out;
    if (XGetWindowProperty(dpy, window, property, 0, most, False, wanted, &type, &format, &count, &after, &data) ==
            Success &&
        data && format == 32) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        out.assign(values, values + count);
    }
    if (data) XFree(data);
    return out;
}

bool hasAtom(Display* dpy, ::Window window, Atom property, Atom wanted)
{
    const std::vector<unsigned long> atoms = items(dpy, window, property, XA_ATOM, 64);
    return std::find(atoms.begin(), atoms.end(), wanted) != atoms.end();
}

const long opaque = 0xFFFFFFFFL;

void writeOpaque(Display* dpy, ::Window id, Atom opacity)
{
    XChangeProperty(dpy, id, opacity, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&opaque),
                    1);
}

// Window managers that dim windows without the focus (jwm to three quarters) write the
// opacity of our floating windows whenever the focus moves; under a compositor the
// countdown, which never keeps the focus while the panel has it, then looks disabled. Our
// windows say they are opaque again after each such write.
class OpacityKeeper : public QAbstractNativeEventFilter {
public:
    OpacityKeeper(Display* dpy) : dpy(dpy), opacity(XInternAtom(dpy, "_NET_WM_WINDOW_OPACITY", False)) {}

    void keep(::Window id)
    {
        windows.insert(id);
        writeOpaque(dpy, id, opacity);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t") return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(message);
        if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
        const auto* p = static_cast<const xcb_property_notify_event_t*>(message);
        if (p->atom != opacity || !windows.count(p->window)) return false;
        if (!isOpaque(p->window)) {
            writeOpaque(dpy, p->window, opacity);
            XFlush(dpy);
        }
        return false;
    }

private:
    bool isOpaque(::Window id)
    {
        const std::vector<unsigned long> value = items(dpy, id, opacity, XA_CARDINAL, 1);
        return value.size() == 1 && (value.front() & 0xFFFFFFFFUL) == 0xFFFFFFFFUL;
    }

    Display* dpy;
    Atom opacity;
    std::set<::Window> windows; // ids are not reused while the server runs our windows
};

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
    static OpacityKeeper* keeper = [dpy] {
        auto* k = new OpacityKeeper(dpy); // lives as long as the application's connection
        qApp->installNativeEventFilter(k);
        return k;
    }();
    keeper->keep(id);
    XFlush(dpy);
}

} // namespace WindowLevels
