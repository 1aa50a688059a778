// The stored session memory byte for byte: a fixed memory must encode to the very bytes
// earlier versions stored (so a store written by one version reads the same in another),
// and those bytes must decode back to the memory bit for bit.

#include "core/SavedAdjustment.h"
#include "core/Tables.h"
#include "platform/qt/PropertyList.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <bit>
#include <limits>

namespace {

// Tables with the awkward numbers too: negative zero, a subnormal, the largest float, a
// NaN, values above 1.
Curve curve(int entries, int seed)
{
    Curve c;
    for (int ch = 0; ch < 3; ++ch) {
        std::vector<float> t(static_cast<size_t>(entries));
        for (int i = 0; i < entries; ++i) t[size_t(i)] = float(i) / float(entries - 1) * (1.0f - 0.01f * float(ch + seed));
        if (entries > 8) {
            t[1] = -0.0f;
            t[2] = std::numeric_limits<float>::denorm_min();
            t[3] = std::numeric_limits<float>::max();
            t[4] = std::numeric_limits<float>::quiet_NaN();
            t[5] = 1.5f;
        }
        c.rgb.push_back(std::move(t));
    }
    return c;
}

std::vector<double> values(int seed)
{
    std::vector<double> v = neutral;
    v[0] = 100 - seed;
    v[1] = seed / 3.0;
    v[6] = -35.25 + seed;
    v[13] = 0.1 * seed;
    return v;
}

QUuid uuid(int seed) { return QUuid(quint32(0x0a1b2c3d + seed), 0x4e5f, 0x4a6b, 0x8c, 0x7d, 0x9e, 0x0f, 0x1a, 0x2b, 0x3c, quint8(seed)); }

// Sixteen displays of every kind of record: with and without a look, with and without a
// held curve of 4096 entries, one with a short curve, tokens in and beyond ASCII.
std::map<QString, SavedAdjustment> largeMemory()
{
    std::map<QString, SavedAdjustment> m;
    for (int d = 0; d < 16; ++d) {
        SavedAdjustment entry{values(d), 1.0 + d / 8.0, std::nullopt, std::nullopt};
        if (d % 2 == 0) entry.active = uuid(d);
        if (d % 4 != 3) entry.retainedBase = curve(d == 5 ? 2 : 4096, d);
        const QString token = d == 7 ? QStringLiteral("모니터-토큰-%1").arg(d) : QStringLiteral("display-token-%1").arg(d);
        m[token] = std::move(entry);
    }
    return m;
}

std::map<QString, SavedAdjustment> smallMemory()
{
    return {{QStringLiteral("37D8832A-2D66-02CA-B9F7-8F30A301B230"), SavedAdjustment{values(3), 0.75, uuid(1), curve(16, 1)}},
            {QStringLiteral("9C1E5B7A"), SavedAdjustment{neutral, 1.0, std::nullopt, std::nullopt}}};
}

std::string sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::bit_cast<quint32>(a[i]) != std::bit_cast<quint32>(b[i])) return false;
    return true;
}

void expectSame(const std::map<QString, SavedAdjustment>& back, const std::map<QString, SavedAdjustment>& memory)
{
    ASSERT_EQ(back.size(), memory.size());
    for (const auto& [token, entry] : memory) {
        ASSERT_TRUE(back.count(token)) << token.toStdString();
        const SavedAdjustment& got = back.at(token);
        EXPECT_EQ(got.values, entry.values);
        EXPECT_EQ(got.saturation, entry.saturation);
        EXPECT_EQ(got.active, entry.active);
        ASSERT_EQ(got.retainedBase.has_value(), entry.retainedBase.has_value());
        if (!entry.retainedBase) continue;
        ASSERT_EQ(got.retainedBase->rgb.size(), 3u);
        for (int c = 0; c < 3; ++c) EXPECT_TRUE(sameBits(got.retainedBase->rgb[c], entry.retainedBase->rgb[c]));
    }
}

TEST(SessionMemoryBytes, FixedMemoriesEncodeToTheBytesEarlierVersionsStored)
{
    const struct {
        const char* name;
        std::map<QString, SavedAdjustment> memory;
        std::string sha256;
        qsizetype size;
    } cases[] = {
        {"small", smallMemory(), "d5668067c3915522a997327d0f28ff7f446489f445ea9fa9e6758e99975b9469", 1274},
        {"large", largeMemory(), "5524e2d6444692df72bbd47bab67cb6530591ce9170cdf174bbcbfb6d247dbbf", 2305717},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QByteArray> bytes = SavedAdjustment::encodeMemory(c.memory);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(bytes->size(), c.size);
        EXPECT_EQ(sha256(*bytes), c.sha256);
        expectSame(SavedAdjustment::decodeMemory(*bytes), c.memory);
    }
}

// The memory read in place, as every start reads it, against the bytes decoded into values
// and then into records: the same records from every damaged copy of a stored memory.
TEST(SessionMemoryBytes, ReadingInPlaceAgreesWithDecodingIntoValues)
{
    const QByteArray stored = *SavedAdjustment::encodeMemory(smallMemory());
    int differing = 0, kept = 0;
    for (qsizetype at = 0; at < stored.size(); ++at) {
        for (const quint8 flip : {0x01, 0x10, 0x80, 0xff}) {
            QByteArray damaged = stored;
            damaged[at] = char(quint8(damaged[at]) ^ flip);
            std::map<QString, SavedAdjustment> throughValues;
            if (const std::optional<PlistValue> root = PropertyList::decode(damaged); root && root->isDictionary())
                for (const auto& [token, value] : root->toDictionary())
                    if (std::optional<SavedAdjustment> entry = SavedAdjustment::decode(value)) throughValues.emplace(token, *entry);
            const std::map<QString, SavedAdjustment> inPlace = SavedAdjustment::decodeMemory(damaged);
            kept += int(!inPlace.empty());
            bool same = inPlace.size() == throughValues.size();
            for (auto a = inPlace.begin(), b = throughValues.cbegin(); same && a != inPlace.end(); ++a, ++b)
                same = a->first == b->first && a->second.encode() == b->second.encode();
            if (!same) {
                ++differing;
                ADD_FAILURE() << "byte " << at << " flipped by " << int(flip) << " in place " << inPlace.size()  << " values " << throughValues.size() << " opens " << PropertyList::BinaryView::open(damaged).has_value();
            }
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(kept, 0); // some damage leaves records that still read
}

} // namespace
