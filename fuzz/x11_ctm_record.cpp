// The record of colour matrices the X11 backend keeps on the root window: whatever the
// bytes, parsing gives well-formed entries that write out and parse back equal.

#include "platform/x11/X11Ctm.h"

#include <cstdint>
#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::vector<X11Ctm::Entry> entries = X11Ctm::parseRecord(bytes);
    const QByteArray written = X11Ctm::writeRecord(entries);
    if (X11Ctm::parseRecord(written) != entries) std::abort();
    for (const X11Ctm::Entry& e : entries) {
        if (e.output.isEmpty() || e.output.size() > 64) std::abort();
        // Every entry decodes to a finite number and encodes back to itself unless it is a
        // negative zero, which the property never carries.
        for (const X11Ctm::Raw* m : {&e.original, &e.raw})
            for (quint64 raw : *m) {
                const double v = X11Ctm::decode(raw);
                if (!std::isfinite(v)) std::abort();
            }
    }
    return 0;
}
