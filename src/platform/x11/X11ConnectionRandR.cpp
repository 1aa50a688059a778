// RandR: reading the layout, applying a new one inside a server grab, and gamma ramps.

#include "X11Connection.h"
#include "X11ConnectionTrap.h"

#include <QLoggingCategory>
#include <algorithm>
#include <cmath>
#include <memory>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

// Reads the RandR state into an X11Layout, moves the server from one such layout to another, and
// reads and writes gamma ramps. applyLayout() ties the layout part together: under a server grab
// it calls readLayout() and gives the result and the target to setLayout(), which works from the
// differences. If that fails, it reads the state again and runs setLayout() towards the old
// layout. Requests without a reply report errors late, so the code syncs the Trap after each
// changing step to know which one failed. The gamma methods stand apart and depend on the caller
// passing ramps of the CRTC's own size.
Q_DECLARE_LOGGING_CATEGORY(lcX11)

namespace {

// Pixel clock divided by the pixels of a whole frame, blanking included: 148500000 / (2200 * 1125)
// gives 60 Hz. 0 means the mode has no usable timings.
double refreshOf(const XRRModeInfo& m)
{
    if (m.hTotal == 0 || m.vTotal == 0) return 0;
    double v = double(m.dotClock) / (double(m.hTotal) * double(m.vTotal));
    // An interlaced mode shows two fields per frame, a double-scanned one each line twice.
    if (m.modeFlags & RR_Interlace) v *= 2;
    if (m.modeFlags & RR_DoubleScan) v /= 2;
    return v;
}

// Reads at most 1024 units of 4 bytes, so a value beyond 4096 bytes is cut there. A missing
// property, or one whose items are not 8 bits wide, gives an empty array.
QByteArray outputBytes(Display* dpy, RROutput output, Atom property)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QByteArray bytes;
    if (XRRGetOutputProperty(dpy, output, property, 0, 1024, False, False, AnyPropertyType, &type, &format,
                             &count, &after, &data) == 0
        && data && format == 8)
        bytes = QByteArray(reinterpret_cast<const char*>(data), int(count));
    if (data) XFree(data);
    return bytes;
}

// The property holds the number of an atom, not text, so the name takes a second request. The
// result stays empty if either step yields nothing.
QString outputAtomName(Display* dpy, RROutput output, Atom property)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QString name;
    if (XRRGetOutputProperty(dpy, output, property, 0, 1, False, False, XA_ATOM, &type, &format, &count, &after,
                             &data) == 0
        && data && format == 32 && count == 1) {
        // Xlib hands over 32-bit items as longs, so they have to be read through a long pointer
        // even where long has 64 bits.
        const Atom value = Atom(reinterpret_cast<const unsigned long*>(data)[0]);
        if (char* text = value ? XGetAtomName(dpy, value) : nullptr) {
            name = QString::fromLatin1(text);
            XFree(text);
        }
    }
    if (data) XFree(data);
    return name;
}

// Keeps the density of the from size: if 1920 pixels are 508 mm, 3840 pixels become 1016 mm. The
// result is at least 1, so a tiny size never rounds to 0 mm.
int scaledMM(int pixels, int fromPixels, int fromMM)
{
    if (fromPixels > 0 && fromMM > 0) return std::max(1, int(std::lround(double(pixels) * fromMM / fromPixels)));
    return std::max(1, int(std::lround(pixels * 25.4 / 96))); // 96 dpi when the server tells nothing
}

}

