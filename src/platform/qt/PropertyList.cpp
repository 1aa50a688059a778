#include "platform/qt/PropertyList.h"

#include "platform/qt/PlistReaders.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace PropertyList {

namespace {

Limits withinGeneral(Limits limits)
{
    // Never beyond the general limits, which the readers' counters are sized for.
    limits.nodes = std::min(limits.nodes, maxNodes);
    limits.payloadBytes = std::min(limits.payloadBytes, maxPayloadBytes);
    return limits;
}

// Up to `want` bytes from the descriptor's current place; fewer only at its end.
qsizetype readUpTo(int fd, char* into, qsizetype want)
{
    qsizetype got = 0;
    while (got < want) {
        const ssize_t n = ::read(fd, into + got, size_t(want - got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += n;
    }
    return got;
}

} // namespace

std::optional<PlistValue> decodeFile(int fd, qint64 size, Limits limits)
{
    limits = withinGeneral(limits);
    QByteArray head(8, Qt::Uninitialized);
    const qsizetype got = readUpTo(fd, head.data(), head.size());
    if (got <= 0) return std::nullopt;
    head.resize(got);
    if (isBinary(head)) {
        // The binary form is read whole, one byte over the size to notice a file that grew.
        QByteArray bytes(qsizetype(size) + 1, Qt::Uninitialized);
        std::memcpy(bytes.data(), head.constData(), size_t(std::min<qsizetype>(got, bytes.size())));
        const qsizetype rest = got >= bytes.size() ? 0 : readUpTo(fd, bytes.data() + got, bytes.size() - got);
        if (rest < 0 || got + rest > size) return std::nullopt;
        bytes.resize(got + rest);
        return decodeBinary(bytes, limits);
    }
    qint64 total = 0;
    bool first = true;
    const XmlSource source = [&](QByteArray& next) {
        if (first) {
            first = false;
            next = head;
            total = head.size();
            return 1;
        }
        next.resize(1 << 16);
        const qsizetype n = readUpTo(fd, next.data(), next.size());
        if (n < 0) return -1;
        total += n;
        if (total > size) return -1; // it grew while being read
        next.resize(n);
        return n == 0 ? 0 : 1;
    };
    return decodeXml(source, limits);
}

std::optional<PlistValue> decode(const QByteArray& bytes, Limits limits)
{
    if (bytes.isEmpty()) return std::nullopt;
    limits = withinGeneral(limits);
    return isBinary(bytes) ? decodeBinary(bytes, limits) : decodeXml(bytes, limits);
}

} // namespace PropertyList
