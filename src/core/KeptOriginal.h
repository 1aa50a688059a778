#pragma once

// What a display showed before this program first adjusted it, kept with the display's
// server state (Gamma::keepRecord) from just before the first adjusted write until the
// original is back: the original curve, and the vectors of the last two adjusted writes,
// so that a start after a run that ended at any moment can tell its own adjusted tables
// from tables someone else set while it was not running.

#include "core/Curve.h"

#include <QByteArray>
#include <optional>
#include <vector>

struct KeptOriginal {
    Curve original;
    std::vector<std::vector<double>> shown; // newest first, at most two

    // `values` becomes the newest vector shown.
    void showing(const std::vector<double>& values);
    // The vector of ours whose adjustment of the original `live` shows (newest first);
    // none when it shows something else.
    std::optional<std::vector<double>> shownOn(const Curve& live) const;

    // "QVK1", the table length n and the number of vectors as little-endian 32-bit
    // integers, each vector's 17 values as little-endian 64-bit reals, then the three
    // tables' n entries as little-endian 32-bit reals.
    QByteArray encode() const;
    // None unless the bytes are exactly that, with n in 2...65536, one or two vectors and
    // finite numbers only.
    static std::optional<KeptOriginal> decode(const QByteArray& bytes);

    // The last encoding, for the next: a drag writes the record at every step with the
    // same original, so only the vectors are written again while the original carries
    // the stamp it had then (a change of its tables renews it) and the count of vectors
    // is the same. A caller's copy of earlier bytes stays as it was (they are shared
    // until written).
    struct Encoded {
        QByteArray bytes;
        quint64 stamp = 0;
        std::size_t vectors = 0;
    };
    mutable Encoded encoded{};
    // The stamp of a curve known to hold the original's tables (the base it was taken
    // from), so that a drag's steps need not compare them.
    quint64 sameAs = 0;
};
