// Displays: connected RandR outputs, their identity, bounds and modes.

#include "Edid.h"
#include "X11DesktopState.h"

#include <cmath>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {

// Our own namespace for name-based display tokens.
const QUuid tokenNamespace(QStringLiteral("{CEB589D3-6112-41FF-AF75-A7233469D12B}"));

QUuid tokenOf(const X11Layout::Output& output)
{
    if (const std::optional<Edid> edid = Edid::parse(output.edid)) {
        QString name = QStringLiteral("edid:%1:%2:%3")
                           .arg(edid->vendor)
                           .arg(edid->product, 4, 16, QLatin1Char('0'))
                           .arg(edid->serial, 8, 16, QLatin1Char('0'));
        if (!edid->serialText.isEmpty()) name += QLatin1Char(':') + edid->serialText;
        // Two monitors of one model without serial numbers would share a token, and so
        // each other's settings; the connector tells them apart.
        if (edid->serial == 0 && edid->serialText.isEmpty()) name += QLatin1Char(':') + output.name;
        return QUuid::createUuidV5(tokenNamespace, name);
    }
    return QUuid::createUuidV5(tokenNamespace, QStringLiteral("connector:") + output.name);
}

}

std::vector<DisplayID> X11Desktop::onlineDisplayList() const
{
    std::vector<DisplayID> ids;
    if (const X11Layout* l = d_->current())
        for (const X11Layout::Output& o : l->outputs)
            if (o.connected) ids.push_back(DisplayID(o.id));
    return ids;
}

DisplayID X11Desktop::mainDisplayID() const
{
    const X11Layout* l = d_->current();
    return l ? DisplayID(l->mainOutput()) : 0;
}

Rect X11Desktop::bounds(DisplayID id) const
{
    const X11Layout* l = d_->current();
    if (!l || !State::display(*l, id)) return Rect::null();
    // A connected display that is off takes no room.
    return State::globalBounds(*l, id).value_or(Rect());
}

bool X11Desktop::isOnline(DisplayID id) const
{
    const X11Layout* l = d_->current();
    return l && State::display(*l, id);
}

bool X11Desktop::isActive(DisplayID id) const
{
    const X11Layout* l = d_->current();
    return l && State::display(*l, id) && l->activeCrtcOf(id);
}

bool X11Desktop::isBuiltin(DisplayID id) const
{
    const X11Layout* l = d_->current();
    const X11Layout::Output* o = l ? State::display(*l, id) : nullptr;
    if (!o) return false;
    if (o->connectorType.compare(QLatin1String("Panel"), Qt::CaseInsensitive) == 0) return true;
    for (const char* prefix : {"eDP", "LVDS", "DSI"})
        if (o->name.startsWith(QLatin1String(prefix), Qt::CaseInsensitive)) return true;
    return false;
}

bool X11Desktop::isInMirrorSet(DisplayID id) const
{
    const X11Layout* l = d_->current();
    return l && State::inMirrorSet(*l, id);
}

DisplayID X11Desktop::mirrorsDisplay(DisplayID id) const
{
    const X11Layout* l = d_->current();
    return l ? State::masterOf(*l, id) : 0;
}

std::optional<QUuid> X11Desktop::uuid(DisplayID id) const
{
    const X11Layout* l = d_->current();
    const X11Layout::Output* o = l ? State::display(*l, id) : nullptr;
    if (!o) return std::nullopt;
    return tokenOf(*o);
}

std::optional<DisplayMode> X11Desktop::currentMode(DisplayID id) const
{
    const X11Layout* l = d_->current();
    if (!l || !State::display(*l, id)) return std::nullopt;
    const X11Layout::Crtc* c = l->activeCrtcOf(id);
    const X11Layout::Mode* m = c ? l->mode(c->mode) : nullptr;
    if (!m) return std::nullopt;
    return State::modeOf(*m, c->rotation);
}

std::optional<std::vector<DisplayMode>> X11Desktop::allModes(DisplayID id, bool) const
{
    // X11 has no HiDPI modes, so there are no low-resolution twins to add.
    const std::optional<DisplayMode> now = currentMode(id);
    const X11Layout* l = d_->current();
    const X11Layout::Output* o = l ? State::display(*l, id) : nullptr;
    if (!o) return std::nullopt;
    const X11Layout::Crtc* c = l->activeCrtcOf(id);
    return State::modeList(*l, *o, c ? c->rotation : 1, now);
}

std::vector<DisplayMode> X11Desktop::State::modeList(const X11Layout& layout, const X11Layout::Output& output,
                                                     quint16 rotation, const std::optional<DisplayMode>& now)
{
    // Linear in the number of modes: the server's modes by XID in one table, and the
    // entries kept so far by size and refresh bucket. Two rates within the tolerance fall
    // into the same or a neighbouring bucket.
    constexpr double tolerance = 0.005;
    std::unordered_map<X11Layout::Xid, const X11Layout::Mode*> byId;
    byId.reserve(layout.modes.size());
    for (const X11Layout::Mode& m : layout.modes) byId.emplace(m.id, &m);
    struct Bucket {
        std::size_t width, height;
        qint64 rate;
        bool operator==(const Bucket&) const = default;
    };
    struct BucketHash {
        std::size_t operator()(const Bucket& b) const
        {
            return std::hash<qint64>()((qint64(b.width) << 40) ^ (qint64(b.height) << 20) ^ b.rate);
        }
    };
    // Two rates in one bucket are within the tolerance, so a bucket holds one kept entry.
    std::unordered_map<Bucket, std::size_t, BucketHash> kept;
    kept.reserve(output.modes.size());

    std::vector<DisplayMode> modes;
    for (X11Layout::Xid mid : output.modes) {
        const auto found = byId.find(mid);
        if (found == byId.end()) continue;
        DisplayMode d = State::modeOf(*found->second, rotation);
        // Servers list the same timing more than once (a configured modeline beside a
        // built-in one); one entry each, the current one where it is among them. The
        // earliest kept entry within the tolerance is the one that stands for it.
        const qint64 rate = qint64(std::floor(d.refreshRate / tolerance));
        std::optional<std::size_t> same;
        for (qint64 r = rate - 1; r <= rate + 1; ++r) {
            const auto b = kept.find(Bucket{d.width, d.height, r});
            if (b == kept.end()) continue;
            const std::size_t i = b->second;
            if (std::fabs(modes[i].refreshRate - d.refreshRate) < tolerance && (!same || i < *same)) same = i;
        }
        if (!same) {
            kept.emplace(Bucket{d.width, d.height, rate}, modes.size());
            modes.push_back(d);
        } else if (now && d == *now) {
            modes[*same] = d;
        }
    }
    return modes;
}

DisplayError X11Desktop::setDisplayMode(DisplayID id, const DisplayMode& mode)
{
    const X11Layout* l = d_->current();
    if (!l) return DisplayError::InvalidConnection;
    const X11Layout::Output* o = State::display(*l, id);
    if (!o) return DisplayError::IllegalArgument;
    const X11Layout::Xid xid = State::resolveMode(*l, *o, mode);
    if (!xid) return DisplayError::IllegalArgument;
    X11Transaction t;
    t.steps.push_back({X11Transaction::Step::Kind::Mode, o->id, xid, 0, 0, 0});
    return d_->apply(t);
}
