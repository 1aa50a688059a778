// The property-list decoder (binary and XML): whatever decodes must encode, and the
// encoding must decode to an equal value that encodes to the same bytes.

#include "platform/qt/PropertyList.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QByteArray first;
    {
        const std::optional<PlistValue> value = PropertyList::decode(bytes);
        if (!value) return 0;
        const std::optional<QByteArray> encoded = PropertyList::encodeBinary(*value);
        if (!encoded) std::abort();
        first = *encoded;
        // Small trees are also compared as values; large ones by their bytes only, so two
        // trees of a million values are never held at once.
        if (first.size() < (1 << 20)) {
            const std::optional<PlistValue> back = PropertyList::decode(first);
            if (!back || !(*back == *value)) std::abort();
        }
    }
    const std::optional<PlistValue> again = PropertyList::decode(first);
    if (!again) std::abort();
    const std::optional<QByteArray> second = PropertyList::encodeBinary(*again);
    if (!second || *second != first) std::abort();
    return 0;
}
