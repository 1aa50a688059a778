// The arrangement and window placement on the real server: a dragged arrangement written
// in one transaction, and a client's window carried from one output onto another, each
// read back through the second connection.

#include "X11PlatformTest.h"

#include "placement/Layout.h"
#include "placement/WindowPlacement.h"

#include <sstream>
#include <unistd.h>

namespace {

std::string text(const Rect& r)
{
    std::ostringstream out;
    out << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    return out.str();
}

// What the program saw of the windows, for a capture that missed one: which of the
// capture's conditions failed is then in the test's output.
std::string seenWindows()
{
    std::ostringstream out;
    const std::optional<std::vector<WindowInfo>> list =
        platform().windows().windowList(OnScreenOnly | ExcludeDesktopElements, 0);
    if (!list) return "no window list";
    out << list->size() << " windows on screen:";
    for (const WindowInfo& w : *list)
        out << "\n  " << w.number << " pid " << w.ownerPID.value_or(-1) << " layer " << w.layer.value_or(-1) << " at "
            << (w.bounds ? text(*w.bounds) : std::string("?"));
    return out.str();
}

} // namespace

TEST_F(X11PlatformTest, DraggedArrangementIsCommittedAndTheServerShowsTheNewOrigins)
{
    const std::unique_ptr<Control> c = makeControl();
    c->confirmChanges = false;
    Layout layout;
    layout.reload();
    ASSERT_EQ(layout.frames->size(), 3u);

    // The right-hand output is dragged to the left of the first one, a little lower.
    const DisplayID left = id("DUMMY0"), middle = id("DUMMY1"), right = id("DUMMY2");
    layout.move(right, Size{-5760, 200});
    ASSERT_EQ(layout.frames->at(right), Rect(-1920, 200, 1920, 1080));
    layout.savePosition(*c);
    EXPECT_EQ(layout.info->toStdString(), "배치를 저장했습니다.");

    // The root has no negative coordinates: everything shifts right, the main output
    // stays primary.
    EXPECT_EQ(probe->output("DUMMY2").rect, Rect(0, 200, 1920, 1080));
    EXPECT_EQ(probe->output("DUMMY0").rect, Rect(1920, 0, 1920, 1080));
    EXPECT_EQ(probe->output("DUMMY1").rect, Rect(3840, 0, 1920, 1080));
    EXPECT_EQ(probe->primary(), probe->output("DUMMY0").id);
    EXPECT_EQ(probe->screenSize(), (Size{5760, 1280}));

    // A little later the arrangement is read again: the system kept it as committed.
    settle();
    clock.advance(1);
    EXPECT_EQ(layout.info->toStdString(), "배치를 저장했습니다.");
    EXPECT_EQ(Layout::live(), (Arrangement{{left, Rect(0, 0, 1920, 1080)},
                                           {middle, Rect(1920, 0, 1920, 1080)},
                                           {right, Rect(-1920, 200, 1920, 1080)}}));
}

TEST_F(X11PlatformTest, WindowCapturedOnOneOutputIsRestoredOntoAnother)
{
    // The window belongs to another process: the program leaves its own windows alone.
    const pid_t owner = ::getppid();
    ASSERT_GT(owner, 0);
    const unsigned long window = probe->createClient(Rect(200, 150, 500, 400), owner);
    ASSERT_NE(window, 0u) << "jwm did not manage the test window";
    const Rect frame = *probe->frame(window);
    const DisplayID left = id("DUMMY0"), right = id("DUMMY2");

    const std::vector<WindowPlacement> captured = WindowPlacement::capture(left);
    const auto it = std::find_if(captured.begin(), captured.end(),
                                 [&](const WindowPlacement& w) { return w.window.window == window; });
    ASSERT_NE(it, captured.end()) << "the test window " << window << " (frame " << text(frame)
                                  << ") was not captured; " << seenWindows();
    EXPECT_EQ(it->window.pid, owner);
    EXPECT_EQ(it->rect, frame);
    EXPECT_EQ(it->origin, Rect(0, 0, 1920, 1080));
    EXPECT_TRUE(WindowPlacement::capture(right).empty());

    ASSERT_TRUE(it->restore(right));
    const std::optional<Rect> moved = probe->frame(window);
    ASSERT_TRUE(moved);
    const Rect rightOutput = probe->output("DUMMY2").rect;
    EXPECT_TRUE(rightOutput.contains(moved->center())) << moved->x() << "," << moved->y();
    // Same offset within the output, same size: both outputs are 1920 x 1080.
    EXPECT_EQ(*moved, frame.offsetBy(rightOutput.minX(), 0));
    EXPECT_TRUE(it->isOn(right));
    EXPECT_FALSE(it->isOn(left));
    probe->destroy(window);
}
