/*
 * Plans a transaction on paper: the current layout is unfolded into one place per lit CRTC or dark
 * connected output, the steps edit those places, and the result is folded back into a copy of the
 * layout. The passes rely on their order: neighbours shift before mirrors copy their master's
 * position, displays sent to the right are placed against those that stay, and CRTCs are handed
 * out once it is known which places are on. Positions stay relative to the main display until the
 * last pass turns them into root pixels. A check that fails returns no layout, and the one passed
 * in is not changed.
 */
#include "X11Transaction.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using Xid = X11Layout::Xid;

// One thing shown on the root window: a CRTC that is on (with every output it drives), or
// a connected output that is off. Positions are global display points.
struct Place {
    // 0 for an output that is off, until the planning finds it a CRTC.
    Xid crtc = 0;
    std::vector<Xid> outputs;
    bool connected = false; // drives a connected output: a display
    // Stays as the current layout had it, while `on` follows the steps; a place that is on is not
    // turned off again.
    bool wasOn = false;
    bool on = false;
    Xid mode = 0;
    quint16 rotation = 1;
    // 64 bits, so that adding sizes and shifts to a staged 32-bit origin cannot wrap before the
    // limits are checked.
    qint64 x = 0, y = 0, w = 0, h = 0;
    // The rectangle before any step. It is all zero for an output that was off, so `wasOn` is
    // tested before it is compared.
    qint64 oldX = 0, oldY = 0, oldW = 0, oldH = 0;
    bool explicitOrigin = false;
    bool mirrorStep = false; // a mirror step names it; `mirrorOf` 0 ends mirroring
    Xid mirrorOf = 0;
    bool toTheRight = false; // to be placed right of everything

    bool holds(Xid output) const { return std::find(outputs.begin(), outputs.end(), output) != outputs.end(); }
    // Displays that had the same position and size count as one mirror set; this is how an
    // existing set is recognised.
    bool sameOldRect(const Place& o) const { return oldX == o.oldX && oldY == o.oldY && oldW == o.oldW && oldH == o.oldH; }
};

// A mode of every output of `place` that shows `w` x `h`, the one with `refresh` first,
// else the fastest; 0 when there is none.
Xid modeOfSize(const X11Layout& layout, const Place& place, qint64 w, qint64 h, double refresh)
{
    // A mode shared by every output must be in the first one's list, so only that list is walked.
    // `place` must have at least one output.
    const X11Layout::Output* first = layout.output(place.outputs.front());
    if (!first) return 0;
    Xid best = 0;
    double bestRefresh = -1;
    for (Xid id : first->modes) {
        const X11Layout::Mode* m = layout.mode(id);
        if (!m) continue;
        // Compared under the place's rotation, the same measure in which a mode step stores `w`
        // and `h`.
        const auto [mw, mh] = X11Layout::scannedSize(*m, place.rotation);
        if (qint64(mw) != w || qint64(mh) != h) continue;
        const bool everywhere = std::all_of(place.outputs.begin(), place.outputs.end(), [&](Xid o) {
            const X11Layout::Output* out = layout.output(o);
            return out && std::find(out->modes.begin(), out->modes.end(), id) != out->modes.end();
        });
        if (!everywhere) continue;
        // Rates are floating point, hence the tolerance. Asked for 59.94 among 60, 59.94 and 75,
        // this returns the second; without it in the list, 75 would win as the fastest.
        if (std::fabs(m->refreshRate - refresh) < 0.01) return id;
        if (m->refreshRate > bestRefresh) {
            best = id;
            bestRefresh = m->refreshRate;
        }
    }
    return best;
}

}

