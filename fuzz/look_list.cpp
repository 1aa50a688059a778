// The stored list of looks (with their parts, calibration times and workspaces): a list
// that decodes must encode, and its encoding must decode to an equal list.

#include "looks/Look.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<std::vector<Look>> looks = Look::decodeList(bytes);
    if (!looks) return 0;
    const std::optional<QByteArray> encoded = Look::encodeList(*looks);
    if (!encoded) std::abort();
    const std::optional<std::vector<Look>> back = Look::decodeList(*encoded);
    if (!back || *back != *looks) std::abort();
    return 0;
}
