// The session memory as start-up reads it: the records that decode must encode and read
// back as the same records, and the whole memory must survive a write and a read. Reading
// the bytes in place must give what decoding them into values and then into records gives.

#include "core/SavedAdjustment.h"
#include "platform/qt/PropertyList.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::map<QString, SavedAdjustment> memory = SavedAdjustment::decodeMemory(bytes);
    std::map<QString, SavedAdjustment> throughValues;
    if (const std::optional<PlistValue> root = PropertyList::decode(bytes); root && root->isDictionary())
        for (const auto& [token, value] : root->toDictionary())
            if (std::optional<SavedAdjustment> entry = SavedAdjustment::decode(value)) throughValues.emplace(token, *entry);
    if (throughValues.size() != memory.size()) std::abort();
    for (auto a = memory.begin(), b = throughValues.cbegin(); a != memory.end(); ++a, ++b) {
        if (a->first != b->first || !(a->second.encode() == b->second.encode())) std::abort();
    }
    if (memory.empty()) return 0;
    const std::optional<QByteArray> encoded = SavedAdjustment::encodeMemory(memory);
    if (!encoded) std::abort();
    const std::map<QString, SavedAdjustment> back = SavedAdjustment::decodeMemory(*encoded);
    if (back.size() != memory.size()) std::abort();
    for (auto a = memory.begin(), b = back.begin(); a != memory.end(); ++a, ++b) {
        if (a->first != b->first || !(a->second.encode() == b->second.encode())) std::abort();
    }
    return 0;
}