// Returns a complete snapshot or nothing. An output or CRTC whose query fails is skipped in the
// loops, but the X error behind it makes the final sync reject the whole layout.
std::optional<X11Layout> X11Connection::readLayout()
{
    if (!isAlive()) return std::nullopt;
    Trap trap(*this);
    // The "Current" call returns what the server already knows and does not probe the hardware
    // again, which would be slow.
    XRRScreenResources* res = XRRGetScreenResourcesCurrent(dpy_, root_);
    if (!res) return std::nullopt;

    X11Layout layout;
    Window rootReturn = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(dpy_, root_, &rootReturn, &x, &y, &width, &height, &border, &depth)) {
        XRRFreeScreenResources(res);
        return std::nullopt;
    }
    layout.width = int(width);
    layout.height = int(height);
    // The physical size this connection knows was taken with the pixel size it knew at the
    // same moment, which may be older than the live one just read: scale it to the live
    // size, so a resize keeps the screen's density instead of drifting with each change.
    const int screen = DefaultScreen(dpy_);
    // With 1920 pixels and 508 mm known and 3840 pixels live, this gives 1016 mm. An unknown size
    // passes through unscaled, and scaledMM() later falls back to 96 dpi for it.
    const auto physical = [](int livePixels, int knownPixels, int knownMM) {
        if (knownPixels <= 0 || knownMM <= 0) return knownMM;
        return int(std::lround(double(livePixels) * knownMM / knownPixels));
    };
    layout.widthMM = physical(layout.width, DisplayWidth(dpy_, screen), DisplayWidthMM(dpy_, screen));
    layout.heightMM = physical(layout.height, DisplayHeight(dpy_, screen), DisplayHeightMM(dpy_, screen));
    layout.primary = XRRGetOutputPrimary(dpy_, root_);

    for (int i = 0; i < res->nmode; ++i) {
        const XRRModeInfo& m = res->modes[i];
        layout.modes.push_back({m.id, m.width, m.height, refreshOf(m), QString::fromLatin1(m.name, int(m.nameLength))});
    }
    const Atom edidAtom = atom(RR_PROPERTY_RANDR_EDID);
    const Atom connectorAtom = atom(RR_PROPERTY_CONNECTOR_TYPE);
    for (int i = 0; i < res->noutput; ++i) {
        XRROutputInfo* info = XRRGetOutputInfo(dpy_, res, res->outputs[i]);
        if (!info) continue;
        X11Layout::Output o;
        o.id = res->outputs[i];
        o.name = QString::fromLocal8Bit(info->name, info->nameLen);
        o.connected = info->connection == RR_Connected;
        o.crtc = info->crtc;
        o.crtcs.assign(info->crtcs, info->crtcs + info->ncrtc);
        o.modes.assign(info->modes, info->modes + info->nmode);
        // A disconnected output keeps an empty edid and connectorType.
        if (o.connected) {
            o.edid = outputBytes(dpy_, o.id, edidAtom);
            o.connectorType = outputAtomName(dpy_, o.id, connectorAtom);
        }
        layout.outputs.push_back(std::move(o));
        XRRFreeOutputInfo(info);
    }
    for (int i = 0; i < res->ncrtc; ++i) {
        XRRCrtcInfo* info = XRRGetCrtcInfo(dpy_, res, res->crtcs[i]);
        if (!info) continue;
        X11Layout::Crtc c;
        c.id = res->crtcs[i];
        c.x = info->x;
        c.y = info->y;
        c.width = info->width;
        c.height = info->height;
        c.mode = info->mode;
        c.rotation = info->rotation;
        c.outputs.assign(info->outputs, info->outputs + info->noutput);
        layout.crtcs.push_back(std::move(c));
        XRRFreeCrtcInfo(info);
    }
    XRRFreeScreenResources(res);
    if (trap.sync() != 0) return std::nullopt;
    return layout;
}

namespace {

struct Extent {
    int width = 0;
    int height = 0;
};

// The room CRTCs take on the root window, as the server reports their rectangles
// (rotation and any transform applied).
Extent extentOf(const std::vector<const X11Layout::Crtc*>& crtcs)
{
    Extent e;
    for (const X11Layout::Crtc* c : crtcs) {
        // Measured from the root's origin, not from the leftmost CRTC: one at x 1920 with width
        // 1280 needs 3200 columns.
        e.width = std::max(e.width, c->x + int(c->width));
        e.height = std::max(e.height, c->y + int(c->height));
    }
    return e;
}

// Compares exactly the values that setLayout() sends for a CRTC. Width and height follow from
// these and are left out; outputs in another order count as a change.
bool sameSetting(const X11Layout::Crtc& a, const X11Layout::Crtc& b)
{
    return a.mode == b.mode && a.x == b.x && a.y == b.y && a.rotation == b.rotation && a.outputs == b.outputs;
}

}

