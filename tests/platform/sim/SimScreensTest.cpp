/*
 * Checks the screen list the simulated desktop derives from its displays. Each test starts from
 * the default scene of three displays, edits them in place through the simulator, then reads the
 * screens again. No test advances the clock, so the list must reflect a change at once.
 */
#include "SimFixture.h"

namespace {

class SimScreens : public SimTest {
protected:
    SimScreens() { sim.loadDefaultScene(); }

    std::optional<Screen> screenOf(DisplayID id) const
    {
        for (const Screen& s : sim.screens())
            if (s.screenNumber.toUInt() == id) return s;
        return std::nullopt;
    }
};

TEST_F(SimScreens, FramesAreBottomLeftBasedOnTheMainDisplay)
{
    const std::vector<Screen> all = sim.screens();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].screenNumber, QVariant::fromValue(quint32(1)));
    EXPECT_EQ(all[1].screenNumber.toUInt(), 2u);
    EXPECT_EQ(all[2].screenNumber.toUInt(), 3u);
    EXPECT_EQ(all[0].localizedName, QStringLiteral("Built-in Retina Display"));

    struct Case {
        DisplayID id;
        Rect frame;
        Rect visible;
        // Frames have y pointing up from the main display's bottom edge: y = main height - (origin
        // y + height), so display 2 gives 982 - (0 + 1440) = -458. The visible height drops both
        // bars: 982 - 37 - 64 = 881.
        double scale;
    } cases[] = {
        // menu bar 37 and dock 64 on the laptop, menu bar 25 elsewhere; main height 982
        {1, Rect(0, 0, 1512, 982), Rect(0, 64, 1512, 881), 2},
        {2, Rect(1512, -458, 3440, 1440), Rect(1512, -458, 3440, 1415), 1},
        {3, Rect(-1366, -42, 1366, 1024), Rect(-1366, -42, 1366, 999), 2},
    };
    for (const Case& c : cases) {
        const auto s = screenOf(c.id);
        ASSERT_TRUE(s) << c.id;
        EXPECT_EQ(s->frame, c.frame) << c.id;
        EXPECT_EQ(s->visibleFrame, c.visible) << c.id;
        EXPECT_DOUBLE_EQ(s->backingScaleFactor, c.scale) << c.id;
    }
    EXPECT_DOUBLE_EQ(screenOf(1)->safeAreaTop, 32);
    EXPECT_EQ(sim.mainScreen()->screenNumber.toUInt(), 1u);
}

TEST_F(SimScreens, ADisplayAboveTheMainOneHasAFrameAboveIt)
{
    sim.find(3)->origin = Point{0, -1024};
    // The display's bottom edge touches the main one's top: 982 - (-1024 + 1024) = 982.
    EXPECT_EQ(screenOf(3)->frame, Rect(0, 982, 1366, 1024));
    // The main display's height is the reference: a new main display moves every frame.
    sim.find(1)->origin = Point{0, 1440};
    sim.find(2)->origin = Point{0, 0};
    ASSERT_EQ(sim.mainDisplayID(), 2u);
    EXPECT_EQ(sim.screens().front().screenNumber.toUInt(), 2u);
    // Display 2 is now the reference with height 1440: 1440 - (1440 + 982) = -982.
    EXPECT_EQ(screenOf(1)->frame, Rect(0, -982, 1512, 982));
}

TEST_F(SimScreens, OnlyDrawingDisplaysWithTheirOwnPictureHaveScreens)
{
    struct Case {
        const char* what;
        std::function<void(SimDisplay&)> change;
    } cases[] = {
        {"offline", [](SimDisplay& d) { d.online = false; }},
        {"inactive", [](SimDisplay& d) { d.active = false; }},
        {"no screen yet", [](SimDisplay& d) { d.hasScreen = false; }},
        {"mirroring", [](SimDisplay& d) { d.mirrorOf = 1; }},
    };
    for (const Case& c : cases) {
        // Reloading undoes the previous case's change, so each case removes exactly one screen
        // from three.
        sim.loadDefaultScene();
        c.change(*sim.find(2));
        EXPECT_FALSE(screenOf(2)) << c.what;
        EXPECT_EQ(sim.screens().size(), 2u) << c.what;
    }
    sim.displays.clear();
    EXPECT_TRUE(sim.screens().empty());
    EXPECT_FALSE(sim.mainScreen());
}

TEST_F(SimScreens, BackingScaleFollowsTheCurrentMode)
{
    ASSERT_EQ(sim.setDisplayMode(1, sim.find(1)->lowResolutionDuplicates[0]), DisplayError::Success);
    EXPECT_DOUBLE_EQ(screenOf(1)->backingScaleFactor, 1);
    // A mode with fewer pixels than points still reports at least 1.
    sim.find(2)->mode.pixelWidth = 1000;
    // The plain ratio would be 1000 / 3440, about 0.29.
    EXPECT_DOUBLE_EQ(screenOf(2)->backingScaleFactor, 1);
}

} // namespace
