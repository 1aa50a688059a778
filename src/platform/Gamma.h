#pragma once

// Gamma transfer tables of a display, three tables of 32-bit floats (red, green, blue).

#include "DisplayTypes.h"

#include <QByteArray>
#include <optional>

class Gamma {
public:
    virtual ~Gamma() = default;

    // How many entries one table of the display holds; 0 when it has no gamma.
    virtual quint32 capacity(DisplayID id) const = 0;
    // Reads up to `capacity` entries into each table; `sampleCount` receives how many
    // entries were filled.
    virtual DisplayError read(DisplayID id, quint32 capacity, float* red, float* green, float* blue,
                              quint32* sampleCount) const = 0;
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
