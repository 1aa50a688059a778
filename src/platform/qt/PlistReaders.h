#pragma once

// The binary and XML readers behind PropertyList::decode.

#include "platform/qt/PlistValue.h"

#include <QByteArray>
#include <optional>

namespace PropertyList {
bool isBinary(const QByteArray& bytes);
std::optional<PlistValue> decodeBinary(const QByteArray& bytes);
std::optional<PlistValue> decodeXml(const QByteArray& bytes);
} // namespace PropertyList
