// A workspace's saved display setup as a look holds it: one that decodes must encode and
// decode equal.

#include "looks/StrictJson.h"
#include "looks/Workspace.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QJsonObject> object = StrictJson::parseObject(bytes);
    if (!object) return 0;
    const std::optional<Workspace> workspace = Workspace::fromJson(*object);
    if (!workspace) return 0;
    const std::optional<Workspace> back = Workspace::fromJson(StrictJson::parseObject(StrictJson::compact(workspace->toJson())).value_or(QJsonObject()));
    if (!back || !(*back == *workspace)) std::abort();
    return 0;
}
