// The gamma record kept on the server, as a start reads it (anyone on the server can write
// it): what decodes encodes back to the same bytes and has the promised shape.

#include "core/KeptOriginal.h"
#include "core/Tables.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<KeptOriginal> kept = KeptOriginal::decode(bytes);
    if (!kept) return 0;
    if (kept->encode() != bytes) std::abort();
    if (kept->shown.empty() || kept->shown.size() > 2 || kept->original.rgb.size() != 3) std::abort();
    const std::size_t n = kept->original.rgb[0].size();
    if (n < 2 || n > 65536) std::abort();
    for (const auto& table : kept->original.rgb)
        if (table.size() != n) std::abort();
    for (const auto& v : kept->shown)
        if (v.size() != neutral.size()) std::abort();
    // Judging a live curve against the record must not fail whatever the record holds.
    kept->shownOn(kept->original);
    return 0;
}
