// The gamma record kept on the server: what it keeps, which bytes it refuses (anyone on
// the server can write them), and which adjustment of ours a live curve shows.

#include "core/KeptOriginal.h"
#include "core/Tables.h"

#include <QCryptographicHash>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <string>
#include <gtest/gtest.h>

namespace {

KeptOriginal sample()
{
    KeptOriginal k;
    for (int c = 0; c < 3; ++c) {
        std::vector<float> t(256);
        for (std::size_t j = 0; j < t.size(); ++j) t[j] = float(std::pow(j / 255.0, 1.2 + 0.1 * c));
        k.original.rgb.push_back(t);
    }
    std::vector<double> a = neutral, b = neutral;
    a[0] = 60;
    b[0] = 35;
    k.showing(a);
    k.showing(b);
    return k;
}

TEST(KeptOriginal, KeepsTheOriginalAndTheLastTwoVectors)
{
    KeptOriginal k = sample();
    std::vector<double> c = neutral;
    c[6] = 20;
    k.showing(c);
    k.showing(c);
    ASSERT_EQ(k.shown.size(), 2u);
    EXPECT_EQ(k.shown[0], c);
    EXPECT_EQ(k.shown[1][0], 35);

    const std::optional<KeptOriginal> back = KeptOriginal::decode(k.encode());
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->original.sameTables(k.original));
    EXPECT_EQ(back->shown, k.shown);

    // Which of ours the display shows: the newest first, else the one before, else none.
    EXPECT_EQ(k.shownOn(k.original.adjusted(c)), c);
    EXPECT_EQ(k.shownOn(k.original.adjusted(k.shown[1])), k.shown[1]);
    std::vector<double> theirs = neutral;
    theirs[0] = 80;
    EXPECT_FALSE(k.shownOn(k.original.adjusted(theirs)));
}

TEST(KeptOriginal, RefusesBytesThatAreNotExactlyARecord)
{
    const QByteArray good = sample().encode();
    auto with32 = [&](int at, quint32 v) {
        QByteArray b = good;
        qToLittleEndian(v, b.data() + at);
        return b;
    };
    QByteArray nan = good;
    const double notANumber = std::nan("");
    std::memcpy(nan.data() + 12, &notANumber, 8);
    const std::vector<std::pair<const char*, QByteArray>> bad = {
        {"empty", QByteArray()},
        {"other magic", QByteArray("QVK2") + good.mid(4)},
        {"one byte short", good.chopped(1)},
        {"one byte more", good + '\0'},
        {"length 1", with32(4, 1)},
        {"length 65537", with32(4, 65537)},
        {"no vector", with32(8, 0)},
        {"three vectors", with32(8, 3)},
        {"a NaN value", nan},
    };
    for (const auto& [what, bytes] : bad) EXPECT_FALSE(KeptOriginal::decode(bytes)) << what;
}

// The bytes of a record, as every earlier version wrote them: a start reads records that
// an earlier run left on the server.
TEST(KeptOriginal, WritesTheBytesEarlierVersionsWrote)
{
    KeptOriginal one = sample();
    one.shown.resize(1);
    const QByteArray bytes = one.encode();
    ASSERT_EQ(bytes.size(), 4 + 8 + 17 * 8 + 3 * 256 * 4);
    EXPECT_EQ(bytes.left(12).toHex(), QByteArray("51564b310001000001000000"));
    const auto digest = [](const QByteArray& b) { return QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex().toStdString(); };
    EXPECT_EQ(digest(bytes), std::string("da7a32203f9085856555b71c8044676533d673fe834f6431099ef3cad4d541dc"));
    EXPECT_EQ(digest(sample().encode()), std::string("4f81fe7f8fd33e61512390535d2c689758531998ae2558bf351078509d267003"));
}

// A drag writes the record at every step: each encoding gives the bytes a fresh record
// with the same original and vectors gives, whatever was encoded before, and bytes given
// out earlier stay as they were.
TEST(KeptOriginal, EachEncodingGivesTheBytesOfWhatItHoldsNow)
{
    const auto fresh = [](const KeptOriginal& k) {
        KeptOriginal copy;
        copy.original.rgb = k.original.rgb;
        copy.shown = k.shown;
        return copy.encode();
    };
    KeptOriginal k = sample();
    k.shown.resize(1);
    const QByteArray first = k.encode();
    const QByteArray firstBytes(first.constData(), first.size());
    std::vector<double> c = neutral;
    c[0] = 70;

    // A new vector, then a second one: the vectors change, the tables stay.
    k.showing(c);
    EXPECT_EQ(k.encode(), fresh(k));
    c[0] = 71;
    k.showing(c);
    EXPECT_EQ(k.encode(), fresh(k));
    EXPECT_EQ(first, firstBytes);

    // The original changed in place, as its curve's users do it (the stamp renewed), and
    // an original of the same size put in its place: the tables are written again.
    k.original.rgb[1][100] = 0.25f;
    k.original.stamp.renew();
    EXPECT_EQ(k.encode(), fresh(k));
    Curve other = k.original;
    other.rgb[2][7] = 0.5f;
    k.original = other;
    EXPECT_EQ(k.encode(), fresh(k));
    ASSERT_TRUE(KeptOriginal::decode(k.encode()));
    EXPECT_EQ(KeptOriginal::decode(k.encode())->original.rgb[2][7], 0.5f);
}

} // namespace
