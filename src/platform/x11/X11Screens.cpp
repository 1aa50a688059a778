// Screens: one per active display (a mirror set shows as one), with the part the window
// manager's panels leave free as the visible frame.

#include "Edid.h"
#include "X11DesktopState.h"

#include <QCoreApplication>
#include <algorithm>

namespace {

// What a strut keeps free along each root edge, as rectangles on the root window.
std::vector<std::pair<int, Rect>> reservedAreas(const std::vector<X11Strut>& struts, double rootW, double rootH)
{
    auto span = [](quint32 start, quint32 end, double limit) {
        const double s = std::min(double(start), limit);
        const double e = std::min(double(end) + 1, limit); // the end is inclusive
        return std::pair{s, std::max(0.0, e - s)};
    };
    std::vector<std::pair<int, Rect>> out; // edge: 0 left, 1 right, 2 top, 3 bottom
    for (const X11Strut& s : struts) {
        if (s.left) {
            const auto [y, h] = span(s.leftStartY, s.leftEndY, rootH);
            out.push_back({0, Rect(0, y, s.left, h)});
        }
        if (s.right) {
            const auto [y, h] = span(s.rightStartY, s.rightEndY, rootH);
            out.push_back({1, Rect(rootW - s.right, y, s.right, h)});
        }
        if (s.top) {
            const auto [x, w] = span(s.topStartX, s.topEndX, rootW);
            out.push_back({2, Rect(x, 0, w, s.top)});
        }
        if (s.bottom) {
            const auto [x, w] = span(s.bottomStartX, s.bottomEndX, rootW);
            out.push_back({3, Rect(x, rootH - s.bottom, w, s.bottom)});
        }
    }
    return out;
}

// The part of `display` (root pixels) outside every reserved area that overlaps it. A strut
// counts from the root's edge, so a panel along the bottom of a display with another one
// below reserves all of the lower display too; an area that covers a display across its
// whole depth says nothing about it.
Rect withoutReserved(const Rect& display, const std::vector<std::pair<int, Rect>>& reserved)
{
    double x0 = display.minX(), y0 = display.minY(), x1 = display.maxX(), y1 = display.maxY();
    for (const auto& [edge, r] : reserved) {
        const Rect overlap = r.intersected(display);
        if (overlap.isNull() || overlap.isEmpty()) continue;
        if ((edge < 2 && overlap.width() >= display.width()) || (edge >= 2 && overlap.height() >= display.height()))
            continue;
        if (edge == 0) x0 = std::max(x0, r.maxX());
        else if (edge == 1) x1 = std::min(x1, r.minX());
        else if (edge == 2) y0 = std::max(y0, r.maxY());
        else y1 = std::min(y1, r.minY());
    }
    return Rect(x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0));
}

// The docks along an edge of `display` (root pixels) as the areas they hold, for where the
// work area says nothing about the display: a dock across the display's whole width at its
// top or bottom, or across its whole height at its left or right.
std::vector<std::pair<int, Rect>> dockEdges(const std::vector<Rect>& docks, const Rect& display)
{
    std::vector<std::pair<int, Rect>> out;
    for (const Rect& d : docks) {
        const Rect o = d.intersected(display);
        if (o.isNull() || o.isEmpty()) continue;
        if (o.width() >= display.width()) {
            if (o.maxY() >= display.maxY()) out.push_back({3, o});
            else if (o.minY() <= display.minY()) out.push_back({2, o});
        } else if (o.height() >= display.height()) {
            if (o.minX() <= display.minX()) out.push_back({0, o});
            else if (o.maxX() >= display.maxX()) out.push_back({1, o});
        }
    }
    return out;
}

// Global display points (y down from the main display's top) to the screens' bottom-left
// coordinates.
Rect flipped(const Rect& r, double mainHeight) { return Rect(r.minX(), mainHeight - r.maxY(), r.width(), r.height()); }

}

