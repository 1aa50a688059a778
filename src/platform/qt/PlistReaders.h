#pragma once

// The binary and XML readers behind PropertyList::decode.

#include "platform/qt/PropertyList.h"

#include <QByteArray>
#include <optional>

namespace PropertyList {
bool isBinary(const QByteArray& bytes);
std::optional<PlistValue> decodeBinary(const QByteArray& bytes, Limits limits);
std::optional<PlistValue> decodeXml(const QByteArray& bytes, Limits limits);
std::optional<PlistValue> decodeXml(const XmlSource& source, Limits limits);
} // namespace PropertyList