// Moves the server from `from` (read inside the grab) to `to`. Returns false at the first
// request the server refuses.
static bool setLayout(Display* dpy, Window root, X11Connection::Trap& trap, const X11Layout& from,
                      const X11Layout& to, int maxWidth, int maxHeight, QString* error)
{
    auto failed = [error](const QString& what) {
        if (error) *error = what;
        return false;
    };
    XRRScreenResources* res = XRRGetScreenResourcesCurrent(dpy, root);
    if (!res) return failed(QStringLiteral("cannot read the screen resources"));

    auto targetOf = [&to](RRCrtc id) -> const X11Layout::Crtc* {
        // A CRTC missing from the target and one present but off both give null, so both get
        // turned off below.
        const X11Layout::Crtc* t = to.crtc(id);
        return t && t->isOn() ? t : nullptr;
    };

    // The screen grows first so that every CRTC staying on and every new setting fit at
    // once; only when that union exceeds the server's limit do CRTCs that no longer fit
    // in the target size go off before the resize.
    std::vector<const X11Layout::Crtc*> staying;
    for (const X11Layout::Crtc& c : from.crtcs)
        if (c.isOn() && targetOf(c.id)) staying.push_back(&c);
    const Extent kept = extentOf(staying);
    // Going from 1920x1080 to 1280x1024 on one CRTC keeps 1920x1080 for now, since the old picture
    // still needs it; the last resize shrinks the screen.
    Extent grown{std::max(to.width, kept.width), std::max(to.height, kept.height)};
    const bool canGrow = grown.width <= maxWidth && grown.height <= maxHeight;
    if (!canGrow) grown = {to.width, to.height};

    std::vector<RRCrtc> disabled;
    for (const X11Layout::Crtc& c : from.crtcs) {
        if (!c.isOn()) continue;
        const X11Layout::Crtc* t = targetOf(c.id);
        // The server refuses a screen size that cuts into an active CRTC, so one reaching past the
        // new edge has to go off first. At x 1920 with width 1920 it ends at 3840 and does not fit
        // a width of 2560.
        const bool fits = c.x + int(c.width) <= grown.width && c.y + int(c.height) <= grown.height;
        if (t && fits) continue;
        // Mode 0 with no outputs is how RandR turns a CRTC off.
        const Status s = XRRSetCrtcConfig(dpy, res, c.id, CurrentTime, 0, 0, 0, RR_Rotate_0, nullptr, 0);
        // A refusal can arrive as a status in the reply or as an X error, so both are checked.
        if (s != RRSetConfigSuccess || trap.sync() != 0) {
            XRRFreeScreenResources(res);
            return failed(QStringLiteral("the server refused to turn CRTC %1 off").arg(c.id));
        }
        // `from` still shows this CRTC as on, so the list is what tells the later loop to set it
        // again even if its setting is unchanged.
        disabled.push_back(c.id);
    }

    Extent current{from.width, from.height};
    auto resize = [&](Extent e) {
        if (e.width == current.width && e.height == current.height) return true;
        // The millimetres are scaled from the starting layout, not from the last step, so growing
        // and then shrinking does not add up rounding errors.
        XRRSetScreenSize(dpy, root, e.width, e.height, scaledMM(e.width, from.width, from.widthMM),
                         scaledMM(e.height, from.height, from.heightMM));
        if (trap.sync() != 0) return false;
        current = e;
        return true;
    };
    if (!resize(grown)) {
        XRRFreeScreenResources(res);
        return failed(QStringLiteral("the server refused the screen size %1x%2").arg(grown.width).arg(grown.height));
    }

    for (const X11Layout::Crtc& t : to.crtcs) {
        const X11Layout::Crtc* now = from.crtc(t.id);
        // A null now always makes wasOff true, which is what allows the next check to dereference
        // it.
        const bool wasOff = !now || !now->isOn() || std::find(disabled.begin(), disabled.end(), t.id) != disabled.end();
        if (!t.isOn()) continue; // going off was handled above
        if (!wasOff && sameSetting(*now, t)) continue;
        std::vector<RROutput> outputs(t.outputs.begin(), t.outputs.end());
        const Status s = XRRSetCrtcConfig(dpy, res, t.id, CurrentTime, t.x, t.y, t.mode, t.rotation, outputs.data(),
                                          int(outputs.size()));
        if (s != RRSetConfigSuccess || trap.sync() != 0) {
            XRRFreeScreenResources(res);
            // The server is left part of the way between the two layouts here; applyLayout() does
            // the restoring.
            return failed(QStringLiteral("the server refused the setting of CRTC %1 (mode %2 at %3,%4)")
                              .arg(t.id)
                              .arg(t.mode)
                              .arg(t.x)
                              .arg(t.y));
        }
    }
    XRRFreeScreenResources(res);

    // Shrinking has to wait until the CRTCs have their new places, because the old ones may still
    // have needed the larger screen.
    if (!resize({to.width, to.height}))
        return failed(QStringLiteral("the server refused the screen size %1x%2").arg(to.width).arg(to.height));
    if (to.primary != from.primary) {
        XRRSetOutputPrimary(dpy, root, to.primary);
        if (trap.sync() != 0) return failed(QStringLiteral("the server refused the primary output"));
    }
    return true;
}

