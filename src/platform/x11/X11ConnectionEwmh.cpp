// The window manager's view of the desktop through EWMH: client lists, window types and
// states, frame extents, work areas and struts, and moving windows.

#include "X11Connection.h"
#include "X11ConnectionTrap.h"

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <cmath>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Reads what the window manager and the clients publish as window properties and turns it into
// client descriptions, work areas, struts and dock rectangles. Nearly every reading goes through
// longProperty, which gives none for an absent property, a wrong type or an X error. Moving a
// window starts from a fresh client() reading, and waitForClient() polls client() to see the
// effect. Nothing read here is kept between calls, so each answer costs round trips to the server.
std::optional<std::vector<unsigned long>> X11Connection::longProperty(Xid window, const char* name,
                                                                      unsigned long type)
{
    if (!isAlive()) return std::nullopt;
    Trap trap(*this);
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Reads at most 65536 items; a longer list is cut there. A property that exists but holds no
    // items gives an empty vector, not none, which is why callers check the size before they
    // index.
    const int status = XGetWindowProperty(dpy_, window, atom(name), 0, 1 << 16, False, type, &actualType, &format,
                                          &count, &after, &data);
    std::optional<std::vector<unsigned long>> values;
    // Xlib hands out 32-bit items as longs, whatever the width of long.
    if (status == 0 && data && format == 32 && actualType == type) {
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        values.emplace(items, items + count);
    }
    if (data) XFree(data);
    if (trap.sync() != 0) return std::nullopt;
    return values;
}

// Reads the list afresh on each call, so a window manager started or replaced meanwhile is
// noticed. Without the list the answer is false.
bool X11Connection::wmSupports(const char* hint)
{
    const auto supported = longProperty(root_, "_NET_SUPPORTED", XA_ATOM);
    const Atom wanted = atom(hint);
    return supported && std::find(supported->begin(), supported->end(), wanted) != supported->end();
}

std::optional<std::vector<X11Connection::Xid>> X11Connection::clientList()
{
    // Both lists run bottom to top (stacking) or oldest first (mapping order); the newest
    // mapped window is the best guess for the front without stacking information.
    std::optional<std::vector<unsigned long>> list = longProperty(root_, "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
    // The fallback is for an absent stacking list only; one that is present but empty stands as
    // the answer.
    if (!list) list = longProperty(root_, "_NET_CLIENT_LIST", XA_WINDOW);
    if (!list) return std::nullopt;
    std::reverse(list->begin(), list->end());
    return list;
}

std::optional<X11Client> X11Connection::client(Xid window)
{
    if (!isAlive() || window == 0) return std::nullopt;
    Trap trap(*this);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(dpy_, window, &attributes) || trap.sync() != 0) return std::nullopt;
    int x = 0, y = 0;
    Window child = 0;
    // The position in the attributes is relative to the parent, which is often the window
    // manager's frame, so the origin is translated to root coordinates instead.
    if (!XTranslateCoordinates(dpy_, window, root_, 0, 0, &x, &y, &child) || trap.sync() != 0) return std::nullopt;

    X11Client c;
    c.window = window;
    c.viewable = attributes.map_state == IsViewable;
    // The border is part of what the window occupies on screen.
    const int b = attributes.border_width;
    // The translated origin lies inside the border. With x = 100, a border of 2 and a width of
    // 300, the area starts at 98 and is 304 wide.
    c.clientArea = Rect(x - b, y - b, attributes.width + 2 * b, attributes.height + 2 * b);
    c.frame = c.clientArea;
    // The extents come in the order left, right, top, bottom. An area starting at 98 and 304 wide
    // with 5 on the left and right gives a frame starting at 93 and 314 wide. Without the property
    // the frame equals the client area.
    if (const auto e = longProperty(window, "_NET_FRAME_EXTENTS", XA_CARDINAL); e && e->size() >= 4) {
        const double left = double((*e)[0]), right = double((*e)[1]), top = double((*e)[2]), bottom = double((*e)[3]);
        c.frame = Rect(c.clientArea.x() - left, c.clientArea.y() - top, c.clientArea.width() + left + right,
                       c.clientArea.height() + top + bottom);
    }
    if (const auto pid = longProperty(window, "_NET_WM_PID", XA_CARDINAL); pid && !pid->empty())
        c.pid = qint64(quint32((*pid)[0]));
    if (const auto desktop = longProperty(window, "_NET_WM_DESKTOP", XA_CARDINAL); desktop && !desktop->empty())
        c.desktop = quint32((*desktop)[0]);

    c.type = X11Client::Type::Normal;
    const auto types = longProperty(window, "_NET_WM_WINDOW_TYPE", XA_ATOM);
    if (types && !types->empty()) {
        // A window may list several types in order of preference; only the first one decides here,
        // whereas docks() accepts a match anywhere in the list.
        const Atom first = Atom(types->front());
        if (first == atom("_NET_WM_WINDOW_TYPE_NORMAL")) c.type = X11Client::Type::Normal;
        else if (first == atom("_NET_WM_WINDOW_TYPE_DIALOG")) c.type = X11Client::Type::Dialog;
        else if (first == atom("_NET_WM_WINDOW_TYPE_DOCK")) c.type = X11Client::Type::Dock;
        else if (first == atom("_NET_WM_WINDOW_TYPE_DESKTOP")) c.type = X11Client::Type::Desktop;
        else c.type = X11Client::Type::Other;
    } else {
        // Without a type, a transient window counts as a dialog.
        Window owner = 0;
        if (XGetTransientForHint(dpy_, window, &owner) && owner != 0) c.type = X11Client::Type::Dialog;
    }
    if (const auto states = longProperty(window, "_NET_WM_STATE", XA_ATOM)) {
        for (unsigned long s : *states) {
            if (s == atom("_NET_WM_STATE_HIDDEN")) c.hidden = true;
            else if (s == atom("_NET_WM_STATE_FULLSCREEN")) c.fullScreen = true;
            else if (s == atom("_NET_WM_STATE_ABOVE")) c.above = true;
        }
    }
    // Xlib allocates both strings and the caller must free them, including the name that is not
    // used.
    XClassHint hint{nullptr, nullptr};
    if (XGetClassHint(dpy_, window, &hint)) {
        if (hint.res_class) c.className = QString::fromLocal8Bit(hint.res_class);
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
    }
    // A window destroyed during the reading gives none rather than a half-filled description.
    if (trap.sync() != 0) return std::nullopt;
    return c;
}

