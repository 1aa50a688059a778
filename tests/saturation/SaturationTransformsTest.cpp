/*
 * Checks the pure calculations behind the correction, which need no platform or clock. A tone,
 * usually neutral with a few entries changed by with, becomes a 4 by 5 colour matrix, a lookup
 * cube of 33 steps per channel or a single tint colour. The cube is read back through entry and
 * compared with the curves from table, so both must agree on the channel order.
 */
#include "core/Tables.h"
#include "saturation/Saturation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

std::vector<double> with(std::initializer_list<std::pair<int, double>> changes)
{
    // Works on a copy, so the shared neutral tone stays as it is. An index must lie within it, and
    // of two changes to one index the later wins.
    std::vector<double> t = neutral;
    for (const auto& [index, value] : changes) t[index] = value;
    return t;
}

// The entry of the cube at grid point (r, g, b).
std::array<float, 4> entry(const QByteArray& cube, int r, int g, int b)
{
    std::array<float, 4> e;
    // Red runs fastest and an entry is four floats, 16 bytes. Point (3, 17, 29) is entry 3 + 561 +
    // 31581 = 32145 and starts at byte 514320.
    std::memcpy(e.data(), cube.constData() + (r + 33 * g + 33 * 33 * b) * 16, 16);
    return e;
}

TEST(SaturationMatrix, GreyMakesEqualRowsAndNeutralIsIdentity)
{
    const std::array<float, 20> grey = Saturation::matrix(neutral, 0);
    // The three weights add up to 1, so white stays white when all colour is removed. The fourth
    // column is alpha and the fifth the offset.
    const std::array<float, 5> row = {0.2126f, 0.7152f, 0.0722f, 0, 0};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c) EXPECT_EQ(grey[5 * r + c], row[c]) << r << "," << c;
    const std::array<float, 5> alpha = {0, 0, 0, 1, 0};
    for (int c = 0; c < 5; ++c) EXPECT_EQ(grey[15 + c], alpha[c]);

    const std::array<float, 20> same = Saturation::matrix(neutral, 1);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(same[i], (i == 0 || i == 6 || i == 12 || i == 18) ? 1.0f : 0.0f) << i;
}

// With saturation 1 every colour row only weights its own channel: the tone shows as the
// diagonal and the offsets.
TEST(SaturationMatrix, ToneGivesSlopeAndOffsetPerChannel)
{
    struct Case {
        const char* name;
        std::vector<double> tone;
        std::array<double, 3> slope;
        std::array<double, 3> offset;
    };
    // Gamma 100 is expected as the tangent to the square root at mid grey. Value and slope there
    // are both 0.7071, and the line gives 0.5 * 0.7071 + 0.3536 = 0.7071 at 0.5.
    const double r = std::sqrt(0.5);
    // Contrast turns about mid grey: 1.59 * 0.5 - 0.295 = 0.5. Black level and lift raise the dark
    // end and keep white, as in 0.9 + 0.1 = 1.
    const std::vector<Case> cases = {
        {"contrast", with({{1, 59}}), {1.59, 1.59, 1.59}, {-0.295, -0.295, -0.295}},
        {"gamma", with({{2, 100}}), {r, r, r}, {0.5 * r, 0.5 * r, 0.5 * r}},
        {"warm", with({{6, 30}}), {1, 0.975, 0.9}, {0, 0, 0}},
        {"cool", with({{6, -30}}), {0.9, 0.975, 1}, {0, 0, 0}},
        {"black level", with({{5, 10}}), {0.9, 0.9, 0.9}, {0.1, 0.1, 0.1}},
        {"lift red", with({{14, 20}}), {0.8, 1, 1}, {0.2, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::array<float, 20> m = Saturation::matrix(c.tone, 1);
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 4; ++col) {
                const double want = col == row ? c.slope[row] : 0;
                EXPECT_NEAR(m[5 * row + col], want, 0.001) << row << "," << col;
            }
            EXPECT_NEAR(m[5 * row + 4], c.offset[row], 0.001) << row;
        }
        EXPECT_EQ(m[18], 1.0f);
    }
}

