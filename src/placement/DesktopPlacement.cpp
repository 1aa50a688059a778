/*
 * Keeps a desktop's shape when one display changes size. `reflow` rebuilds the arrangement outward
 * from the main display, using the edges by which displays touched at capture, and `plan` turns
 * the result into origin steps. `setMode` writes those steps together with the new mode in one
 * transaction. `alignLive` later compares the live arrangement with a re-flow at the live sizes
 * and corrects it if they differ. The captured data is only read, so the same placement can be
 * applied repeatedly.
 */
#include "placement/DesktopPlacement.h"

#include "core/SelfCheck.h"
#include "placement/Layout.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cmath>

namespace {

// Where D's span goes along one axis beside its neighbour N: D's old span starts at `a`
// with length `al`, N's old span at `b` with `bl`, N's new span at `c` with `cl`, and D's
// new length is `length`. Aligned leading edges, trailing edges or centres stay aligned;
// any other offset is kept, limited so that the spans still share at least one point.
double align(double a, double al, double b, double bl, double c, double cl, double length)
{
    const double offset = a - b;
    // Tested first, so spans that match at both ends count as aligned at the leading edge.
    if (offset == 0) return c;
    if (offset + al == bl) return c + cl - length;
    // The left side is twice the distance between the centres, so 1 allows the half point lost to
    // rounding: 1339 centred on 2056 starts at 359, and 718 + 1339 - 2056 = 1.
    if (std::fabs(2 * offset + al - bl) <= 1) return c + roundHalfAway((cl - length) / 2);
    // The limits leave one shared point. With a neighbour now 1500 long, an offset of 1800 becomes
    // 1499; an offset of 537 is kept.
    return c + std::max(1 - length, std::min(cl - 1, offset));
}

// Strict comparisons: displays that merely touch at an edge or corner do not overlap.
bool overlaps(const Rect& a, const Rect& b)
{
    const double w = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
    const double h = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
    return w > 0 && h > 0;
}

std::map<DisplayID, Size> sizesOf(const Arrangement& frames)
{
    std::map<DisplayID, Size> sizes;
    for (const auto& [id, rect] : frames) sizes[id] = Size{rect.width(), rect.height()};
    return sizes;
}

// D's new rectangle beside neighbour N, when D was attached to N by an edge.
std::optional<Rect> besides(const Rect& old, Size size, const Rect& oldN, const Rect& newN)
{
    // Both axes are aligned first; the axis across the shared edge is then overwritten so that the
    // two displays touch.
    double x = align(old.minX(), old.width(), oldN.minX(), oldN.width(), newN.minX(), newN.width(), size.width);
    double y = align(old.minY(), old.height(), oldN.minY(), oldN.height(), newN.minY(), newN.height(), size.height);
    // Strict, so displays that met only at a corner share neither columns nor rows and are not
    // treated as attached.
    const bool sharesColumns = std::min(old.maxX(), oldN.maxX()) > std::max(old.minX(), oldN.minX());
    const bool sharesRows = std::min(old.maxY(), oldN.maxY()) > std::max(old.minY(), oldN.minY());
    if (sharesColumns && (old.minY() == oldN.maxY() || old.maxY() == oldN.minY())) {
        y = old.minY() == oldN.maxY() ? newN.maxY() : newN.minY() - size.height;
    } else if (sharesRows && (old.minX() == oldN.maxX() || old.maxX() == oldN.minX())) {
        x = old.minX() == oldN.maxX() ? newN.maxX() : newN.minX() - size.width;
    } else {
        return std::nullopt;
    }
    return Rect(x, y, size.width, size.height);
}

} // namespace

DesktopPlacement::DesktopPlacement(DisplayID target)
    : frames(Layout::live()),
      primary(platform().displays().mainDisplayID()),
      target(target),
      windows(WindowPlacement::capture(target))
{
}

// Starts with the anchor alone and repeatedly attaches displays to ones already placed, comparing
// old rectangles to find the edge and using new ones for the position.
std::optional<Arrangement> DesktopPlacement::reflow(const Arrangement& frames, DisplayID anchor,
                                                    const std::map<DisplayID, Size>& sizes)
{
    const auto anchorSize = sizes.find(anchor);
    if (anchorSize == sizes.end()) return std::nullopt;
    // Both maps are ordered by ID, so a pairwise walk proves the same displays are in each. The
    // sizes are compared first, because `std::equal` would otherwise run past the shorter map.
    if (frames.size() != sizes.size()
        || !std::equal(frames.begin(), frames.end(), sizes.begin(),
                       [](const auto& f, const auto& s) { return f.first == s.first; }))
        return std::nullopt;

    Arrangement placed{{anchor, Rect(Point{0, 0}, anchorSize->second)}};
    // A display may have to wait for its neighbour. With anchor 3, display 2 attached to 3 and
    // display 1 attached only to 2, the first pass places 2 and the second places 1. One pass per
    // display covers the longest such chain.
    for (std::size_t pass = 0; pass < frames.size(); ++pass) {
        for (const auto& [id, old] : frames) {
            if (placed.count(id)) continue;
            const Size size = sizes.at(id);
            for (const auto& [neighbour, newN] : placed) {
                const std::optional<Rect> candidate = besides(old, size, frames.at(neighbour), newN);
                if (!candidate) continue;
                const bool blocked = std::any_of(placed.begin(), placed.end(),
                                                 [&](const auto& p) { return overlaps(*candidate, p.second); });
                // A position that would cover a placed display is dropped, and the next placed
                // neighbour is tried instead.
                if (blocked) continue;
                placed[id] = *candidate;
                break; // the walk over `placed` must not go on after it changed
            }
        }
    }
    // Catches displays that no neighbour could take, then checks the finished arrangement as a
    // whole.
    if (placed.size() != frames.size() || !Layout::valid(placed)) return std::nullopt;
    return placed;
}

