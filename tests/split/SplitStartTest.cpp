// Splits that go live: on a standard external display at every preset, and on a HiDPI
// laptop panel with a notch through the enlarged desktop.

#include "SplitScene.h"

#include <gtest/gtest.h>

namespace {

// One fixture serves all five presets, so each pass must put the desk back fully or the next would
// start from a changed one.
TEST_F(SplitTest, ExternalDisplayAtEveryPreset)
{
    struct Case {
        int percent;
        qint64 left, right;
    };
    // The left width is the percentage of 2560 points and the right takes the rest: 70 percent
    // gives 1792 and leaves 768.
    const Case cases[] = {{70, 1792, 768}, {75, 1920, 640}, {25, 640, 1920}, {30, 768, 1792}, {50, 1280, 1280}};
    const std::map<DisplayID, Rect> before = arrangement();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.percent);
        split(external, k.percent);
        ASSERT_TRUE(z().active);
        EXPECT_EQ(*z().activePercent, k.percent);
        EXPECT_EQ(lastStatus(), QStringLiteral("독립 화면 사용 중 · %1 + %2 × 1440").arg(k.left).arg(k.right));
        ASSERT_EQ(sim.capture.streams.size(), 2u);
        std::vector<DisplayID> halves;
        for (const auto& [id, s] : sim.capture.streams) {
            halves.push_back(s.filter.display);
            EXPECT_TRUE(s.configuration.showsCursor);
            EXPECT_EQ(s.configuration.colourSpace, CaptureColourSpace::Default);
            EXPECT_EQ(s.configuration.queueDepth, 3);
        }
        // The checks rely on the streams being iterated left half first, here and where `begin()`
        // is read below.
        const Rect left = sim.bounds(halves[0]);
        const Rect right = sim.bounds(halves[1]);
        EXPECT_EQ(left.size, (Size{double(k.left), 1440}));
        EXPECT_EQ(right.size, (Size{double(k.right), 1440}));
        EXPECT_EQ(sim.capture.streams.begin()->second.configuration.width, k.left);
        EXPECT_EQ(left.maxX(), right.minX());
        // The wider half becomes main; at 50 percent the tie, 1280 against 1280, goes to the left.
        EXPECT_EQ(sim.mainDisplayID(), k.left >= k.right ? halves[0] : halves[1]);
        // The physical display is parked beside everything else and covered by the surfaces.
        EXPECT_GE(sim.bounds(external).minX(), right.maxX());
        EXPECT_EQ(surfaces(), 2);
        // Each window went onto the half under its centre.
        EXPECT_TRUE((500 < k.left ? left : right).contains(frameOf(1).center()));
        // The left half is between 640 and 1920 points wide across the presets, so centre 500
        // falls on the left and centre 2150 on the right in each pass.
        EXPECT_TRUE((2150 < k.left ? left : right).contains(frameOf(2).center()));
        EXPECT_TRUE(sim.bounds(laptop).contains(frameOf(3).center())); // stays on its display
        EXPECT_EQ(sim.hotKeys.registered.size(), 1u);
        EXPECT_TRUE(log().last().startsWith(QStringLiteral("Split running at %1 percent").arg(k.percent)));

        z().end();
        // The text is already set when `end` returns, so it is read before the clock moves;
        // putting the desk back needs the two seconds that follow.
        EXPECT_EQ(c->status.get(), QStringLiteral("분할 해제됨"));
        run(2);
        // The map holds every display, so a half that had not gone away would also make this fail.
        EXPECT_EQ(arrangement(), before);
        EXPECT_EQ(sim.mainDisplayID(), external);
        EXPECT_EQ(frameOf(1), Rect(100, 100, 800, 600));
        EXPECT_EQ(frameOf(2), Rect(1900, 200, 500, 400));
        EXPECT_EQ(frameOf(3), Rect(-1900, 200, 600, 500));
        EXPECT_EQ(surfaces(), 0);
        EXPECT_TRUE(sim.hotKeys.registered.empty());
    }
}

TEST_F(SplitTest, LaptopPanelWithNotchGetsTheEnlargedDesktop)
{
    split(laptop, 25);
    ASSERT_TRUE(z().active) << statuses.join(" | ").toStdString();
    // The status gives the height below the notch, 1329 - 38 = 1291, while the log line gives the
    // taller virtual height, 1508.
    EXPECT_EQ(lastStatus(), QStringLiteral("독립 화면 사용 중 · 600 + 1800 × 1291"));
    EXPECT_EQ(log().last(),
              QStringLiteral("Split running at 25 percent; wider display is main; virtual widths 600+1800 x 1508, "
                             "scales 2+2"));
    std::vector<CaptureConfiguration> configs;
    for (const auto& [id, s] : sim.capture.streams) configs.push_back(s.configuration);
    ASSERT_EQ(configs.size(), 2u);
    // Capture sizes are in pixels, twice the points at scale 2: 600 × 1508 becomes 1200 × 3016,
    // and 1800 becomes 3600.
    EXPECT_EQ(configs[0].width, 1200);
    EXPECT_EQ(configs[0].height, 3016);
    EXPECT_EQ(configs[1].width, 3600);
    EXPECT_EQ(configs[1].height, 3016);
    for (const CaptureConfiguration& k : configs) {
        EXPECT_EQ(k.colourSpace, CaptureColourSpace::DisplayP3);
        EXPECT_EQ(k.pixelFormat, CapturePixelFormat::BGRA);
    }
    // The notch cover and the two surfaces.
    EXPECT_EQ(surfaces(), 3);
    // Each half was asked for as HiDPI at its enlarged size.
    ASSERT_EQ(sim.virtualCreated.size(), 2u);
    EXPECT_EQ(sim.virtualCreated[0].name, QStringLiteral("쿼르벨 왼쪽"));
    EXPECT_EQ(sim.virtualCreated[0].maxPixelsWide, 1200u);
    EXPECT_EQ(sim.virtualCreated[1].maxPixelsHigh, 3016u);
    EXPECT_TRUE(sim.virtualCreated[1].hasPrimaries);
}

} // namespace
