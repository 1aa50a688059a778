// A live split: windows that land on the physical display, an arrangement changed under
// the split, the divider strips, and cursor forwarding from the surfaces onto the halves.

#include "SplitScene.h"

#include "split/ZoneSurface.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

TEST_F(SplitTest, AWindowOpenedOnThePhysicalDisplayIsMovedOntoItsHalf)
{
    split(external, 70);
    ASSERT_TRUE(z().active);
    const Rect parked = sim.bounds(external);
    // Opened 100 points left of the seam as the physical display shows it.
    addWindow(7, Rect(parked.minX() + 1792 - 100 - 150, 300, 300, 200));
    run(0.8);
    EXPECT_TRUE(z().active);
    const Rect left = sim.bounds(sim.mainDisplayID()); // the wide half is main
    EXPECT_TRUE(left.contains(frameOf(7).center()));
    EXPECT_FALSE(parked.contains(frameOf(7).center()));
}

TEST_F(SplitTest, AWindowThatCannotBeMovedEndsTheSplitToProtectIt)
{
    split(external, 70);
    const Rect parked = sim.bounds(external);
    addWindow(8, Rect(parked.minX() + 200, 200, 600, 400));
    sim.windows.back().fullScreen = true; // counted as visible, never captured for a move
    run(0.8);
    EXPECT_TRUE(z().active);
    run(0.4);
    EXPECT_FALSE(z().active);
    EXPECT_EQ(lastStatus(), QStringLiteral("가려진 창을 보호하기 위해 분할을 해제했습니다."));
}

TEST_F(SplitTest, MovingAHalfEndsTheSplit)
{
    split(external, 70);
    const DisplayID main = sim.mainDisplayID();
    for (SimDisplay& d : sim.displays)
        if (d.id != main && d.virtualDisplay) d.origin.y += 40;
    run(0.8);
    EXPECT_FALSE(z().active);
    EXPECT_EQ(lastStatus(), QStringLiteral("화면 배치 변경으로 분할 해제"));
}

TEST_F(SplitTest, DividerStripsFollowTheSettingAtOnce)
{
    z().divider = false;
    split(external, 70);
    std::vector<QWidget*> strips;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<ZoneSurface*>(top) && top->isVisible())
            for (QWidget* w : top->findChildren<QWidget*>())
                if (w->width() == 1) strips.push_back(w);
    ASSERT_EQ(strips.size(), 2u);
    for (QWidget* s : strips) EXPECT_TRUE(s->isHidden());
    z().divider = true;
    for (QWidget* s : strips) EXPECT_FALSE(s->isHidden());
    EXPECT_TRUE(Defaults::standard().boolForKey(QStringLiteral("splitDivider")));
}

TEST_F(SplitTest, TheMouseOnTheSurfacesLandsOnTheHalfUnderIt)
{
    split(external, 70);
    ASSERT_TRUE(z().active);
    const Rect parked = sim.bounds(external);
    // 1800 points from the left and 100 from the top of the physical screen: the right
    // half, 8 points in.
    sim.cursor = Point{parked.minX() + 1800, parked.minY() + 100};
    run(0.02);
    const Rect main = sim.bounds(sim.mainDisplayID()); // the left, wide half
    EXPECT_EQ(sim.cursor, (Point{main.maxX() + 8, main.minY() + 100}));
    // Elsewhere the mouse is left alone.
    sim.cursor = Point{-1000, 300};
    run(0.05);
    EXPECT_EQ(sim.cursor, (Point{-1000, 300}));
}

TEST(SplitCursor, MappingThroughScaleMarginsNotchAndEdges)
{
    Zones::Run run;
    run.widths = {514, 1542};
    run.leftWidth = 514;
    run.notchHeight = 38;
    run.usableHeight = 1291;
    run.virtualFrames = {Rect(0, 0, 600, 1508), Rect(600, 0, 1800, 1508)};
    const Rect frame(-2056, 0, 2056, 1329);
    // s = min(514 / 600, 1291 / 1508) = 0.8561; the picture is 513.65 wide, margins 0.17.
    const double s = std::min(514.0 / 600, 1291.0 / 1508);
    const double ox = (514 - s * 600) / 2, oy = (1291 - s * 1508) / 2;
    struct Case {
        Point mouse;
        Point expected;
    };
    const Case cases[] = {
        {{-2056 + 257, 38 + 600}, {(257 - ox) / s, (600 - oy) / s}},          // the enlarged left half
        {{-2056 + 100, 10}, {(100 - ox) / s, 0}},                             // the notch strip: top row
        {{-2056 + 513.9, 1328.9}, {599, 1507}},                               // far corner: one point inside
        {{-2056 + 514, 38}, {600, 0}},                                        // the seam belongs to the right
    };
    for (const Case& k : cases) {
        const std::optional<Point> p = Zones::forwarded(run, frame, k.mouse);
        ASSERT_TRUE(p);
        EXPECT_NEAR(p->x, k.expected.x, 1e-9) << k.mouse.x << "," << k.mouse.y;
        EXPECT_NEAR(p->y, k.expected.y, 1e-9) << k.mouse.x << "," << k.mouse.y;
    }
    EXPECT_FALSE(Zones::forwarded(run, frame, Point{10, 10}));
}

} // namespace
