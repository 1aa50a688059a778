#pragma once

// The stored colour state of one display across quit and relaunch, keyed by the display's
// token in the session memory.

#include "core/Curve.h"
#include "platform/qt/PropertyList.h"

#include <QByteArray>
#include <QString>
#include <QUuid>
#include <map>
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
    // The same for writing, the held curve's tables referred to rather than copied.
    PropertyList::Draft draft() const;
    // Types only: "values" must be an array of numbers and "saturation" a number; an
    // optional key that is present must be well formed; other keys are ignored.
    static std::optional<SavedAdjustment> decode(const PlistValue& value);

    // The stored session memory: a binary property list from display token to record.
    static std::optional<QByteArray> encodeMemory(const std::map<QString, SavedAdjustment>& memory);
    // Entry by entry: a record that does not decode is skipped and the others are kept, so
    // one damaged record cannot cost every other display its memory. Empty when the bytes
    // are not a property list with a dictionary at its root.
    static std::map<QString, SavedAdjustment> decodeMemory(const QByteArray& bytes);

private:
    template <typename Node>
    static std::optional<SavedAdjustment> decodeRecord(const Node& value);
};
