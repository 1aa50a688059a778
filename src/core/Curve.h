#pragma once

// The three gamma transfer tables of one display (red, green, blue). Entry j of a table of
// n entries is the output level (0 black, 1 full) for the input j / (n - 1). Curves are
// compared with `agrees`, never with ==.

#include "platform/DisplayTypes.h"
#include "platform/qt/PropertyList.h"

namespace PropertyList {
class ValueNode;
class ViewNode;
}

#include <optional>
#include <vector>

struct Curve {
    // Tells values apart without comparing their tables: every construction, copy, move and
    // assignment of a curve draws a number never drawn before, so two curves that carry
    // the same stamp hold the same tables. Code that changes `rgb` in place calls `renew`.
    class Stamp {
    public:
        Stamp() : value_(next()) {}
        Stamp(const Stamp&) : value_(next()) {}
        Stamp& operator=(const Stamp&)
        {
            value_ = next();
            return *this;
        }
        void renew() { value_ = next(); }
        quint64 value() const { return value_; }

    private:
        static quint64 next();
        quint64 value_;
    };

    std::vector<std::vector<float>> rgb;
    Stamp stamp{};

    // The display's live tables: three of one length in 2...65536, each ending above 0.1;
    // none otherwise or when the platform cannot read them.
    static std::optional<Curve> read(DisplayID id);
    // The same into `into`, reusing its room; false, with `into` unspecified, where `read`
    // gives none.
    static bool readInto(DisplayID id, Curve& into);
    // Whether both hold the same tables bit for bit.
    bool sameTables(const Curve& other) const;
    // Sets the display's tables to this curve; false when the platform refuses or the curve
    // has fewer than three tables or a green or blue table shorter than the red one.
    bool write(DisplayID id) const;
    // The tables this curve (the base) becomes under the 17-value vector `v`. With `neutral`
    // the base itself is returned, bit for bit; a vector of another length, or a base
    // without three non-empty tables, also gives the base unchanged.
    Curve adjusted(const std::vector<double>& v) const;
    // The same into `out`, reusing the room of its tables (a drag adjusts at every step);
    // `out` gets a new stamp.
    void adjustInto(const std::vector<double>& v, Curve& out) const;
    // Whether both curves match within 0.012 at 15 sample points per channel, each sampled
    // by its own length. Curves without three non-empty tables never agree.
    bool agrees(const Curve& other) const;
    // Whether `read(id)` would give tables that agree with `wanted`, found by reading only
    // the entries that decide it, so that checking a display costs the same at any table
    // size. False wherever `read` gives none.
    static bool liveAgrees(DisplayID id, const Curve& wanted);

    // {"rgb": [[reals], [reals], [reals]]}. Decoding checks the types only: the shape of a
    // stored curve is for its reader to check.
    PlistValue encode() const;
    // The same for writing, the tables referred to rather than copied.
    PropertyList::Draft draft() const;
    static std::optional<Curve> decode(const PlistValue& value);
    // The same from a binary property list read in place, without a value per entry.
    static std::optional<Curve> decode(const PropertyList::ViewNode& value);
    static std::optional<Curve> decode(const PropertyList::ValueNode& value);
};
