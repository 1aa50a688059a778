// A split of one output into two RandR monitors: the wide one bound to the output, the
// other covering the rest of it. The server then reports two monitors there (also through
// Xinerama), so window managers and toolkits treat the halves as screens. The output
// becomes the primary output while the split lasts, so the wide half is the only primary
// monitor and applications take it as their main screen; the primary output it replaced
// is recorded on the root window first, so a run killed before it could put it back has
// it put back by the next one.

#include "X11DesktopState.h"

#include <cmath>

namespace {
const QString leftName = QStringLiteral("QUORVEL-LEFT");
const QString rightName = QStringLiteral("QUORVEL-RIGHT");
// Two items: the primary output before the split, and the output the split made primary.
const char* const primaryRecord = "_QUORVEL_SPLIT_PRIMARY";

// Puts back the primary output a split recorded, unless someone chose another one since.
void restorePrimary(X11Connection& x)
{
    const std::optional<std::vector<unsigned long>> record = x.rootCardinals(primaryRecord);
    if (!record) return;
    if (record->size() == 2 && x.primaryOutput() == (*record)[1]) x.setPrimaryOutput((*record)[0]);
    x.deleteRootProperty(primaryRecord);
}
} // namespace

bool X11Desktop::split(DisplayID output, qint64 leftWidth, int primary)
{
    if (!d_->x) return false;
    const X11Layout* l = d_->current();
    if (!l) return false;
    const X11Layout layout = *l;
    const std::optional<Rect> b = State::globalBounds(layout, output);
    if (!b || leftWidth <= 0 || double(leftWidth) >= b->width()) return false;
    const Point origin = State::origin(layout);
    const int x = int(b->minX() + origin.x);
    const int y = int(b->minY() + origin.y);
    const int w = int(b->width());
    const int h = int(b->height());
    const int lw = int(leftWidth);
    // The physical size in proportion, from the screen's pixels per millimetre.
    const double mmPerPixel = layout.width > 0 && layout.widthMM > 0 ? double(layout.widthMM) / layout.width : 0.26;
    const double mmPerLine = layout.height > 0 && layout.heightMM > 0 ? double(layout.heightMM) / layout.height : 0.26;
    const int mmH = int(std::lround(h * mmPerLine));
    remove();
    X11Connection& c = *d_->x;
    const X11Connection::Xid id = X11Connection::Xid(output);
    d_->splitMonitors = true; // from here, even half made: `remove` cleans up
    const X11Connection::Xid before = c.primaryOutput();
    bool made = before == id || (c.setRootCardinals(primaryRecord, {before, id}) && c.setPrimaryOutput(id));
    made = made &&
           c.setMonitor(leftName, primary == 0, x, y, lw, h, int(std::lround(lw * mmPerPixel)), mmH,
                        primary == 0 ? id : 0) &&
           c.setMonitor(rightName, primary == 1, x + lw, y, w - lw, h, int(std::lround((w - lw) * mmPerPixel)), mmH,
                        primary == 1 ? id : 0);
    d_->invalidate(); // the main display, and with it the global origin, may have changed
    d_->boundaryX = x + lw;
    d_->boundaryY = y;
    d_->boundaryHeight = h;
    if (!made) {
        remove();
        return false;
    }
    return true;
}

std::optional<std::array<Rect, 2>> X11Desktop::halves() const
{
    if (!d_->x || !d_->splitMonitors) return std::nullopt;
    const X11Layout* l = d_->current();
    const std::optional<std::vector<X11Connection::MonitorInfo>> list = d_->x->monitors();
    if (!l || !list) return std::nullopt;
    const Point origin = State::origin(*l);
    std::optional<Rect> left, right;
    for (const X11Connection::MonitorInfo& m : *list) {
        const Rect r = Rect(m.x, m.y, m.width, m.height).offsetBy(-origin.x, -origin.y);
        if (m.name == leftName) left = r;
        if (m.name == rightName) right = r;
    }
    if (!left || !right) return std::nullopt;
    return std::array<Rect, 2>{*left, *right};
}

// How often the strips rise by themselves over windows that came up over them between two
// showings (the split's watchdog shows the divider again every 0.8 s).
constexpr int dividerRaises = 20;

void X11Desktop::showDivider(bool shown)
{
    if (!d_->x) return;
    std::array<State::Xid, 2>& strips = d_->dividerStrips;
    if (!shown || !d_->splitMonitors) {
        for (State::Xid& w : strips) {
            d_->x->destroyWindow(w);
            w = 0;
        }
        d_->x->selectRestacking(false);
        return;
    }
    d_->dividerRaisesLeft = dividerRaises;
    if (strips[0] && strips[1]) {
        for (const State::Xid w : strips) d_->x->raise(w);
        return;
    }
    // Told of every window that is mapped or restacked from here, so that the strips rise
    // over one the window manager raises or maps later, not only at the next showing.
    d_->x->selectRestacking(true);
    // The last column of the left half dark, the first of the right half light, as the
    // edges of two neighbouring screens.
    strips[0] = d_->x->createStrip(d_->boundaryX - 1, d_->boundaryY, 1, d_->boundaryHeight, 0.12);
    strips[1] = d_->x->createStrip(d_->boundaryX, d_->boundaryY, 1, d_->boundaryHeight, 0.78);
}

void X11Desktop::State::keepDividerOnTop()
{
    if (!dividerStrips[0] || !dividerStrips[1] || dividerRaisesLeft <= 0) return;
    if (x->stackedOnTop(dividerStrips[0], dividerStrips[1])) return;
    --dividerRaisesLeft;
    for (const Xid w : dividerStrips) x->raise(w);
}

void X11Desktop::remove()
{
    if (!d_->x) return;
    d_->splitMonitors = false;
    showDivider(false);
    d_->x->deleteMonitor(leftName);
    d_->x->deleteMonitor(rightName);
    restorePrimary(*d_->x);
    d_->invalidate();
}

int X11Desktop::removeLeftovers()
{
    if (!d_->x) return 0;
    const std::optional<std::vector<X11Connection::MonitorInfo>> list = d_->x->monitors();
    if (!list) return 0;
    int removed = 0;
    for (const X11Connection::MonitorInfo& m : *list)
        if ((m.name == leftName || m.name == rightName) && d_->x->deleteMonitor(m.name)) ++removed;
    restorePrimary(*d_->x);
    d_->invalidate();
    return removed;
}
