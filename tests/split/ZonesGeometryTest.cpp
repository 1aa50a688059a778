// The pure arithmetic of a split: half widths, density scaling, the wide half, anchoring
// and the divider strips.

#include "split/Zones.h"

#include <gtest/gtest.h>

namespace {

// Vector equality is order-sensitive, so reordering the presets fails this even with the same
// values.
TEST(ZonesGeometry, PresetsInMenuOrder) { EXPECT_EQ(Zones::splitPresets, (std::vector<int>{70, 75, 25, 30, 50})); }

TEST(ZonesGeometry, SplitWidths)
{
    struct Case {
        qint64 width, height, percent;
        std::array<qint64, 2> expected;
    };
    // Height matters as well as width: 5120 at 75 percent gives 3840 and 1280 when 1440 high, but
    // 3838 and 1282 when 2160 high. At 50 percent an odd pixel goes to the left half, as in 2057
    // to 1029 and 1028.
    const Case cases[] = {
        {5120, 2160, 50, {2560, 2560}}, {2056, 1291, 50, {1028, 1028}}, {2057, 1291, 50, {1029, 1028}},
        {5120, 2160, 70, {3584, 1536}}, {5120, 2160, 75, {3838, 1282}}, {5120, 2160, 30, {1536, 3584}},
        {5120, 2160, 25, {1282, 3838}}, {5120, 1440, 75, {3840, 1280}}, {5121, 1440, 70, {3584, 1537}},
        {1280, 1440, 75, {960, 320}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Zones::splitWidths(c.width, c.height, c.percent), c.expected)
            << c.width << "x" << c.height << " at " << c.percent;
}

TEST(ZonesGeometry, WidthsAddUpAndMirror)
{
    for (qint64 w : {1280, 1440, 1512, 1728, 2056, 3440, 5120, 5121})
        for (qint64 p : {70, 75, 30, 25}) {
            // Rounding has to follow the wide half, not the left one. 5121 at 70 gives 3584 and
            // 1537, so 30 must give 1537 and 3584, whereas truncating the left share would give
            // 1536.
            const auto a = Zones::splitWidths(w, 1440, p);
            const auto b = Zones::splitWidths(w, 1440, 100 - p);
            EXPECT_EQ(a[0] + a[1], w);
            EXPECT_EQ(a[0], b[1]);
            EXPECT_EQ(a[1], b[0]);
        }
}

TEST(ZonesGeometry, WideIndex)
{
    // Equal halves resolve to the left one.
    EXPECT_EQ(Zones::wideIndex({1028, 1028}), 0);
    EXPECT_EQ(Zones::wideIndex({3584, 1536}), 0);
    EXPECT_EQ(Zones::wideIndex({1536, 3584}), 1);
}

TEST(ZonesGeometry, LaptopDesktop)
{
    using R = std::pair<std::array<qint64, 2>, qint64>;
    // The narrow half grows to 600 and the rest scales with it: 1542 * 600 / 514 is 1800. The
    // height, 1291 * 600 / 514, is just over 1507 and must come out as 1508, so rounding to the
    // nearest integer would fail.
    EXPECT_EQ(Zones::laptopDesktop({514, 1542}, 1291, true), (R{{600, 1800}, 1508}));
    // The last flag raises the narrow target from 600 to 680.
    EXPECT_EQ(Zones::laptopDesktop({514, 1542}, 1291, true, true), (R{{680, 2040}, 1708}));
    EXPECT_EQ(Zones::laptopDesktop({1542, 514}, 1291, true, true), (R{{2040, 680}, 1708}));
    EXPECT_EQ(Zones::laptopDesktop({1282, 3838}, 2160, false), (R{{1282, 3838}, 2160}));
    EXPECT_EQ(Zones::laptopDesktop({510, 1530}, 1900, true), (R{{510, 1530}, 1900})); // height would pass 2048
    EXPECT_EQ(Zones::laptopDesktop({600, 900}, 900, true), (R{{600, 900}, 900}));      // already at the target
    // A zero width comes back unchanged; it could not serve as the divisor of a scale factor.
    EXPECT_EQ(Zones::laptopDesktop({0, 900}, 900, true), (R{{0, 900}, 900}));
}

TEST(ZonesGeometry, AnchoredKeepsHalvesTogetherAndOffsets)
{
    const qint64 left = 3838;
    const Arrangement frames = {{1, Rect(80, 65, left, 2160)},
                                {2, Rect(left + 80, 65, 5120 - left, 2160)},
                                {3, Rect(-1100, -200, 1100, 960)}};
    // Every frame shifts by (-80, -65), so frame 3 lands at x = -1180, still 1180 left of frame 1.
    const Arrangement a = Zones::anchored(frames, 1);
    EXPECT_EQ(a.at(1).origin, (Point{0, 0}));
    EXPECT_EQ(a.at(1).maxX(), a.at(2).minX());
    EXPECT_EQ(a.at(1).minY(), a.at(2).minY());
    EXPECT_EQ(a.at(3).minX() - a.at(1).minX(), frames.at(3).minX() - frames.at(1).minX());
    // An id not in the arrangement leaves it untouched.
    EXPECT_EQ(Zones::anchored(frames, 9), frames);
}

TEST(ZonesGeometry, DividerStripsMeetAtTheSeam)
{
    for (double scale : {1.0, 2.0}) {
        const Rect e = Zones::edgeFrame(Size{1282, 2160}, true, scale);
        // Strips are in their own half's coordinates, so the right one is moved by the left half's
        // width before comparing.
        const Rect g = Zones::edgeFrame(Size{3838, 2160}, false, scale).offsetBy(1282, 0);
        EXPECT_EQ(e.maxX(), 1282);
        EXPECT_EQ(g.minX(), e.maxX());
        // The pair covers two pixels in total, which is one unit at scale 2.
        EXPECT_EQ(e.united(g).width() * scale, 2);
        EXPECT_EQ(e.height(), 2160);
    }
    EXPECT_EQ(Zones::edgeFrame(Size{10, 10}, false, 0.5).width(), 1); // below 1 counts as 1
}

} // namespace
