// The originals kept with the displays' server state. The session memory is written a
// moment after a change, so on its own it cannot tell the original from the adjusted
// tables a run killed in that moment leaves behind; the record kept here goes out with the
// table write itself.

#include "core/Control.h"

#include "platform/Platform.h"

void Control::keepOriginal(DisplayID id, const Curve& base, const std::vector<double>& values)
{
    // The base itself on the display needs no record to be undone.
    if (values == neutral) return;
    auto kept = keptOriginals.find(id);
    if (kept != keptOriginals.end() && kept->second.original.sameTables(base)) {
        if (kept->second.shown.front() == values) return;
        kept->second.showing(values);
    } else {
        kept = keptOriginals.insert_or_assign(id, KeptOriginal{base, {values}}).first;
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
    const std::optional<Curve> live = Curve::read(m.id);
    // Unreadable now: the record waits for a later start rather than being judged blind.
    if (!live) return false;
    std::optional<KeptOriginal> kept = KeptOriginal::decode(*bytes);
    std::optional<std::vector<double>> values;
    // A display back at its original needs nothing; one showing tables that are not ours
    // was set by someone else meanwhile, and those are its original now.
    if (kept && !live->agrees(kept->original)) values = kept->shownOn(*live);
    if (!values) {
        gamma.keepRecord(m.id, {});
        return false;
    }
    bases[m.id] = kept->original;
    settings[m.id] = *values;
    keptOriginals[m.id] = std::move(*kept);
    return true;
}
