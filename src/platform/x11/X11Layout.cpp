/*
 * Resolves XIDs within one layout record and derives from them the CRTC that lights an output, the
 * main output and the root-window size of a mode. Lookups search linearly and return pointers into
 * the record's own vectors, so a pointer lasts only until its vector changes.
 */
#include "X11Layout.h"

#include <algorithm>

namespace {
template <typename T>
auto findById(T& items, X11Layout::Xid id) -> decltype(&items.front())
{
    auto it = std::find_if(items.begin(), items.end(), [id](const auto& item) { return item.id == id; });
    return it == items.end() ? nullptr : &*it;
}
}

const X11Layout::Output* X11Layout::output(Xid id) const { return id ? findById(outputs, id) : nullptr; }
const X11Layout::Crtc* X11Layout::crtc(Xid id) const { return id ? findById(crtcs, id) : nullptr; }
X11Layout::Crtc* X11Layout::crtc(Xid id) { return id ? findById(crtcs, id) : nullptr; }
const X11Layout::Mode* X11Layout::mode(Xid id) const { return id ? findById(modes, id) : nullptr; }

const X11Layout::Crtc* X11Layout::activeCrtcOf(Xid outputId) const
{
    const Output* o = output(outputId);
    if (!o || !o->crtc) return nullptr;
    const Crtc* c = crtc(o->crtc);
    return c && c->isOn() ? c : nullptr;
}

X11Layout::Xid X11Layout::mainOutput() const
{
    if (primary && activeCrtcOf(primary)) {
        const Output* o = output(primary);
        if (o && o->connected) return primary;
    }
    // Kept as the fallback while the loop goes on looking for an output at (0, 0), which wins even
    // when listed later.
    Xid first = 0;
    for (const Output& o : outputs) {
        if (!o.connected) continue;
        const Crtc* c = activeCrtcOf(o.id);
        if (!c) continue;
        if (c->x == 0 && c->y == 0) return o.id;
        if (!first) first = o.id;
    }
    return first;
}

std::pair<quint32, quint32> X11Layout::scannedSize(const Mode& mode, quint16 rotation)
{
    // RandR's rotation bits: 1 normal, 2 a quarter turn left, 4 half, 8 a quarter turn right.
    const bool quarter = (rotation & (2 | 8)) != 0;
    // A 1920x1080 mode with rotation 2 gives 1080x1920; with 4 it stays 1920x1080, and reflection
    // bits change nothing.
    return quarter ? std::pair{mode.height, mode.width} : std::pair{mode.width, mode.height};
}
