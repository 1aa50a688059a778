#include "platform/qt/PropertyList.h"

#include "platform/qt/PlistReaders.h"

namespace PropertyList {

std::optional<PlistValue> decode(const QByteArray& bytes)
{
    if (bytes.isEmpty()) return std::nullopt;
    return isBinary(bytes) ? decodeBinary(bytes) : decodeXml(bytes);
}

} // namespace PropertyList
