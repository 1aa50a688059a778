// The looks file as an import reads it: decoded, merged into an empty list and into a list
// holding what was just merged. Invariants: a decoded file encodes again and decodes to
// equal looks; a merged list holds only looks that pass every content check, and the same
// file merges again into it.

#include "looks/LookValues.h"
#include "looks/PresetFile.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > size_t(PresetFile::maxBytes)) return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<PresetFile> file = PresetFile::decode(bytes);
    if (!file) return 0;

    const std::optional<QByteArray> encoded = file->encode();
    if (encoded) {
        const std::optional<PresetFile> again = PresetFile::decode(*encoded);
        if (!again || again->version != file->version || again->presets != file->presets) abort();
    }

    const std::optional<std::vector<Look>> merged = file->merging({});
    if (!merged) return 0;
    if (merged->empty() || merged->size() > file->presets.size()) abort();
    for (const Look& look : *merged) {
        if (!validValues(look.values) || !(look.sat >= 0 && look.sat <= 2)) abort();
        if (look.parts)
            for (const ProfilePart& part : *look.parts)
                if (!part.valid()) abort();
        if (look.workspace && !look.workspace->valid()) abort();
    }
    const std::optional<std::vector<Look>> twice = file->merging(*merged);
    if (!twice || twice->size() < merged->size()) abort();
    return 0;
}
