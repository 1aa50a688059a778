#pragma once

// Gamma transfer tables of a display, three tables of 32-bit floats (red, green, blue).

#include "DisplayTypes.h"

#include <QByteArray>
#include <optional>
#include <vector>

class Gamma {
public:
    virtual ~Gamma() = default;

    // How many entries one table of the display holds; 0 when it has no gamma.
    virtual quint32 capacity(DisplayID id) const = 0;
    // Reads up to `capacity` entries into each table; `sampleCount` receives how many
    // entries were filled.
    virtual DisplayError read(DisplayID id, quint32 capacity, float* red, float* green, float* blue,
                              quint32* sampleCount) const = 0;
    // Reads what `read` with the same `capacity` would give at the entries
    // s * (count - 1) / parts of each table, s = 0...parts (integer division; entry `parts`
    // is the last), where count is the number `read` reports; `parts` + 1 entries go into
    // each table. For a caller that looks at a few entries of tables that may hold 65536:
    // the simulated desktop reads those entries alone, a server's ramps are fetched whole
    // but converted only where asked. Where the count is below 2 the entries are
    // unspecified.
    virtual DisplayError readSamples(DisplayID id, quint32 capacity, quint32 parts, float* red, float* green,
                                     float* blue, quint32* sampleCount) const
    {
        if (!red || !green || !blue || !sampleCount) return DisplayError::IllegalArgument;
        std::vector<float> rgb[3];
        for (auto& table : rgb) table.resize(capacity);
        const DisplayError error = read(id, capacity, rgb[0].data(), rgb[1].data(), rgb[2].data(), sampleCount);
        if (error != DisplayError::Success) return error;
        float* out[3] = {red, green, blue};
        for (int c = 0; c < 3; ++c)
            for (quint32 s = 0; s <= parts; ++s) {
                const quint64 at = samplePlace(s, parts, *sampleCount);
                out[c][s] = at < capacity ? rgb[c][at] : 0.0f;
            }
        return DisplayError::Success;
    }
    // The entry that sample s of `readSamples` is in a table of `count` entries.
    static quint64 samplePlace(quint32 s, quint32 parts, quint64 count)
    {
        return parts > 0 && count > 0 ? quint64(s) * (count - 1) / parts : 0;
    }
    // Writes `count` entries of each table.
    virtual DisplayError write(DisplayID id, quint32 count, const float* red, const float* green,
                               const float* blue) = 0;

    // A record kept with the display's tables where it lives exactly as long as they do
    // (on X11 a property of the server's root window), so that a run that ends at any
    // moment leaves what the next start needs to undo its tables. The record goes out with
    // the display's next table write, in the same request stream, so that a kill can never
    // leave one without the other; empty bytes remove it at once. False where the platform
    // cannot keep records.
    virtual bool keepRecord(DisplayID, const QByteArray&) { return false; }
    // The record kept for the display; none when there is none.
    virtual std::optional<QByteArray> record(DisplayID) const { return std::nullopt; }
};
