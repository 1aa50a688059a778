// The constant tables of the adjustment vector and the tint weighting.

#include "core/Tables.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Holds the 17-entry tables to one length and to limits that admit their neutral values, then
// probes the interval ends and the channel factors of tintScale.
TEST(Tables, SeventeenConsistentEntries)
{
    ASSERT_EQ(neutral.size(), 17u);
    ASSERT_EQ(labels.size(), 17u);
    ASSERT_EQ(limits.size(), 17u);
    for (std::size_t i = 0; i < neutral.size(); ++i) {
        EXPECT_TRUE(limits[i].contains(neutral[i])) << i;
        EXPECT_LT(limits[i].lower, limits[i].upper) << i;
    }
    // Per-channel labels put a middle dot between blanks.
    EXPECT_EQ(labels[7].toUtf8(), QByteArray("\xEA\xB0\x90\xEB\xA7\x88 \xC2\xB7 R"));
    EXPECT_EQ(labels[16], QString::fromUtf16(u"리프트 \u00B7 B"));
}

TEST(Tables, LimitsAreClosed)
{
    const Limit tint = limits[13];
    EXPECT_TRUE(tint.contains(-30));
    EXPECT_TRUE(tint.contains(30));
    // Just past the closed end at 30; NaN below must fail as well, though it compares false with
    // both bounds.
    EXPECT_FALSE(tint.contains(30.000001));
    EXPECT_FALSE(tint.contains(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(limits[3].contains(80));
    EXPECT_TRUE(limits[10].contains(80));
}

TEST(Tables, TintLowersGreenOrRedAndBlue)
{
    // Each row fits a drop of |tint| / 100: 5 lowers green to 1 - 0.05 = 0.95, -30 lowers red and
    // blue to 0.7.
    const struct {
        double tint;
        double red, green, blue;
    } cases[] = {
        {30, 1, 0.7, 1},
        {-30, 0.7, 1, 0.7},
        {0, 1, 1, 1},
        {5, 1, 0.95, 1},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(tintScale(c.tint, 0), c.red) << c.tint;
        EXPECT_DOUBLE_EQ(tintScale(c.tint, 1), c.green) << c.tint;
        EXPECT_DOUBLE_EQ(tintScale(c.tint, 2), c.blue) << c.tint;
    }
}

} // namespace
