/*
 * Keeps a curve together with the value vectors last shown on it, and turns both into a byte
 * record and back. New vectors enter at the front, and a live curve is matched by adjusting the
 * kept one again with each of them. Encoding and decoding share one layout: magic, entry count,
 * vector count, the vectors as doubles, then three tables of floats. A change to that layout must
 * be made on both sides, size formula included.
 */
#include "core/KeptOriginal.h"

#include "core/Tables.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const QByteArray magic = QByteArrayLiteral("QVK1");
// Also bounds the vector count that decode accepts, so lowering it makes stored records with more
// vectors unreadable.
constexpr std::size_t maxShown = 2;

// Writes `v` at `at` as little-endian bytes and moves past it.
template <typename T>
void put(char*& at, T v)
{
    qToLittleEndian(v, at);
    at += sizeof(T);
}

// Does no bounds check: the caller must have compared the length first.
template <typename T>
T take(const char*& at)
{
    const T v = qFromLittleEndian<T>(at);
    at += sizeof(T);
    return v;
}

} // namespace

void KeptOriginal::showing(const std::vector<double>& values)
{
    if (!shown.empty() && shown.front() == values) return;
    // The oldest vector's room takes the newest, so that a drag's steps allocate nothing.
    if (shown.size() < maxShown) shown.emplace_back();
    std::rotate(shown.rbegin(), shown.rbegin() + 1, shown.rend());
    shown.front() = values;
}

std::optional<std::vector<double>> KeptOriginal::shownOn(const Curve& live) const
{
    // Newest first, so if two vectors give agreeing curves the later one is returned.
    for (const std::vector<double>& v : shown)
        if (live.agrees(original.adjusted(v))) return v;
    return std::nullopt;
}

QByteArray KeptOriginal::encode() const
{
    // The record goes out with every adjusted write, a slider step's among them: its bytes
    // are written in place into the room of the last encoding, the tables only when they
    // are not already there.
    const std::size_t n = original.rgb.empty() ? 0 : original.rgb[0].size();
    const qsizetype size = magic.size() + 8 + qsizetype(shown.size() * neutral.size()) * 8 + 3 * qsizetype(n) * 4;
    // The tables lie behind the vectors, so their bytes can stay only if the vector count is
    // unchanged too. This relies on the stamp changing whenever the tables do.
    const bool sameTables = encoded.stamp == original.stamp.value() && encoded.vectors == shown.size()
                         && encoded.bytes.size() == size;
    if (!sameTables) {
        encoded.bytes = QByteArray(size, Qt::Uninitialized);
        encoded.stamp = original.stamp.value();
        encoded.vectors = shown.size();
    }
    // If a caller still holds the array returned last time, data() detaches first, so that copy
    // keeps its contents.
    char* at = encoded.bytes.data();
    std::memcpy(at, magic.constData(), std::size_t(magic.size()));
    at += magic.size();
    put(at, quint32(n));
    put(at, quint32(shown.size()));
    for (const std::vector<double>& v : shown) {
        if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN && v.size() == neutral.size()) {
            // The values' own bytes are their little-endian encoding.
            std::memcpy(at, v.data(), v.size() * 8);
            at += v.size() * 8;
            continue;
        }
        // A vector of another length is cut or padded with zeros, which keeps the record at the
        // size computed above.
        for (std::size_t i = 0; i < neutral.size(); ++i) {
            quint64 bits = 0;
            const double d = i < v.size() ? v[i] : 0.0;
            std::memcpy(&bits, &d, 8);
            put(at, bits);
        }
    }
    if (sameTables) return encoded.bytes;
    for (std::size_t c = 0; c < 3; ++c) {
        const float* table = c < original.rgb.size() ? original.rgb[c].data() : nullptr;
        // The first channel sets n; a shorter or missing one is filled up with zeros, since the
        // new buffer starts uninitialized.
        const std::size_t have = table ? std::min(n, original.rgb[c].size()) : 0;
        if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
            // The entries' own bytes are their little-endian encoding.
            if (have > 0) std::memcpy(at, table, have * 4);
            if (n > have) std::memset(at + have * 4, 0, (n - have) * 4);
            at += n * 4;
        } else {
            for (std::size_t j = 0; j < n; ++j) {
                quint32 bits = 0;
                const float f = j < have ? table[j] : 0.0f;
                std::memcpy(&bits, &f, 4);
                put(at, bits);
            }
        }
    }
    return encoded.bytes;
}

std::optional<KeptOriginal> KeptOriginal::decode(const QByteArray& bytes)
{
    const qsizetype header = magic.size() + 8;
    if (bytes.size() < header || !bytes.startsWith(magic)) return std::nullopt;
    const char* at = bytes.constData() + magic.size();
    const quint32 n = take<quint32>(at);
    const quint32 k = take<quint32>(at);
    // Checked before n and k size any allocation. A record encoded without tables has n = 0 and is
    // refused here.
    if (n < 2 || n > 65536 || k < 1 || k > maxShown) return std::nullopt;
    const qsizetype size = header + qsizetype(k) * qsizetype(neutral.size()) * 8 + 3 * qsizetype(n) * 4;
    // An exact match means the reads below end precisely at the last byte. With n = 256 the tables
    // account for 3 * 256 * 4 = 3072 of them.
    if (bytes.size() != size) return std::nullopt;

    KeptOriginal kept;
    for (quint32 i = 0; i < k; ++i) {
        std::vector<double> v(neutral.size());
        for (double& d : v) {
            const quint64 bits = take<quint64>(at);
            std::memcpy(&d, &bits, 8);
            if (!std::isfinite(d)) return std::nullopt;
        }
        kept.shown.push_back(std::move(v));
    }
    kept.original.rgb.assign(3, std::vector<float>(n));
    for (std::vector<float>& table : kept.original.rgb)
        for (float& f : table) {
            const quint32 bits = take<quint32>(at);
            std::memcpy(&f, &bits, 4);
            if (!std::isfinite(f)) return std::nullopt;
        }
    return kept;
}
