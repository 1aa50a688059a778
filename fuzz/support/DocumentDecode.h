#pragma once

// The looks read through Qt's JSON document and the strict getters: the reference the
// direct reader (JsonReader) is held against, and the exact comparison for that check
// (doubles bit for bit, texts unit for unit, which the records' own equality does not do).

#include "looks/JsonReader.h"

namespace DocumentDecode {

std::optional<std::vector<Look>> lookList(const QByteArray& bytes);
std::optional<JsonReader::LooksFile> looksFile(const QByteArray& bytes);

bool identical(const std::optional<std::vector<Look>>& a, const std::optional<std::vector<Look>>& b);
bool identical(const std::optional<JsonReader::LooksFile>& a, const std::optional<JsonReader::LooksFile>& b);

} // namespace DocumentDecode