std::map<DisplayID, Size> DesktopPlacement::capturedSizes(Size targetSize) const
{
    std::map<DisplayID, Size> sizes = sizesOf(frames);
    sizes[target] = targetSize;
    return sizes;
}

std::optional<std::pair<Arrangement, std::vector<OriginStep>>>
DesktopPlacement::plan(const std::map<DisplayID, Size>& sizes, DisplayID display) const
{
    std::optional<Arrangement> r = reflow(frames, primary, sizes);
    if (!r) return std::nullopt;
    // No shift is needed, because `reflow` has already put the main display at (0, 0).
    std::optional<std::vector<OriginStep>> steps = OriginStep::of(*r, Point{}, target, display);
    if (!steps) return std::nullopt;
    return std::make_pair(std::move(*r), std::move(*steps));
}

bool DesktopPlacement::configure(DisplayConfig config, DisplayID display, Size size) const
{
    const auto p = plan(capturedSizes(size), display);
    return p && OriginStep::issue(config, p->second);
}

bool DesktopPlacement::unwritable(Size size) const
{
    const std::optional<Arrangement> r = reflow(frames, primary, capturedSizes(size));
    // False also when there is no re-flow at all; in `setMode` that case fails in `configure`, and
    // the transaction is cancelled.
    return r && !OriginStep::of(*r);
}

bool DesktopPlacement::setMode(const DisplayMode& mode) const
{
    // Arrangements are in points, so the mode's width and height are used and not its pixel sizes.
    const Size size{double(mode.width), double(mode.height)};
    if (unwritable(size)) return false;

    Configuration& configuration = platform().configuration();
    DisplayConfig config = 0;
    if (!ok(configuration.begin(config)) || config == 0) return false;
    // Mode and origins share the transaction, so a failure in either cancels both.
    if (!ok(configuration.configureMode(config, target, mode)) || !configure(config, target, size)) {
        configuration.cancel(config);
        return false;
    }
    return ok(configuration.complete(config, ConfigureOption::ForSession));
}

bool DesktopPlacement::alignLive(DisplayID display) const
{
    Arrangement live = Layout::live();
    const auto entry = live.find(display);
    if (entry == live.end()) return false;
    // `frames` knows the slot under the target's ID. When a virtual display stands in for the
    // target, its live rectangle is filed under that ID, so that the maps can be compared.
    if (display != target) {
        const Rect slot = entry->second;
        live.erase(entry);
        live[target] = slot;
    }
    // The check and the correction use the same live sizes: a correction made with the
    // sizes captured earlier would write a wrong arrangement again on every pass once any
    // display has changed size since the capture.
    const std::optional<Arrangement> r = reflow(frames, primary, sizesOf(live));
    // This happens, for example, when a display was connected or removed after the capture.
    if (!r) return false;
    if (*r == live) return true;
    // Only a correction needs writable origins; an arrangement already in place is aligned.
    const std::optional<std::vector<OriginStep>> steps = OriginStep::of(*r, Point{}, target, display);
    if (!steps) return false;

    Configuration& configuration = platform().configuration();
    DisplayConfig config = 0;
    if (!ok(configuration.begin(config)) || config == 0) return false;
    if (OriginStep::issue(config, *steps))
        configuration.complete(config, ConfigureOption::ForSession);
    else
        configuration.cancel(config);
    // False even after a completed correction: only a later call that reads the live arrangement
    // again can confirm it.
    return false;
}

void DesktopPlacement::test()
{
    const Arrangement old{{1, Rect(0, 0, 2056, 1329)}, {2, Rect(537, -935, 1339, 935)}};
    std::map<DisplayID, Size> sizes = sizesOf(old);
    // Only display 2 shrinks. Its bottom stays on display 1's top edge at 0, so its y goes from
    // -935 to 0 - 834 = -834.
    sizes[2] = Size{1194, 834};

    const std::optional<Arrangement> forward = reflow(old, 1, sizes);
    require(forward.has_value(), "DesktopPlacement.test: forward re-flow above display 1");
    require(forward->at(2).origin == Point{537, -834}, "DesktopPlacement.test: display 2 keeps its top-edge offset");
    require(reflow(*forward, 1, sizesOf(old)) == old, "DesktopPlacement.test: reverse re-flow above display 1");

    // The same display to the left of, to the right of and below display 1: -1339 + 1339 = 0, and
    // 2056 and 1329 are display 1's far edges.
    const Point origins[] = {{-1339, 100}, {2056, 120}, {400, 1329}};
    for (const Point& origin : origins) {
        Arrangement arrangement = old;
        arrangement[2] = Rect(origin, old.at(2).size);
        const std::optional<Arrangement> moved = reflow(arrangement, 1, sizes);
        require(moved.has_value(), "DesktopPlacement.test: forward re-flow beside display 1");
        require(reflow(*moved, 1, sizesOf(arrangement)) == arrangement,
                "DesktopPlacement.test: reverse re-flow beside display 1");
    }
    passed("Monitor edges, Sidecar offset and reverse layout passed");
}
