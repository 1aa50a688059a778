// Screens on the real server: bottom-left frames, and visible frames from the window
// manager's work area or the struts of docks.

#include "X11ServerTest.h"

TEST_F(X11ServerTest, ScreensHaveBottomLeftFramesAndTheWorkAreaAsVisibleFrame)
{
    // The right-hand display below the left one, so a frame lies below y = 0.
    ASSERT_TRUE(probe->xrandr({"--output", "DUMMY2", "--pos", "0x1080"}));
    ASSERT_TRUE(probe->xrandr({"--fb", "3840x2160"}));

    const std::vector<Screen> screens = desktop->screens();
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_EQ(screens[0].screenNumber.value<DisplayID>(), id("DUMMY0")); // the main one first
    EXPECT_EQ(screens[1].screenNumber.value<DisplayID>(), id("DUMMY1"));
    EXPECT_EQ(screens[2].screenNumber.value<DisplayID>(), id("DUMMY2"));
    EXPECT_EQ(screens[0].frame, Rect(0, 0, 1920, 1080));
    EXPECT_EQ(screens[1].frame, Rect(1920, 0, 1920, 1080));
    EXPECT_EQ(screens[2].frame, Rect(0, -1080, 1920, 1080));
    EXPECT_EQ(screens[0].localizedName, QStringLiteral("DUMMY0"));
    for (const Screen& s : screens) EXPECT_EQ(s.backingScaleFactor, 1.0);

    // jwm's tray along the bottom of the root window shrinks its work area; without
    // struts that rectangle is all there is to go by.
    ASSERT_TRUE(waitUntil([&] { return desktop->screens()[2].visibleFrame.height() < 1080; }));
    const std::vector<Screen> now = desktop->screens();
    EXPECT_EQ(now[2].visibleFrame, Rect(0, -1055, 1920, 1055));
    EXPECT_EQ(now[0].visibleFrame, now[0].frame);
    EXPECT_EQ(desktop->mainScreen()->screenNumber, now[0].screenNumber);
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
