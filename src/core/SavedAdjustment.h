#pragma once

// The stored colour state of one display across quit and relaunch, keyed by the display's
// token in the session memory.

#include "core/Curve.h"
#include "platform/qt/PropertyList.h"

#include <QUuid>
#include <optional>
#include <vector>

struct SavedAdjustment {
    std::vector<double> values;         // the 17-value adjustment vector
    double saturation = 1;              // 1 = neutral
    std::optional<QUuid> active;        // the look active on the display
    std::optional<Curve> retainedBase;  // the held base curve, when it was kept at quit

    // A dictionary with "values" and "saturation", plus "active" (the UUID's upper-case
    // text) and "retainedBase" only when present.
    PlistValue encode() const;
    // Types only: "values" must be an array of numbers and "saturation" a number; an
    // optional key that is present must be well formed; other keys are ignored.
    static std::optional<SavedAdjustment> decode(const PlistValue& value);
};
