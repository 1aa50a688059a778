// The colour-matrix property's number format and the record of matrices from before and written.

#include "platform/x11/X11Ctm.h"

#include <gtest/gtest.h>

namespace {

TEST(X11Ctm, EntriesAreSignMagnitudeWithThirtyTwoFractionBits)
{
    EXPECT_EQ(X11Ctm::encode(1.0), quint64(1) << 32);
    EXPECT_EQ(X11Ctm::encode(0.5), quint64(0x80000000u));
    EXPECT_EQ(X11Ctm::encode(-0.25), (quint64(1) << 63) | quint64(0x40000000u));
    EXPECT_EQ(X11Ctm::encode(-0.0), 0u) << "no negative zero";
    EXPECT_EQ(X11Ctm::encode(std::nan("")), 0u);
    EXPECT_DOUBLE_EQ(X11Ctm::decode(X11Ctm::encode(-1.75)), -1.75);

    // Low 32-bit item first.
    const std::vector<unsigned long> items = X11Ctm::toItems(X11Ctm::identity());
    ASSERT_EQ(items.size(), 18u);
    EXPECT_EQ(items[0], 0u);
    EXPECT_EQ(items[1], 1u);
    EXPECT_EQ(items[2], 0u);
    EXPECT_EQ(items[9], 1u) << "the middle entry's high word";
    EXPECT_EQ(X11Ctm::fromItems(items), X11Ctm::identity());
    EXPECT_FALSE(X11Ctm::fromItems({1, 2, 3}));
}

TEST(X11Ctm, RecordKeepsWellFormedLinesOnly)
{
    const float m[9] = {0.6f, 0.3f, 0.1f, 0.2f, 0.7f, 0.1f, 0.2f, 0.3f, -0.5f};
    // Per output the matrix from before and the one written.
    const std::vector<X11Ctm::Entry> entries = {{QStringLiteral("DUMMY1"), X11Ctm::identity(), X11Ctm::encode(m)},
                                                {QStringLiteral("eDP-1"), X11Ctm::encode(m), X11Ctm::identity()}};
    QByteArray bytes = X11Ctm::writeRecord(entries);
    EXPECT_EQ(X11Ctm::parseRecord(bytes), entries);
    bytes += "bad line\n";
    bytes += "HDMI-1 00 11\n";
    bytes += "DP-1 " + QByteArray("zzzzzzzzzzzzzzzz ").repeated(9) + "\n";
    EXPECT_EQ(X11Ctm::parseRecord(bytes), entries);
    // A name the record cannot hold is not written.
    EXPECT_TRUE(X11Ctm::writeRecord({{QStringLiteral("two words"), X11Ctm::identity(), X11Ctm::identity()}}).isEmpty());
    // A line with one matrix only is not a record of both.
    EXPECT_TRUE(X11Ctm::parseRecord("DUMMY1" + QByteArray(" 0000000100000000").repeated(9) + "\n").empty());
}

} // namespace