// Returns true only when the whole target is in place. After false the previous layout has been
// put back, unless error says that restoring failed too or nothing was changed to begin with.
bool X11Connection::applyLayout(const X11Layout& target, QString* error)
{
    if (!isAlive()) {
        if (error) *error = QStringLiteral("no connection to the X server");
        return false;
    }
    // Checked before the grab, so a size the server cannot take changes nothing.
    if (target.width < minWidth_ || target.height < minHeight_ || target.width > maxWidth_
        || target.height > maxHeight_) {
        if (error) *error = QStringLiteral("the screen size %1x%2 is outside the server's range").arg(target.width).arg(target.height);
        return false;
    }
    Trap trap(*this);
    // Keeps other clients from changing the layout between reading and setting it. They are held
    // up until XUngrabServer(), so no path between the two may return early.
    XGrabServer(dpy_);
    const std::optional<X11Layout> before = readLayout();
    bool ok = before.has_value();
    if (!ok && error) *error = QStringLiteral("cannot read the current layout");
    if (ok) {
        trap.clear();
        ok = setLayout(dpy_, root_, trap, *before, target, maxWidth_, maxHeight_, error);
        if (!ok) {
            // Put back what was there: from wherever the failed attempt stopped to the
            // layout read at the start.
            trap.clear();
            // The attempt may have stopped after any step, so `before` no longer describes the
            // server. The state just read becomes the start and `before` the goal.
            const std::optional<X11Layout> now = readLayout();
            QString restoreError;
            trap.clear();
            if (!now || !setLayout(dpy_, root_, trap, *now, *before, maxWidth_, maxHeight_, &restoreError)) {
                qCWarning(lcX11) << "restoring the display layout failed:" << restoreError;
                if (error) *error += QStringLiteral("; restoring failed: ") + restoreError;
            }
        }
    }
    XUngrabServer(dpy_);
    trap.clear();
    // The ungrab sits in Xlib's buffer until something sends it; the sync does that, and other
    // clients can go on.
    trap.sync();
    return ok;
}

int X11Connection::gammaSize(Xid crtc)
{
    if (!isAlive() || crtc == 0) return 0;
    Trap trap(*this);
    const int size = XRRGetCrtcGammaSize(dpy_, crtc);
    return trap.sync() == 0 ? size : 0;
}

// The three vectors are resized to the CRTC's ramp size on success and left untouched on failure.
bool X11Connection::readGamma(Xid crtc, std::vector<quint16>& red, std::vector<quint16>& green,
                              std::vector<quint16>& blue)
{
    if (!isAlive() || crtc == 0) return false;
    Trap trap(*this);
    XRRCrtcGamma* g = XRRGetCrtcGamma(dpy_, crtc);
    if (!g) return false;
    const bool ok = trap.sync() == 0 && g->size > 0;
    if (ok) {
        red.assign(g->red, g->red + g->size);
        green.assign(g->green, g->green + g->size);
        blue.assign(g->blue, g->blue + g->size);
    }
    XRRFreeGamma(g);
    return ok;
}

// The ramps must be non-empty and of equal length, and that length has to be the one gammaSize()
// reports, or the server refuses the request.
bool X11Connection::writeGamma(Xid crtc, const std::vector<quint16>& red, const std::vector<quint16>& green,
                               const std::vector<quint16>& blue)
{
    if (!isAlive() || crtc == 0 || red.empty() || red.size() != green.size() || red.size() != blue.size())
        return false;
    Trap trap(*this);
    // The request's room is kept from write to write (a drag writes ramps of one size), so
    // a step costs no allocation; it is plain memory, tied to no connection.
    struct Free {
        void operator()(XRRCrtcGamma* g) const { XRRFreeGamma(g); }
    };
    // Each thread has its own room, so filling it needs no lock.
    thread_local std::unique_ptr<XRRCrtcGamma, Free> kept;
    // Allocated again only when the ramp size changes, as from 256 to 1024 entries. A failed
    // allocation leaves kept empty, and the next call tries again.
    if (!kept || kept->size != int(red.size())) kept.reset(XRRAllocGamma(int(red.size())));
    XRRCrtcGamma* g = kept.get();
    if (!g) return false;
    // The server handles one connection's requests in order, so waiting records are stored before
    // the new ramp takes effect. The sync at the end covers both, so false can also come from a
    // record.
    sendQueuedRecords();
    std::copy(red.begin(), red.end(), g->red);
    std::copy(green.begin(), green.end(), g->green);
    std::copy(blue.begin(), blue.end(), g->blue);
    XRRSetCrtcGamma(dpy_, crtc, g);
    return trap.sync() == 0;
}
