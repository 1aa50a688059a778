// Gamma transfer tables of the simulated displays.

#include "SimDesktop.h"

#include <algorithm>

namespace {
// How much a display that does not keep what it is given scales every stored entry.
constexpr float readBackFactor = 0.9f;
} // namespace

// Keeps three float tables for each display and serves full reads, sampled reads and writes of
// them. Both kinds of read pass through readable first, then share filledCount, liveEntry and
// reportedCount, so that they agree on lengths and values. A successful write replaces the tables
// and moves bytes left by keepRecord from pendingRecords to records, so a record becomes visible
// together with the tables it was kept for. Entries in `faults` can override a capacity or count,
// refuse a call or alter what is stored.
quint32 SimDesktop::capacity(DisplayID id) const
{
    if (auto it = faults.capacity.find(id); it != faults.capacity.end()) return it->second;
    const SimDisplay* d = find(id);
    if (!d || !d->online) return 0;
    return d->gammaCapacity;
}

DisplayError SimDesktop::readable(DisplayID id, const float* red, const float* green, const float* blue,
                                  const quint32* sampleCount) const
{
    // Counted before the checks, so refused reads show up in the record as well.
    ++gammaReads[id];
    const SimDisplay* d = find(id);
    if (!d || !d->online) return DisplayError::IllegalArgument;
    if (!red || !green || !blue || !sampleCount) return DisplayError::IllegalArgument;
    if (faults.gammaRead.count(id)) return DisplayError::Failure;
    if (d->gammaCapacity == 0) return DisplayError::NoneAvailable;
    return DisplayError::Success;
}

quint32 SimDesktop::filledCount(const SimDisplay& d, int channel, quint32 capacity)
{
    const std::vector<float>& live = d.gamma[std::size_t(channel)];
    // A display whose tables were never set counts as full: 256 entries of capacity and room for
    // 1024 give 256, room for 100 gives 100.
    return std::min<quint32>(capacity, live.empty() ? d.gammaCapacity : quint32(live.size()));
}

float SimDesktop::liveEntry(const SimDisplay& d, int channel, quint32 j)
{
    const std::vector<float>& live = d.gamma[std::size_t(channel)];
    if (!live.empty()) return live[j];
    // Tables nobody has set yet hold the identity ramp of the display's capacity.
    const double last = double(d.gammaCapacity - 1);
    // With a capacity of 256, entry 51 is 51 / 255 = 0.2 and the last entry is exactly 1. A
    // single-entry table would divide by zero, so it holds 1. A capacity of 0 does not get here,
    // since readable refuses it.
    return last > 0 ? float(double(j) / last) : 1.0f;
}

quint32 SimDesktop::reportedCount(DisplayID id, quint32 filled, quint32 capacity) const
{
    // A reported count never exceeds the caller's tables: the system does not write past them.
    if (auto it = faults.sampleCount.find(id); it != faults.sampleCount.end()) return std::min(it->second, capacity);
    return filled;
}

DisplayError SimDesktop::read(DisplayID id, quint32 capacity, float* red, float* green, float* blue,
                              quint32* sampleCount) const
{
    if (const DisplayError e = readable(id, red, green, blue, sampleCount); e != DisplayError::Success) return e;
    // readable has already found the display, so this lookup cannot give null.
    const SimDisplay& d = *find(id);

    float* out[3] = {red, green, blue};
    quint32 filled = 0;
    for (int c = 0; c < 3; ++c) {
        filled = filledCount(d, c, capacity);
        const std::vector<float>& live = d.gamma[std::size_t(c)];
        if (live.empty())
            for (quint32 j = 0; j < filled; ++j) out[c][j] = liveEntry(d, c, j);
        else
            std::copy_n(live.begin(), filled, out[c]);
    }
    *sampleCount = reportedCount(id, filled, capacity);
    return DisplayError::Success;
}

DisplayError SimDesktop::readSamples(DisplayID id, quint32 capacity, quint32 parts, float* red, float* green,
                                     float* blue, quint32* sampleCount) const
{
    if (const DisplayError e = readable(id, red, green, blue, sampleCount); e != DisplayError::Success) return e;
    const SimDisplay& d = *find(id);

    // Only the asked entries are looked at; entries a full read leaves unfilled read as 0.
    const quint32 count = reportedCount(id, filledCount(d, 2, capacity), capacity);
    float* out[3] = {red, green, blue};
    for (int c = 0; c < 3; ++c) {
        const quint32 filled = filledCount(d, c, capacity);
        // Both ends are included, so each output array needs room for parts + 1 entries, whatever
        // the capacity is.
        for (quint32 s = 0; s <= parts; ++s) {
            const quint64 at = samplePlace(s, parts, count);
            out[c][s] = at < filled ? liveEntry(d, c, quint32(at)) : 0.0f;
        }
    }
    *sampleCount = count;
    return DisplayError::Success;
}

DisplayError SimDesktop::write(DisplayID id, quint32 count, const float* red, const float* green,
                               const float* blue)
{
    ++gammaWrites[id];
    SimDisplay* d = find(id);
    if (!d || !d->online) return DisplayError::IllegalArgument;
    if (!red || !green || !blue) return DisplayError::IllegalArgument;
    // A count below the capacity is accepted and makes the live tables that short; later reads
    // then fill and report no more than that.
    if (count == 0 || count > d->gammaCapacity) return DisplayError::IllegalArgument;
    if (faults.gammaWrite.count(id)) return DisplayError::Failure;

    const bool perturbed = faults.readBackDiffers.count(id) > 0;
    const float* in[3] = {red, green, blue};
    for (int c = 0; c < 3; ++c) {
        d->gamma[c].assign(in[c], in[c] + count);
        if (perturbed)
            for (float& v : d->gamma[c]) v *= readBackFactor;
    }
    // Reached only after the tables are stored: a refused write leaves the pending bytes waiting
    // for the next one.
    if (auto pending = pendingRecords.find(id); pending != pendingRecords.end()) {
        records[id] = std::move(pending->second);
        pendingRecords.erase(pending);
    }
    return DisplayError::Success;
}

bool SimDesktop::keepRecord(DisplayID id, const QByteArray& bytes)
{
    if (!find(id)) return false;
    // Empty bytes drop both the kept and the pending record at once, while other bytes wait for a
    // write and replace those already waiting. Until then record still returns the older bytes.
    if (bytes.isEmpty()) {
        records.erase(id);
        pendingRecords.erase(id);
    } else {
        pendingRecords[id] = bytes;
    }
    return true;
}

std::optional<QByteArray> SimDesktop::record(DisplayID id) const
{
    if (auto it = records.find(id); it != records.end()) return it->second;
    return std::nullopt;
}