std::vector<Screen> X11Desktop::screens() const
{
    std::vector<Screen> out;
    const X11Layout* l = d_->current(); // may find the layout stale and drop the screens
    if (!l) return out;
    if (d_->screenCache) return *d_->screenCache;
    const X11Layout layout = *l; // the requests below may find the layout stale
    const DisplayID main = DisplayID(layout.mainOutput());
    const std::optional<Rect> mainBounds = State::globalBounds(layout, main);
    if (!mainBounds) return out;
    const Point origin = State::origin(layout);

    // Struts say where panels are on which display; without any, the work area (one
    // rectangle over the whole root window) is all the window manager tells.
    const std::vector<X11Strut> struts = d_->x->struts();
    const auto reserved = reservedAreas(struts, layout.width, layout.height);
    std::optional<Rect> workArea;
    // Read only when the work area misses a display (a few round trips to the server).
    std::optional<std::vector<Rect>> docks;
    if (struts.empty())
        if (const std::optional<quint32> desktop = d_->x->currentDesktop()) workArea = d_->x->workArea(*desktop);

    std::vector<DisplayID> order{main};
    for (const X11Layout::Output& o : layout.outputs)
        if (DisplayID(o.id) != main) order.push_back(DisplayID(o.id));
    for (DisplayID id : order) {
        const std::optional<Rect> b = State::globalBounds(layout, id);
        if (!b || State::masterOf(layout, id) != 0) continue;
        const X11Layout::Output* o = layout.output(id);
        const Rect root = b->offsetBy(origin.x, origin.y);
        Rect visible = withoutReserved(root, reserved);
        if (workArea) {
            // One rectangle cannot describe every arrangement (window managers then pick
            // some part of the root, jwm one beside the main display when another is below
            // it); a panel only ever takes an edge, so one that misses the display's centre
            // says nothing about it.
            const Rect inside = visible.intersected(*workArea);
            if (!inside.isNull() && !inside.isEmpty() && workArea->contains(root.center())) visible = inside;
            else {
                if (!docks) docks = d_->x->docks();
                visible = withoutReserved(visible, dockEdges(*docks, root));
            }
        }
        Screen s;
        s.screenNumber = QVariant::fromValue<DisplayID>(id);
        const std::optional<Edid> edid = Edid::parse(o->edid);
        s.localizedName = edid && !edid->monitorName.isEmpty() ? edid->monitorName : o->name;
        s.frame = flipped(*b, mainBounds->height());
        s.visibleFrame = flipped(visible.offsetBy(-origin.x, -origin.y), mainBounds->height());
        s.backingScaleFactor = 1;
        out.push_back(std::move(s));
    }
    d_->screenCache = out;
    d_->forgetNextTurn();
    return out;
}

Point X11Desktop::windowSystemOrigin() const
{
    const X11Layout* l = d_->current();
    return l ? State::origin(*l) : Point{};
}

std::optional<Screen> X11Desktop::mainScreen() const
{
    const std::vector<Screen> all = screens();
    if (all.empty()) return std::nullopt;
    // The screen holding most of our active window, when the active window is ours.
    const X11Connection::Xid active = d_->x->activeWindow();
    const std::optional<X11Client> c = active ? d_->x->client(active) : std::nullopt;
    const X11Layout* l = d_->current();
    if (!c || !l || c->pid != QCoreApplication::applicationPid()) return all.front();
    const Point origin = State::origin(*l);
    const Rect frame = c->frame.offsetBy(-origin.x, -origin.y);
    const double mainHeight = all.front().frame.height();
    const Screen* best = &all.front();
    double bestArea = 0;
    for (const Screen& s : all) {
        const Rect overlap = flipped(frame, mainHeight).intersected(s.frame);
        const double area = overlap.isNull() ? 0 : overlap.width() * overlap.height();
        if (area > bestArea) {
            best = &s;
            bestArea = area;
        }
    }
    return *best;
}
