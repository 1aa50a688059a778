// Capturing a display's ordinary windows through Accessibility and putting them back,
// projected into a display's visible area.

#include "PlacementScene.h"
#include "SimFixture.h"
#include "placement/WindowPlacement.h"

#include <set>

namespace {

TEST(WindowProject, ScalesOffsetKeepsSizeAndStaysInside)
{
    const Rect window(637, -835, 740, 510);
    const Rect above(537, -935, 1339, 935);
    const Rect left(-1339, 0, 1339, 935);
    const Rect small(0, 28, 640, 400);
    // First row: the window lies 637 - 537 = 100 right of and -835 + 935 = 100 below the source
    // corner. The areas are equal in size, so it lands at (-1339 + 100, 0 + 100). With zero width
    // the offset is divided by 1: 0.25 / 1 × 1000 = 250. The last row spans 0.5 to 100.5 and
    // widens to 0 to 101.
    const struct {
        const char* name;
        Rect rect, from, to, inside, expected;
    } cases[] = {
        {"onto the display on the left", window, above, left, left, Rect(-1239, 100, 740, 510)},
        {"and back", Rect(-1239, 100, 740, 510), left, above, above, window},
        {"cut to a smaller area", window, above, small, small, small},
        {"zero-width source divides by one", Rect(0.25, 0, 100, 100), Rect(0, 0, 0, 500), Rect(0, 0, 1000, 500),
         Rect(0, 0, 1000, 500), Rect(250, 0, 100, 100)},
        {"fractions widen to whole points", Rect(0.5, 0.5, 100, 100), Rect(0, 0, 1000, 1000), Rect(0, 0, 1000, 1000),
         Rect(0, 0, 1000, 1000), Rect(0, 0, 101, 101)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowPlacement::project(c.rect, c.from, c.to, c.inside), c.expected) << c.name;
}

TEST(WindowProject, SelfCheckPrintsItsLine)
{
    // Capturing has to begin before the call, and the comparison includes the closing line break.
    testing::internal::CaptureStdout();
    WindowPlacement::test();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Sidecar window translation, round trip and bounds passed\n");
}

// One ordinary application, one accessory application and the program itself own the windows, so
// the tests can tell which owners are left out.
class WindowCaptureTest : public SimTest {
protected:
    WindowCaptureTest()
    {
        addDisplay(sim, 1, Rect(0, 0, 1920, 1080));
        addDisplay(sim, 2, Rect(1920, 0, 1280, 1024));
        addApp(sim, 200);
        addApp(sim, 300, ActivationPolicy::Accessory);
        addApp(sim, sim.ownPid);
    }
    // Windows laid out so that no two overlap by 80 percent in both directions.
    SimWindow at(quint64 number, qint64 pid = 200) { return windowOf(number, pid, Rect(100.0 * number, 200, 300, 200)); }
};

TEST_F(WindowCaptureTest, CapturesOnlyOrdinaryWindowsOfTheDisplay)
{
    // Neighbours from at() start 100 points apart and are 300 wide, so they share 200 of 300
    // points, about 67 percent. A missing minimised attribute excludes a window, while a missing
    // full-screen attribute doesn't. Sides must be over 40 points: 40 is left out, 41 is taken.
    const struct {
        const char* name;
        SimWindow window;
        bool captured;
    } cases[] = {
        {"ordinary", at(1), true},
        {"minimised", [&] { SimWindow w = at(2); w.minimized = true; return w; }(), false},
        {"full screen", [&] { SimWindow w = at(3); w.fullScreen = true; return w; }(), false},
        {"not a standard window", [&] { SimWindow w = at(4); w.subrole = QStringLiteral("AXDialog"); return w; }(), false},
        {"no minimised attribute", [&] { SimWindow w = at(5); w.minimized.reset(); return w; }(), false},
        {"no full-screen attribute", [&] { SimWindow w = at(6); w.fullScreen.reset(); return w; }(), true},
        {"on the other display", windowOf(7, 200, Rect(2000, 100, 300, 200)), false},
        {"the program's own", at(8, sim.ownPid), false},
        {"an accessory application's", at(9, 300), false},
        {"40 points wide", windowOf(10, 200, Rect(1000, 600, 40, 300)), false},
        {"41 × 41 points", windowOf(11, 200, Rect(1500, 800, 41, 41)), true},
        {"off screen", [&] { SimWindow w = at(12); w.onScreen = false; return w; }(), false},
        {"another layer", [&] { SimWindow w = at(13); w.layer = 3; return w; }(), false},
        {"missing from its application's windows", [&] { SimWindow w = at(14); w.listedInAX = false; return w; }(),
         false},
    };
    std::set<quint64> expected;
    for (const auto& c : cases) {
        // All windows are on the desktop together, so one capture must sort them out side by side.
        sim.windows.push_back(c.window);
        if (c.captured) expected.insert(c.window.number);
    }

    std::set<quint64> captured;
    for (const WindowPlacement& w : WindowPlacement::capture(1)) {
        captured.insert(w.window.window);
        // The record keeps the window's frame together with the full bounds of its display, which
        // a later restore needs for scaling.
        EXPECT_EQ(w.rect, findWindow(sim, w.window.window)->frame);
        EXPECT_EQ(w.origin, sim.bounds(1));
    }
    EXPECT_EQ(captured, expected);
    // The set comparison shows numbers; this names the row that went wrong.
    for (const auto& c : cases)
        if (c.captured != bool(captured.count(c.window.number))) ADD_FAILURE() << c.name;
}

TEST_F(WindowCaptureTest, VisibleWindowsLeaveOutOwnAccessoryAndTinyWindows)
{
    // All three lie on display 2, yet none counts: the program's own, an accessory application's,
    // and one just 40 points high.
    sim.windows = {windowOf(1, sim.ownPid, Rect(2000, 100, 300, 200)), windowOf(2, 300, Rect(2400, 100, 300, 200)),
                   windowOf(3, 200, Rect(2800, 100, 41, 40))};
    EXPECT_FALSE(WindowPlacement::hasVisibleWindow(2));
    sim.windows.push_back(windowOf(4, 200, Rect(2800, 300, 41, 41)));
    sim.windows.push_back(windowOf(5, 200, Rect(2000, 500, 300, 200)));
    // Frames are grouped by process id and keep the order of the window list.
    EXPECT_EQ(WindowPlacement::visibleFrames(2),
              (std::map<qint32, std::vector<Rect>>{{200, {Rect(2800, 300, 41, 41), Rect(2000, 500, 300, 200)}}}));
    EXPECT_FALSE(WindowPlacement::hasVisibleWindow(1));
}

TEST_F(WindowCaptureTest, NothingWithoutTrustOrForAnOfflineDisplay)
{
    sim.windows.push_back(at(1));
    sim.windows.push_back(windowOf(2, 200, Rect(2000, 100, 300, 200)));
    // Without the permission the capture is empty even though an ordinary window is present. An
    // offline display is empty too, and leaves the capture of display 1 intact.
    sim.trusted = false;
    EXPECT_TRUE(WindowPlacement::capture(1).empty());
    sim.trusted = true;
    sim.unplug(2);
    EXPECT_TRUE(WindowPlacement::capture(2).empty());
    EXPECT_EQ(WindowPlacement::capture(1).size(), 1u);
}

// The record is taken while the window sits at (500, 300) on a 2000 × 1200 display. Tests then
// change the display or the window and restore from that record.
class WindowRestoreTest : public SimTest {
protected:
    WindowRestoreTest()
    {
        addDisplay(sim, 1, Rect(0, 0, 2000, 1200));
        addApp(sim, 200);
        sim.windows.push_back(windowOf(1, 200, Rect(500, 300, 800, 600)));
        const std::vector<WindowPlacement> windows = WindowPlacement::capture(1);
        // A fatal assertion can't be used in a constructor, so a failed capture is reported here
        // and the next line guards the access.
        EXPECT_EQ(windows.size(), 1u);
        if (!windows.empty()) record = windows.front();
    }
    SimWindow& window() { return *findWindow(sim, 1); }
    std::vector<QString> written() const
    {
        std::vector<QString> names;
        for (const SimAXWrite& w : sim.axWrites) names.push_back(w.attribute);
        return names;
    }

    WindowPlacement record;
};

TEST_F(WindowRestoreTest, ScalesIntoASmallerVisibleFrameAndVerifies)
{
    // Half the width puts the left edge at 500 / 2000 × 1000 = 250, but 250 + 800 passes the right
    // edge, so it moves back to 200. Below the 25-point menu bar 575 points remain, so the height
    // is cut from 600 to 575 and the top is 25.
    sim.find(1)->mode = modeOf(2, 1000, 600);
    sim.find(1)->menuBarHeight = 25;
    EXPECT_TRUE(record.restore(1));
    EXPECT_EQ(window().frame, Rect(200, 25, 800, 575));
    // The position is written again after the resize, so the final place is set with the new size
    // in effect.
    EXPECT_EQ(written(), (std::vector<QString>{"AXPosition", "AXSize", "AXPosition"}));
    EXPECT_TRUE(record.isOn(1));
}

TEST_F(WindowRestoreTest, SameSizeWritesThePositionOnceAndInPlaceWritesNothing)
{
    window().frame = Rect(0, 0, 800, 600);
    EXPECT_TRUE(record.restore(1));
    EXPECT_EQ(window().frame, Rect(500, 300, 800, 600));
    EXPECT_EQ(written(), (std::vector<QString>{"AXPosition"}));

    // Clears the log so that the second restore is judged alone: a window already in place must
    // succeed without a single write.
    sim.axWrites.clear();
    EXPECT_TRUE(record.restore(1));
    EXPECT_TRUE(sim.axWrites.empty());
}

TEST_F(WindowRestoreTest, FailsWhenTheWindowDoesNotArrive)
{
    // The windows start on this second display, so one that fails to move is clearly not on
    // display 1.
    addDisplay(sim, 2, Rect(2000, 0, 1280, 1024));
    const struct {
        const char* name;
        std::function<void(SimDesktop&)> trouble;
    } cases[] = {
        {"refuses to move", [](SimDesktop& s) { s.windows[0].refusesMove = true; }},
        {"lands on another display", [](SimDesktop& s) { s.windows[0].landsAt = Point{2100, 10}; }},
        {"closed", [](SimDesktop& s) { s.windows.clear(); }},
        {"no longer a standard window", [](SimDesktop& s) { s.windows[0].subrole = QStringLiteral("AXDialog"); }},
    };
    for (const auto& c : cases) {
        // Rebuilt for each case, since a trouble may change the window or remove it. The record
        // from the constructor stays the same.
        sim.windows = {windowOf(1, 200, Rect(2100, 100, 800, 600))};
        c.trouble(sim);
        // A restore has to report failure when the window ends up elsewhere or can't be used, not
        // just when a write is refused.
        EXPECT_FALSE(record.restore(1)) << c.name;
        EXPECT_FALSE(record.isOn(1)) << c.name;
    }
}

} // namespace
