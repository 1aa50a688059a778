#pragma once

// A direct JSON reader for stored and exported records: it reads the bytes straight into
// looks in one pass, checking the grammar as it converts, without building a document first,
// and takes and refuses exactly what Qt's parser followed by the strict getters takes and
// refuses (the last of duplicate keys wins, numbers are read by Qt's own conversions, strings
// are checked as UTF-8 and read as Qt reads them, nesting stops at 1024).

#include "looks/Look.h"

#include <QByteArray>
#include <optional>
#include <vector>

namespace JsonReader {

// A JSON array of looks; none when the bytes are not one or any look fails.
std::optional<std::vector<Look>> lookList(const QByteArray& bytes);

// The looks file: "presets" (an array of looks) and "version" (an integral number).
struct LooksFile {
    qint64 version = 0;
    std::vector<Look> presets;
};
std::optional<LooksFile> looksFile(const QByteArray& bytes);

} // namespace JsonReader
