/*
 * Answers questions about a list of simulated displays and repairs the list after changes.
 * settleMirroring resolves who mirrors whom, and keepOneAtOrigin shifts the origins so that a
 * drawing display sits at (0, 0), where mainOf looks first. The functions keep no state of their
 * own: the two repairs rewrite the caller's list, and the lookups return pointers into it that
 * hold only while it is not resized or replaced.
 */
#include "SimArrangement.h"

#include <set>

namespace SimArrangement {

const SimDisplay* find(const std::vector<SimDisplay>& displays, DisplayID id)
{
    for (const SimDisplay& d : displays)
        if (d.id == id) return &d;
    return nullptr;
}

SimDisplay* find(std::vector<SimDisplay>& displays, DisplayID id)
{
    for (SimDisplay& d : displays)
        if (d.id == id) return &d;
    return nullptr;
}

bool isDrawing(const SimDisplay& d) { return d.online && d.active; }

Point effectiveOrigin(const std::vector<SimDisplay>& displays, const SimDisplay& d)
{
    // Follows one link only, so a chain of mirrors needs settleMirroring first; a master missing
    // from the list leaves the display its own origin.
    if (d.mirrorOf != 0)
        if (const SimDisplay* master = find(displays, d.mirrorOf)) return master->origin;
    return d.origin;
}

Rect effectiveBounds(const std::vector<SimDisplay>& displays, const SimDisplay& d)
{
    return Rect(effectiveOrigin(displays, d), Size{double(d.mode.width), double(d.mode.height)});
}

// Prefers an unmirrored display at the origin, then a mirror there, then the first unmirrored one,
// then the first that draws; 0 when none draws.
DisplayID mainOf(const std::vector<SimDisplay>& displays)
{
    const Point zero{0, 0};
    const SimDisplay* atOrigin = nullptr;
    const SimDisplay* firstUnmirrored = nullptr;
    const SimDisplay* first = nullptr;
    for (const SimDisplay& d : displays) {
        if (!isDrawing(d)) continue;
        const bool mirrors = d.mirrorOf != 0 && find(displays, d.mirrorOf);
        if (effectiveOrigin(displays, d) == zero) {
            if (!mirrors) return d.id;
            if (!atOrigin) atOrigin = &d;
        }
        if (!mirrors && !firstUnmirrored) firstUnmirrored = &d;
        if (!first) first = &d;
    }
    if (atOrigin) return atOrigin->id;
    if (firstUnmirrored) return firstUnmirrored->id;
    return first ? first->id : 0;
}

bool settleMirroring(std::vector<SimDisplay>& displays)
{
    // Works on a copy, so a cycle returns false with the caller's list untouched.
    std::vector<SimDisplay> next = displays;
    for (SimDisplay& d : next) {
        if (d.mirrorOf == 0) continue;
        const SimDisplay* master = find(displays, d.mirrorOf);
        if (!master || !master->online || !d.online) d.mirrorOf = 0;
    }
    // A display mirroring a mirror shows the picture of the chain's root.
    for (SimDisplay& d : next) {
        std::set<DisplayID> seen{d.id};
        DisplayID root = d.mirrorOf;
        while (root != 0) {
            // If 1 mirrors 2 and 2 mirrors 3, 1 ends at root 3. If 1 and 2 mirror each other, the
            // walk from 1 comes back to 1, the insert fails and the loop ends.
            if (!seen.insert(root).second) return false;
            const SimDisplay* m = find(next, root);
            if (!m || m->mirrorOf == 0) break;
            root = m->mirrorOf;
        }
        d.mirrorOf = root;
    }
    // This find cannot return null, since links to ids not in the list were cleared in the first
    // loop.
    for (SimDisplay& d : next)
        if (d.mirrorOf != 0) d.origin = find(next, d.mirrorOf)->origin;
    displays = std::move(next);
    return true;
}

void keepOneAtOrigin(std::vector<SimDisplay>& displays, DisplayID formerMain)
{
    const Point zero{0, 0};
    for (const SimDisplay& d : displays)
        if (isDrawing(d) && effectiveOrigin(displays, d) == zero) return;

    const SimDisplay* anchor = find(displays, formerMain);
    if (anchor && !isDrawing(*anchor)) anchor = nullptr;
    if (!anchor) {
        for (const SimDisplay& d : displays) {
            if (isDrawing(d) && d.mirrorOf == 0) {
                anchor = &d;
                break;
            }
        }
    }
    if (!anchor) return;
    // Taken by value because the loop moves the anchor too. An anchor at (1920, 0) sends a display
    // at (0, 0) to (-1920, 0), keeping relative positions.
    const Point shift = effectiveOrigin(displays, *anchor);
    for (SimDisplay& d : displays) {
        d.origin.x -= shift.x;
        d.origin.y -= shift.y;
    }
}

const DisplayMode* offeredMode(const SimDisplay& d, qint32 ioModeID)
{
    for (const DisplayMode& m : d.modes)
        if (m.ioModeID == ioModeID) return &m;
    for (const DisplayMode& m : d.lowResolutionDuplicates)
        if (m.ioModeID == ioModeID) return &m;
    return nullptr;
}

double backingScale(const DisplayMode& mode)
{
    if (mode.width == 0) return 1;
    return std::max(1.0, double(mode.pixelWidth) / double(mode.width));
}

bool configurationDiffers(const std::vector<SimDisplay>& a, const std::vector<SimDisplay>& b)
{
    if (a.size() != b.size()) return true;
    // Compared by position, so the same displays in another order count as different.
    for (std::size_t i = 0; i < a.size(); ++i) {
        const SimDisplay& x = a[i];
        const SimDisplay& y = b[i];
        if (x.id != y.id || x.online != y.online || x.active != y.active || x.hasScreen != y.hasScreen
            || x.mirrorOf != y.mirrorOf || !(x.mode == y.mode) || !(effectiveOrigin(a, x) == effectiveOrigin(b, y)))
            return true;
    }
    return false;
}

} // namespace SimArrangement