// True means that the request raised no X error, not that the window has moved: a window manager
// acts on it later and may choose another geometry. Use waitForClient() to see the result.
bool X11Connection::moveResize(Xid window, std::optional<Point> frameTopLeft, std::optional<Size> frameSize)
{
    if (!isAlive()) return false;
    const std::optional<X11Client> now = client(window);
    if (!now) return false;
    // The window manager takes the client's size; the frame adds the extents.
    const double extraWidth = now->frame.width() - now->clientArea.width();
    const double extraHeight = now->frame.height() - now->clientArea.height();
    const long x = frameTopLeft ? std::lround(frameTopLeft->x) : 0;
    const long y = frameTopLeft ? std::lround(frameTopLeft->y) : 0;
    // For a frame 10 wider than its client area, a wanted frame width of 800 asks for 790. The
    // lower bound of 1 is needed because X refuses windows of zero size.
    const long w = frameSize ? std::max(1L, std::lround(frameSize->width - extraWidth)) : 0;
    const long h = frameSize ? std::max(1L, std::lround(frameSize->height - extraHeight)) : 0;

    Trap trap(*this);
    if (wmSupports("_NET_MOVERESIZE_WINDOW")) {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = window;
        ev.xclient.message_type = atom("_NET_MOVERESIZE_WINDOW");
        ev.xclient.format = 32;
        // North-west gravity: the position is that of the frame's outer top-left corner.
        // Bits 8-11 say which of x, y, width, height are given; 2 << 12 marks the request
        // as coming from a tool acting for the user, which window managers honour.
        long flags = NorthWestGravity | (2L << 12);
        // With both position and size given the flags come to 0x2F01. Values whose bits are unset
        // are ignored, so the zeros standing in for them do no harm.
        if (frameTopLeft) flags |= (1L << 8) | (1L << 9);
        if (frameSize) flags |= (1L << 10) | (1L << 11);
        ev.xclient.data.l[0] = flags;
        ev.xclient.data.l[1] = x;
        ev.xclient.data.l[2] = y;
        ev.xclient.data.l[3] = w;
        ev.xclient.data.l[4] = h;
        // The message goes to the root window with the substructure masks, which is where a window
        // manager listens for client requests.
        XSendEvent(dpy_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    } else {
        // A configure request: the window manager (if any) redirects it and places the
        // frame by the window's gravity, north-west unless the window says otherwise.
        XWindowChanges changes{};
        unsigned mask = 0;
        if (frameTopLeft) {
            changes.x = int(x);
            changes.y = int(y);
            mask |= CWX | CWY;
        }
        if (frameSize) {
            changes.width = int(w);
            changes.height = int(h);
            mask |= CWWidth | CWHeight;
        }
        XConfigureWindow(dpy_, window, mask, &changes);
    }
    return trap.sync() == 0;
}

// Blocks the calling thread, with 2 ms between readings. At least one reading is made even for
// zero seconds. After a timeout the last reading is returned although `done` does not hold for it,
// so the caller has to test it again.
std::optional<X11Client> X11Connection::waitForClient(Xid window, const std::function<bool(const X11Client&)>& done,
                                                      double seconds)
{
    QElapsedTimer timer;
    timer.start();
    std::optional<X11Client> c = client(window);
    while (c && !done(*c) && timer.elapsed() < qint64(seconds * 1000)) {
        QThread::usleep(2000);
        c = client(window);
    }
    return c;
}

std::optional<quint32> X11Connection::currentDesktop()
{
    const auto d = longProperty(root_, "_NET_CURRENT_DESKTOP", XA_CARDINAL);
    if (!d || d->empty()) return std::nullopt;
    return quint32((*d)[0]);
}

std::optional<Rect> X11Connection::workArea(quint32 desktop)
{
    const auto a = longProperty(root_, "_NET_WORKAREA", XA_CARDINAL);
    // Each desktop has four values: desktop 1 needs at least 8 and starts at index 4.
    if (!a || a->size() < 4 * (std::size_t(desktop) + 1)) return std::nullopt;
    const std::size_t i = 4 * std::size_t(desktop);
    // The position passes through long so that a negative coordinate keeps its sign.
    return Rect(double(long((*a)[i])), double(long((*a)[i + 1])), double((*a)[i + 2]), double((*a)[i + 3]));
}

// The managed clients and the root's children: docks and panels are often not managed.
std::vector<X11Connection::Xid> X11Connection::topLevelWindows()
{
    std::vector<Xid> windows = clientList().value_or(std::vector<Xid>{});
    {
        Trap trap(*this);
        Window rootReturn = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(dpy_, root_, &rootReturn, &parent, &children, &count) && children) {
            windows.insert(windows.end(), children, children + count);
            XFree(children);
        }
    }
    // A client without a frame window is also a child of the root and would appear twice. Sorting
    // by id brings duplicates together for unique(), but the stacking order is lost.
    std::sort(windows.begin(), windows.end());
    windows.erase(std::unique(windows.begin(), windows.end()), windows.end());
    return windows;
}

