// The originals kept with the displays' server state. The session memory is written a
// moment after a change, so on its own it cannot tell the original from the adjusted
// tables a run killed in that moment leaves behind; the record kept here goes out with the
// table write itself.

#include "core/Control.h"

#include "platform/Platform.h"

namespace {

// The display's tables as they are, however dark: an adjustment of ours may end far below
// the level that `Curve::read` asks of a curve that is to serve as an original.
std::optional<Curve> shownTables(DisplayID id)
{
    Gamma& gamma = platform().gamma();
    const quint32 capacity = gamma.capacity(id);
    if (capacity < 2 || capacity > 65536) return std::nullopt;
    Curve live;
    live.rgb.assign(3, std::vector<float>(capacity));
    quint32 count = 0;
    if (gamma.read(id, capacity, live.rgb[0].data(), live.rgb[1].data(), live.rgb[2].data(), &count)
            != DisplayError::Success
        || count < 2 || count > capacity)
        return std::nullopt;
    for (auto& table : live.rgb) table.resize(count);
    return live;
}

} // namespace

void Control::keepOriginal(DisplayID id, const Curve& base, const std::vector<double>& values)
{
    // The base itself on the display needs no record to be undone.
    if (values == neutral) return;
    auto kept = keptOriginals.find(id);
    if (kept != keptOriginals.end()
        && (kept->second.sameAs == base.stamp.value() || kept->second.original.sameTables(base))) {
        kept->second.sameAs = base.stamp.value();
        if (kept->second.shown.front() == values) return;
        kept->second.showing(values);
    } else {
        kept = keptOriginals.insert_or_assign(id, KeptOriginal{base, {values}}).first;
        kept->second.sameAs = base.stamp.value();
    }
    platform().gamma().keepRecord(id, kept->second.encode());
}

void Control::forgetOriginal(DisplayID id)
{
    if (keptOriginals.erase(id)) platform().gamma().keepRecord(id, {});
}

bool Control::takeKeptOriginal(const Monitor& m)
{
    if (m.streamed() || !originalsLooked.insert(m.id).second || bases.count(m.id)) return false;
    Gamma& gamma = platform().gamma();
    const std::optional<QByteArray> bytes = gamma.record(m.id);
    if (!bytes) return false;
    const std::optional<Curve> live = shownTables(m.id);
    // Unreadable now: the record waits for a later start rather than being judged blind.
    if (!live) return false;
    std::optional<KeptOriginal> kept = KeptOriginal::decode(*bytes);
    std::optional<std::vector<double>> values;
    // A display back at its very original needs nothing; one showing tables that are not
    // ours was set by someone else meanwhile, and those are its original now. A small
    // adjustment agrees with the original too, so only identical tables count as it.
    if (kept && !live->sameTables(kept->original)) values = kept->shownOn(*live);
    if (!values) {
        gamma.keepRecord(m.id, {});
        return false;
    }
    bases[m.id] = kept->original;
    settings[m.id] = *values;
    keptOriginals[m.id] = std::move(*kept);
    return true;
}
