// Screens on the real server: bottom-left frames, and visible frames from the window
// manager's work area or the struts of docks.

#include "X11ServerTest.h"

TEST_F(X11ServerTest, ScreensHaveBottomLeftFramesAndTheWorkAreaAsVisibleFrame)
{
    // jwm's tray along the bottom shrinks its work area to 5760x1055; without struts that
    // rectangle is all there is to go by.
    ASSERT_TRUE(waitUntil([&] { return desktop->screens().size() == 3 && desktop->screens()[2].visibleFrame.height() < 1080; }));
    std::vector<Screen> screens = desktop->screens();
    EXPECT_EQ(screens[0].screenNumber.value<DisplayID>(), id("DUMMY0")); // the main one first
    EXPECT_EQ(screens[1].screenNumber.value<DisplayID>(), id("DUMMY1"));
    EXPECT_EQ(screens[2].screenNumber.value<DisplayID>(), id("DUMMY2"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(screens[i].frame, Rect(1920 * i, 0, 1920, 1080));
        EXPECT_EQ(screens[i].visibleFrame, Rect(1920 * i, 25, 1920, 1055));
        EXPECT_EQ(screens[i].backingScaleFactor, 1.0);
    }
    EXPECT_EQ(screens[0].localizedName, QStringLiteral("DUMMY0"));
    EXPECT_EQ(desktop->mainScreen()->screenNumber, screens[0].screenNumber);

    // The right-hand display below the left one: its frame lies below y = 0. jwm's work
    // area then covers only the middle display; the others keep their whole frame rather
    // than nothing, less the tray that stays along the bottom of the main one.
    ASSERT_TRUE(probe->xrandr({"--fb", "3840x2160", "--output", "DUMMY2", "--pos", "0x1080"}));
    ASSERT_TRUE(waitUntil([&] { return desktop->screens()[2].frame == Rect(0, -1080, 1920, 1080); }));
    screens = desktop->screens();
    EXPECT_EQ(screens[0].frame, Rect(0, 0, 1920, 1080));
    EXPECT_EQ(screens[1].frame, Rect(1920, 0, 1920, 1080));
    for (const Screen& s : screens) {
        EXPECT_FALSE(s.visibleFrame.isEmpty());
        EXPECT_TRUE(s.frame.contains(s.visibleFrame));
    }
    EXPECT_EQ(screens[0].visibleFrame, Rect(0, 25, 1920, 1055));
    EXPECT_EQ(screens[2].visibleFrame, screens[2].frame);

    // The right-hand display below the middle one: the work area covers the middle column
    // and misses the main display, whose tray still holds its bottom edge.
    ASSERT_TRUE(probe->xrandr({"--fb", "3840x2160", "--output", "DUMMY2", "--pos", "1920x1080"}));
    ASSERT_TRUE(waitUntil([&] { return desktop->screens()[2].frame == Rect(1920, -1080, 1920, 1080); }));
    screens = desktop->screens();
    EXPECT_EQ(screens[0].visibleFrame, Rect(0, 25, 1920, 1055));
    EXPECT_EQ(screens[2].visibleFrame, screens[2].frame);
}

TEST_F(X11ServerTest, StrutsOfADockTakeOnlyTheirDisplaysSpace)
{
    // A panel 30 pixels high along the top of the middle display.
    probe->createTopStrut(30, 1920, 3839);
    ASSERT_TRUE(waitUntil([&] { return desktop->screens()[1].visibleFrame.height() == 1050; }));
    const std::vector<Screen> screens = desktop->screens();
    EXPECT_EQ(screens[1].visibleFrame, Rect(1920, 0, 1920, 1050));
    EXPECT_EQ(screens[0].visibleFrame, screens[0].frame);
    EXPECT_EQ(screens[2].visibleFrame, screens[2].frame);
}

// A strut counts from the root's edge: a panel along the top of a display below another
// reserves the upper display's whole height too, which says nothing about that display.
TEST_F(X11ServerTest, StrutOfALowerDisplayLeavesTheDisplayAboveWhole)
{
    ASSERT_TRUE(probe->xrandr({QStringLiteral("--output"), QStringLiteral("DUMMY1"), QStringLiteral("--pos"),
                               QStringLiteral("0x1080")}));
    probe->createTopStrut(1080 + 30, 0, 1919);
    ASSERT_TRUE(waitUntil([&] {
        const std::vector<Screen> s = desktop->screens();
        return s.size() == 3 && s[1].frame == Rect(0, -1080, 1920, 1080) && s[1].visibleFrame.height() == 1050;
    }));
    const std::vector<Screen> screens = desktop->screens();
    EXPECT_EQ(screens[0].visibleFrame, screens[0].frame);
    EXPECT_EQ(screens[1].visibleFrame, Rect(0, -1080, 1920, 1050));
}