std::vector<X11Strut> X11Connection::struts()
{
    std::vector<X11Strut> out;
    if (!isAlive()) return out;
    for (Xid w : topLevelWindows()) {
        auto partial = longProperty(w, "_NET_WM_STRUT_PARTIAL", XA_CARDINAL);
        X11Strut s;
        // The partial strut wins when it is complete; a shorter one falls through to the plain
        // strut.
        if (partial && partial->size() >= 12) {
            const auto& p = *partial;
            s = {quint32(p[0]), quint32(p[1]), quint32(p[2]), quint32(p[3]), quint32(p[4]), quint32(p[5]),
                 quint32(p[6]), quint32(p[7]), quint32(p[8]), quint32(p[9]), quint32(p[10]), quint32(p[11])};
        } else if (auto full = longProperty(w, "_NET_WM_STRUT", XA_CARDINAL); full && full->size() >= 4) {
            const auto& p = *full;
            const quint32 all = 0xFFFFFFFFu;
            // A plain strut has no start and end values, so each edge gets the range from 0 to the
            // maximum, its full length.
            s = {quint32(p[0]), quint32(p[1]), quint32(p[2]), quint32(p[3]), 0, all, 0, all, 0, all, 0, all};
        } else {
            continue;
        }
        if (s.left == 0 && s.right == 0 && s.top == 0 && s.bottom == 0) continue;
        // Only windows on screen hold space.
        Trap trap(*this);
        XWindowAttributes attributes;
        if (XGetWindowAttributes(dpy_, w, &attributes) && trap.sync() == 0 && attributes.map_state == IsViewable)
            out.push_back(s);
    }
    return out;
}

std::vector<Rect> X11Connection::docks()
{
    std::vector<Rect> out;
    if (!isAlive()) return out;
    const unsigned long dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
    for (Xid w : topLevelWindows()) {
        const auto types = longProperty(w, "_NET_WM_WINDOW_TYPE", XA_ATOM);
        if (!types || std::find(types->begin(), types->end(), dock) == types->end()) continue;
        Trap trap(*this);
        XWindowAttributes attributes;
        int x = 0, y = 0;
        Window child = 0;
        // The sync comes last, so an error in either request leaves the window out.
        if (XGetWindowAttributes(dpy_, w, &attributes) && attributes.map_state == IsViewable &&
            XTranslateCoordinates(dpy_, w, root_, 0, 0, &x, &y, &child) && trap.sync() == 0)
            out.push_back(Rect(x, y, attributes.width, attributes.height));
    }
    return out;
}

// Zero stands both for an absent property and for a window manager that reports no active window.
X11Connection::Xid X11Connection::activeWindow()
{
    const auto a = longProperty(root_, "_NET_ACTIVE_WINDOW", XA_WINDOW);
    return a && !a->empty() ? Xid((*a)[0]) : 0;
}
