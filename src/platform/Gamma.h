#pragma once

// Gamma transfer tables of a display, three tables of 32-bit floats (red, green, blue).

#include "DisplayTypes.h"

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
};
