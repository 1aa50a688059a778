// The property-list decoder (binary and XML): whatever decodes must encode, and the
// encoding must decode to an equal value that encodes to the same bytes. A file read
// through its descriptor (XML parsed as it is read) decodes exactly as its bytes do.

#include "platform/qt/PropertyList.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QByteArray first;
    {
        const std::optional<PlistValue> value = PropertyList::decode(bytes);
        static const int file = ::memfd_create("property-list", MFD_CLOEXEC);
        if (file >= 0 && ::ftruncate(file, 0) == 0 && ::pwrite(file, data, size, 0) == ssize_t(size)
            && ::lseek(file, 0, SEEK_SET) == 0) {
            const std::optional<PlistValue> fromFile = PropertyList::decodeFile(file, qint64(size));
            if (fromFile.has_value() != value.has_value() || (value && !(*fromFile == *value))) std::abort();
        }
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
