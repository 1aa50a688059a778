#pragma once

// The export and import file: one JSON object holding a format version and the looks in
// their stored JSON form. Decoding checks only structure and types; `merging` makes every
// content check and rejects the whole file on the first fault.

#include "looks/Look.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

struct PresetFile {
    qint64 version = 1;
    std::vector<Look> presets;

    // The largest file an import reads: 8 MiB.
    static constexpr qint64 maxBytes = 8388608;
    static constexpr std::size_t maxLooks = 1000;

    // Pretty-printed with sorted keys at every level (the export), or compact; none when a
    // look holds a non-finite number.
    std::optional<QByteArray> encode(bool pretty = true) const;
    // The same file of `looks`, written from the list where it is, without a copy.
    static std::optional<QByteArray> encode(const std::vector<Look>& looks, qint64 version, bool pretty = true);
    // "presets" (an array of looks) and "version" (an integral number) required; none on
    // anything else that is not a well-formed file.
    static std::optional<PresetFile> decode(const QByteArray& bytes);

    // `current` followed by the file's new looks, after normalising and validating every
    // look of the file; none (nothing kept) when the version is not 1, the file holds no
    // look or more than 1000, or any look is unacceptable. Duplicates are skipped, a
    // colliding id is renewed and a colliding name gets a counter.
    std::optional<std::vector<Look>> merging(const std::vector<Look>& current) const;

    // At most `maxBytes` bytes of a regular file; none when the path is not a regular file,
    // its size is unknown or too large, it cannot be read, or it has grown past the bound
    // while being read.
    static std::optional<QByteArray> readBounded(const QString& path);

    // The self-check of the file's round trip, collisions, rejection, offline overwrite and
    // the undo history over the store.
    static void test();
};