TEST(SaturationCube, NeutralIsTheIdentityCube)
{
    const QByteArray cube = Saturation::cube(neutral);
    // 33 * 33 * 33 entries of 16 bytes make 574992.
    ASSERT_EQ(cube.size(), 574992);
    for (int b = 0; b < 33; b += 4)
        for (int g = 0; g < 33; g += 4)
            for (int r = 0; r < 33; ++r) {
                const std::array<float, 4> e = entry(cube, r, g, b);
                // Exact comparison works because dividing a small whole number by 32 loses nothing
                // in a float.
                ASSERT_EQ(e[0], float(r) / 32);
                ASSERT_EQ(e[1], float(g) / 32);
                ASSERT_EQ(e[2], float(b) / 32);
                ASSERT_EQ(e[3], 1.0f);
            }
}

TEST(SaturationCube, EachChannelTakesItsOwnTable)
{
    const std::vector<double> tone = with({{10, 40}, {8, -30}, {16, 20}});
    const std::vector<std::vector<float>> tables = Saturation::table(tone);
    const QByteArray cube = Saturation::cube(tone);
    ASSERT_EQ(cube.size(), 574992);
    // Points with three different coordinates, such as (3, 17, 29), reveal swapped channels, which
    // the two corners on the grey diagonal could not.
    for (const auto& [r, g, b] : std::vector<std::array<int, 3>>{{0, 0, 0}, {32, 0, 5}, {3, 17, 29}, {32, 32, 32}}) {
        const std::array<float, 4> e = entry(cube, r, g, b);
        EXPECT_EQ(e[0], tables[0][r]);
        EXPECT_EQ(e[1], tables[1][g]);
        EXPECT_EQ(e[2], tables[2][b]);
        EXPECT_EQ(e[3], 1.0f);
    }
    // Without differing tables, a cube that used the wrong channel's table could still pass.
    EXPECT_NE(tables[0], tables[1]);
    EXPECT_NE(tables[1], tables[2]);
}

TEST(SaturationCube, EverySliderEndChangesTheCube)
{
    const QByteArray plain = Saturation::cube(neutral);
    for (std::size_t i = 0; i < neutral.size(); ++i) {
        std::vector<double> t = neutral;
        // Where neutral already sits at the lower limit the upper one is taken, as the tone would
        // otherwise not change at all.
        t[i] = limits[i].lower == neutral[i] ? limits[i].upper : limits[i].lower;
        EXPECT_NE(Saturation::cube(t), plain) << "index " << i << " at " << t[i];
    }
}

TEST(SaturationTint, OpacityFollowsTheMidValues)
{
    const QColor dim = Saturation::tint(with({{0, 75}}));
    // Index 0 at 75 takes mid grey from 0.5 to 0.375. Black at opacity 0.25 leaves 0.5 * 0.75 =
    // 0.375, the same value.
    EXPECT_NEAR(dim.alphaF(), 0.25, 0.001);
    // All three mids at 0.375: black at a quarter covers mid grey exactly.
    EXPECT_NEAR(dim.redF(), 0, 0.001);
    EXPECT_NEAR(dim.greenF(), 0, 0.001);
    EXPECT_NEAR(dim.blueF(), 0, 0.001);

    EXPECT_EQ(Saturation::tint(neutral), QColor(Qt::transparent));

    // A channel pushed to full at mid grey needs more than the cap allows.
    const std::vector<double> loud = with({{1, 80}, {10, 80}, {14, 30}});
    // Entry 16 of 33 is mid grey. Reaching 0.935 from 0.5 with white takes an opacity of 2 * 0.935
    // - 1 = 0.87, so this precondition ensures that the cap is what the next check meets.
    ASSERT_GE(Saturation::table(loud)[0][16], 0.935f);
    EXPECT_NEAR(Saturation::tint(loud).alphaF(), 0.87, 0.001);
}

} // namespace
