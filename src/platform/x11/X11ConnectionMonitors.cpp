// RandR 1.5 monitors: listing, adding and deleting the client-made monitors of a split; the
// divider strips between them; the primary output, and root-window records of what a split
// changed.

#include "X11Connection.h"
#include "X11ConnectionTrap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <cmath>

// Manages RandR monitors, plain strip windows, the primary output and lists of cardinals on the
// root window. Monitors are addressed by name: setMonitor() and deleteMonitor() intern the same
// string to the same atom, and monitors() turns atoms back into names through the cache
// atomNames_. createStrip() hands out a window id that the caller keeps and passes to raise(),
// stackedOnTop() and destroyWindow(). The requests run under a Trap and are followed by a sync, so
// a server error shows up as the method's own failure value where it has one.
std::optional<std::vector<X11Connection::MonitorInfo>> X11Connection::monitors()
{
    if (!isAlive()) return std::nullopt;
    Trap trap(*this);
    int count = 0;
    XRRMonitorInfo* list = XRRGetMonitors(dpy_, root_, False, &count);
    if (!list || trap.sync() != 0) {
        if (list) XRRFreeMonitors(list);
        return std::nullopt;
    }
    std::vector<MonitorInfo> out;
    for (int i = 0; i < count; ++i) {
        MonitorInfo m;
        // Atom names never change, so each costs one round trip for the connection's life.
        const auto known = atomNames_.find(list[i].name);
        if (known != atomNames_.end()) {
            m.name = known->second;
        } else if (char* name = XGetAtomName(dpy_, list[i].name)) {
            m.name = QString::fromUtf8(name);
            XFree(name);
            atomNames_[list[i].name] = m.name;
        }
        m.primary = list[i].primary;
        m.x = list[i].x;
        m.y = list[i].y;
        m.width = list[i].width;
        m.height = list[i].height;
        for (int k = 0; k < list[i].noutput; ++k) m.outputs.push_back(list[i].outputs[k]);
        out.push_back(std::move(m));
    }
    XRRFreeMonitors(list);
    // Catches errors from the name lookups in the loop, so a list with a name missing because of
    // an X error is not returned.
    if (trap.sync() != 0) return std::nullopt;
    return out;
}

bool X11Connection::setMonitor(const QString& name, bool primary, int x, int y, int width, int height, int widthMM,
                               int heightMM, Xid output)
{
    if (!isAlive()) return false;
    Trap trap(*this);
    // The output count fixes the room behind m->outputs, so outputs[0] may be written only when an
    // output was given.
    XRRMonitorInfo* m = XRRAllocateMonitor(dpy_, output ? 1 : 0);
    if (!m) return false;
    m->name = XInternAtom(dpy_, name.toUtf8().constData(), False);
    m->primary = primary ? True : False;
    m->automatic = False;
    m->x = x;
    m->y = y;
    m->width = width;
    m->height = height;
    m->mwidth = widthMM;
    m->mheight = heightMM;
    if (output) m->outputs[0] = output;
    XRRSetMonitor(dpy_, root_, m);
    XRRFreeMonitors(m);
    return trap.sync() == 0;
}

bool X11Connection::deleteMonitor(const QString& name)
{
    if (!isAlive()) return false;
    Trap trap(*this);
    XRRDeleteMonitor(dpy_, root_, XInternAtom(dpy_, name.toUtf8().constData(), False));
    return trap.sync() == 0;
}

X11Connection::Xid X11Connection::createStrip(int x, int y, int width, int height, double grey)
{
    if (!isAlive() || width <= 0 || height <= 0) return 0;
    Trap trap(*this);
    const int screen = DefaultScreen(dpy_);
    XColor colour{};
    // X colour channels have 16 bits: grey 0.5 becomes 32768, and values outside 0 to 1 are
    // clamped first so that the cast cannot wrap.
    colour.red = colour.green = colour.blue = quint16(std::lround(std::clamp(grey, 0.0, 1.0) * 65535));
    colour.flags = DoRed | DoGreen | DoBlue;
    if (!XAllocColor(dpy_, DefaultColormap(dpy_, screen), &colour)) colour.pixel = BlackPixel(dpy_, screen);
    XSetWindowAttributes a{};
    // Keeps the window manager from framing, moving or restacking the strip.
    a.override_redirect = True;
    a.background_pixel = colour.pixel;
    a.border_pixel = 0;
    const Window w = XCreateWindow(dpy_, root_, x, y, unsigned(width), unsigned(height), 0, CopyFromParent,
                                   InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel | CWBorderPixel, &a);
    // An empty input region: the pointer passes through to the windows below.
    XShapeCombineRectangles(dpy_, w, ShapeInput, 0, 0, nullptr, 0, ShapeSet, YXBanded);
    XMapRaised(dpy_, w);
    if (trap.sync() != 0) {
        // Xlib picks the window id itself, so w is set even when the server refused to create the
        // window. Destroying it may then raise another error, and the XSync collects that while
        // the trap is still in place.
        if (w) XDestroyWindow(dpy_, w);
        XSync(dpy_, False);
        return 0;
    }
    return w;
}

void X11Connection::raise(Xid window)
{
    if (!isAlive() || !window) return;
    Trap trap(*this);
    XRaiseWindow(dpy_, window);
    trap.sync();
}

bool X11Connection::stackedOnTop(Xid below, Xid top)
{
    if (!isAlive()) return false;
    Trap trap(*this);
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    bool onTop = false;
    if (XQueryTree(dpy_, root_, &rootReturn, &parent, &children, &count) && children) {
        // Both windows must be the very top two children of the root, with nothing between or
        // above them. For 5 children that means top at index 4 and below at index 3.
        onTop = count >= 2 && children[count - 1] == top && children[count - 2] == below; // bottom to top
        XFree(children);
    }
    // The sync stands first so that it runs whatever onTop says.
    return trap.sync() == 0 && onTop;
}

void X11Connection::destroyWindow(Xid window)
{
    if (!isAlive() || !window) return;
    Trap trap(*this);
    XDestroyWindow(dpy_, window);
    trap.sync();
}

X11Connection::Xid X11Connection::primaryOutput()
{
    if (!isAlive()) return 0;
    Trap trap(*this);
    // 0 can mean that no output is primary or that the request failed; the caller cannot tell them
    // apart.
    const Xid primary = XRRGetOutputPrimary(dpy_, root_);
    return trap.sync() == 0 ? primary : 0;
}

bool X11Connection::setPrimaryOutput(Xid output)
{
    if (!isAlive()) return false;
    Trap trap(*this);
    XRRSetOutputPrimary(dpy_, root_, output);
    return trap.sync() == 0;
}

std::optional<std::vector<unsigned long>> X11Connection::rootCardinals(const char* name)
{
    return longProperty(root_, name, XA_CARDINAL);
}

// An empty list stores a property with no items; deleteRootProperty() is what removes it.
bool X11Connection::setRootCardinals(const char* name, const std::vector<unsigned long>& items)
{
    if (!isAlive()) return false;
    Trap trap(*this);
    // Xlib takes 32-bit items as longs, whatever the width of long.
    XChangeProperty(dpy_, root_, atom(name), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(items.data()), int(items.size()));
    return trap.sync() == 0;
}

void X11Connection::deleteRootProperty(const char* name)
{
    if (!isAlive()) return;
    Trap trap(*this);
    XDeleteProperty(dpy_, root_, atom(name));
    trap.sync();
}