std::optional<X11Layout> X11Transaction::plan(const X11Layout& current, int minWidth, int minHeight, int maxWidth,
                                              int maxHeight, DisplayError* error) const
{
    // `error` may be null, and is written only on failure.
    auto fail = [error](DisplayError e) {
        if (error) *error = e;
        return std::optional<X11Layout>();
    };

    const Xid mainOutput = current.mainOutput();
    const X11Layout::Crtc* mainCrtc = current.activeCrtcOf(mainOutput);
    // Subtracting the main CRTC's corner puts the main display at (0, 0): with it at x 1920 on the
    // root, a display at root x 0 becomes -1920.
    const qint64 ox = mainCrtc ? mainCrtc->x : 0;
    const qint64 oy = mainCrtc ? mainCrtc->y : 0;

    std::vector<Place> places;
    for (const X11Layout::Crtc& c : current.crtcs) {
        if (!c.isOn()) continue;
        Place p;
        p.crtc = c.id;
        p.outputs = c.outputs;
        // A lit CRTC without a connected output still takes up room in the arrangement, but no
        // step can name it and it cannot become the main display.
        p.connected = std::any_of(c.outputs.begin(), c.outputs.end(), [&](Xid o) {
            const X11Layout::Output* out = current.output(o);
            return out && out->connected;
        });
        p.wasOn = p.on = true;
        p.mode = c.mode;
        p.rotation = c.rotation;
        p.x = p.oldX = c.x - ox;
        p.y = p.oldY = c.y - oy;
        p.w = p.oldW = c.width;
        p.h = p.oldH = c.height;
        places.push_back(std::move(p));
    }
    for (const X11Layout::Output& o : current.outputs) {
        if (!o.connected || current.activeCrtcOf(o.id)) continue;
        Place p;
        p.outputs = {o.id};
        p.connected = true;
        places.push_back(std::move(p));
    }
    // The pointers stay valid because nothing is added to `places` from here on.
    auto placeOf = [&places](Xid output) -> Place* {
        for (Place& p : places)
            if (p.connected && p.holds(output)) return &p;
        return nullptr;
    };

    for (const Step& step : steps) {
        Place* p = placeOf(step.output);
        if (!p) return fail(DisplayError::IllegalArgument);
        switch (step.kind) {
        case Step::Kind::Mode: {
            const X11Layout::Mode* m = current.mode(step.mode);
            if (!m) return fail(DisplayError::IllegalArgument);
            // A display that was off starts unrotated; a lit one keeps its rotation. This comes
            // before the size, which depends on it.
            if (!p->on) {
                p->on = true;
                p->rotation = 1;
            }
            p->mode = step.mode;
            const auto [w, h] = X11Layout::scannedSize(*m, p->rotation);
            p->w = w;
            p->h = h;
            break;
        }
        case Step::Kind::Origin:
            p->x = step.x;
            p->y = step.y;
            p->explicitOrigin = true;
            break;
        case Step::Kind::Mirror:
            if (step.master) {
                const Place* m = placeOf(step.master);
                // Outputs driven by one CRTC share a place, so this refuses not only an output as
                // its own master but also one already on the master's CRTC.
                if (!m || m == p) return fail(DisplayError::IllegalArgument);
            }
            p->mirrorStep = true;
            p->mirrorOf = step.master;
            break;
        }
    }

    // Neighbours of a display that changed size keep touching it.
    std::vector<std::pair<qint64, qint64>> shifts(places.size());
    // Tested on the old rectangles, so the order of the places does not matter, and the shifts add
    // up. If a 1920 wide display grows to 2560, one at old x 1920 moves by 640; if two in a row
    // grow so, a third to their right moves by 1280.
    for (std::size_t i = 0; i < places.size(); ++i) {
        const Place& c = places[i];
        if (!c.wasOn || !c.on) continue;
        const qint64 dw = c.w - c.oldW, dh = c.h - c.oldH;
        if (dw == 0 && dh == 0) continue;
        for (std::size_t j = 0; j < places.size(); ++j) {
            const Place& q = places[j];
            if (j == i || !q.wasOn || q.explicitOrigin || q.mirrorStep || q.sameOldRect(c)) continue;
            if (q.oldX >= c.oldX + c.oldW) shifts[j].first += dw;
            if (q.oldY >= c.oldY + c.oldH) shifts[j].second += dh;
        }
    }
    for (std::size_t j = 0; j < places.size(); ++j) {
        places[j].x += shifts[j].first;
        places[j].y += shifts[j].second;
    }

    // Mirrors take their master's place and size.
    for (Place& p : places) {
        if (!p.mirrorStep || !p.mirrorOf) continue;
        const Place* m = placeOf(p.mirrorOf);
        // The master must not be a mirror itself: this single pass could otherwise copy a position
        // that is not yet settled.
        if (!m || !m->on || (m->mirrorStep && m->mirrorOf)) return fail(DisplayError::IllegalArgument);
        p.x = m->x;
        p.y = m->y;
        // A lit display that already has the master's size keeps its mode. Otherwise it needs a
        // mode of exactly that size, preferably at the master's rate, and the plan fails without
        // one.
        if (!p.on || p.w != m->w || p.h != m->h) {
            if (!p.on) p.rotation = 1;
            const X11Layout::Mode* masterMode = current.mode(m->mode);
            const Xid mode = modeOfSize(current, p, m->w, m->h, masterMode ? masterMode->refreshRate : 0);
            if (!mode) return fail(DisplayError::CannotComplete);
            p.mode = mode;
            p.w = m->w;
            p.h = m->h;
            p.on = true;
        }
    }
    // Ending a mirror moves the display out of the set: a member leaves, a master sends
    // the others away.
    for (std::size_t i = 0; i < places.size(); ++i) {
        Place& p = places[i];
        if (!p.mirrorStep || p.mirrorOf || !p.wasOn) continue;
        std::vector<std::size_t> set;
        for (std::size_t j = 0; j < places.size(); ++j)
            if (places[j].wasOn && places[j].connected && places[j].sameOldRect(p)) set.push_back(j);
        // Alone in its set the display was not mirrored, so ending the mirror changes nothing.
        if (set.size() < 2) continue;
        // The first place stands for the master unless another one holds the main output, which
        // must not be sent away.
        std::size_t master = set.front();
        for (std::size_t j : set)
            if (places[j].holds(mainOutput)) master = j;
        if (master == i) {
            for (std::size_t j : set)
                if (j != i && !places[j].explicitOrigin && !places[j].mirrorStep) places[j].toTheRight = true;
        } else if (!p.explicitOrigin) {
            p.toTheRight = true;
        }
    }
    // A display turned on without an origin joins on the right.
    for (Place& p : places)
        if (p.on && !p.wasOn && !p.explicitOrigin && !(p.mirrorStep && p.mirrorOf)) p.toTheRight = true;
    // Each display moved becomes part of the right edge for the next: beside a 1920 wide main
    // display, two of 1280 land at 1920 and 3200.
    std::vector<bool> placed(places.size());
    for (std::size_t i = 0; i < places.size(); ++i) placed[i] = places[i].on && !places[i].toTheRight;
    for (std::size_t i = 0; i < places.size(); ++i) {
        Place& p = places[i];
        if (!p.toTheRight || !p.on) continue;
        // Empty rather than 0 when nothing is placed, since a real right edge may be negative.
        std::optional<qint64> right;
        for (std::size_t j = 0; j < places.size(); ++j)
            if (placed[j]) right = std::max(right.value_or(places[j].x + places[j].w), places[j].x + places[j].w);
        p.x = right.value_or(0);
        p.y = 0;
        placed[i] = true;
    }

    // CRTCs for displays that had none.
    auto inUse = [&places](Xid crtc) {
        // Reads the places as they are now, so a CRTC given out earlier in the loop below counts
        // as taken.
        return std::any_of(places.begin(), places.end(), [crtc](const Place& p) { return p.on && p.crtc == crtc; });
    };
    for (Place& p : places) {
        if (!p.on || p.crtc) continue;
        const X11Layout::Output* o = current.output(p.outputs.front());
        if (!o) return fail(DisplayError::CannotComplete);
        // The CRTC the output already names comes first, then the first free one it can use.
        if (o->crtc && !inUse(o->crtc)) p.crtc = o->crtc;
        for (Xid c : o->crtcs)
            if (!p.crtc && !inUse(c)) p.crtc = c;
        if (!p.crtc) return fail(DisplayError::CannotComplete);
    }

    // The display at (0, 0) becomes the main one.
    const Place* main = nullptr;
    // The current main output wins if it is still at (0, 0). Otherwise a mirror there gives way to
    // a display that is not following another, whatever their order in the list.
    for (const Place& p : places) {
        if (!p.on || !p.connected || p.x != 0 || p.y != 0) continue;
        if (p.holds(mainOutput)) {
            main = &p;
            break;
        }
        const bool follower = p.mirrorStep && p.mirrorOf;
        if (!main || (main->mirrorStep && main->mirrorOf && !follower)) main = &p;
    }
    // Nothing is at (0, 0): the current main display stays main if it is on, else the first lit
    // display is taken.
    if (!main) {
        for (const Place& p : places)
            if (p.on && p.connected && (p.holds(mainOutput) || !main)) main = &p;
    }
    Xid primary = current.primary;
    if (main && !main->holds(primary)) {
        // 0 makes the loop below pick the first connected output of the new main display.
        primary = main->holds(mainOutput) ? mainOutput : 0;
        for (Xid o : main->outputs) {
            const X11Layout::Output* out = current.output(o);
            if (!primary && out && out->connected) primary = o;
        }
    }

    // Everything moves so that the arrangement's top-left corner is the root origin.
    qint64 minX = std::numeric_limits<qint64>::max(), minY = minX, maxX = std::numeric_limits<qint64>::min(), maxY = maxX;
    for (const Place& p : places) {
        if (!p.on) continue;
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x + p.w);
        maxY = std::max(maxY, p.y + p.h);
    }
    X11Layout target = current;
    if (minX > maxX) return target; // nothing is on, and nothing was asked to be
    const qint64 width = maxX - minX, height = maxY - minY;
    // Checked before the casts below: within these limits every offset from `minX` and `minY` fits
    // an int.
    if (width > maxWidth || height > maxHeight) return fail(DisplayError::RangeCheck);

    for (X11Layout::Crtc& c : target.crtcs) {
        // A CRTC that no lit place claims is cleared and so turned off.
        const auto p = std::find_if(places.begin(), places.end(), [&c](const Place& q) { return q.on && q.crtc == c.id; });
        if (p == places.end()) {
            c.mode = 0;
            c.outputs.clear();
            c.x = c.y = 0;
            c.width = c.height = 0;
            continue;
        }
        // With a display at x -1280 beside the main one, `minX` is -1280: that display lands at 0
        // and the main one at 1280.
        c.x = int(p->x - minX);
        c.y = int(p->y - minY);
        c.width = quint32(p->w);
        c.height = quint32(p->h);
        c.mode = p->mode;
        c.rotation = p->rotation;
        c.outputs = p->outputs;
    }
    // An arrangement smaller than the minimum is no error; the screen is just larger than what the
    // CRTCs cover.
    target.width = std::max<int>(int(width), minWidth);
    target.height = std::max<int>(int(height), minHeight);
    target.primary = primary;
    return target;
}
