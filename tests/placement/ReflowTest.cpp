// Re-flow of an arrangement around a size change: every display keeps the edge it was
// attached by and its offset along it, and re-flowing back gives the start again.

#include "core/SelfCheck.h"
#include "placement/DesktopPlacement.h"

#include <gtest/gtest.h>

namespace {

// Feeds arrangements and new display sizes to DesktopPlacement::reflow and compares the frames it
// gives. sizesOf() supplies the old sizes; a case replaces one of them for the forward pass and
// passes the originals again for the way back. Display 1 is the anchor throughout. Two further
// tests check the console output of the built-in self-check and the way a failed requirement ends
// the process.
std::map<DisplayID, Size> sizesOf(const Arrangement& frames)
{
    std::map<DisplayID, Size> sizes;
    for (const auto& [id, r] : frames) sizes[id] = r.size;
    return sizes;
}

// The alignment decides what is kept. Centred above: the centre 320 + 640 = 960 becomes 1280, so x
// is 1280 - 640 = 640. Bottoms aligned: y becomes 1440 - 1024 = 416. In the chain, display 2 hangs
// on display 3, which has to be placed first, at 1280, before 2 can go to 1280 + 1280 = 2560.
TEST(Reflow, KeepsEdgesAndOffsetsAndReverses)
{
    const Rect anchor(0, 0, 1920, 1080);
    const Size larger{2560, 1440};
    const Size smaller{1280, 720};
    const struct {
        const char* name;
        Arrangement old;
        DisplayID resized;
        Size size;
        Arrangement expected;
        // False where the offset had to be limited: 1800 is cut to 1279 to keep one point shared
        // with a width of 1280, and the way back cannot recover the 1800.
        bool reverses;
    } cases[] = {
        {"centred above", {{1, anchor}, {2, Rect(320, -900, 1280, 900)}}, 1, larger,
         {{1, Rect(0, 0, 2560, 1440)}, {2, Rect(640, -900, 1280, 900)}}, true},
        {"right-aligned above", {{1, anchor}, {2, Rect(640, -900, 1280, 900)}}, 1, larger,
         {{1, Rect(0, 0, 2560, 1440)}, {2, Rect(1280, -900, 1280, 900)}}, true},
        {"offset above, limited to one shared point", {{1, anchor}, {2, Rect(1800, -900, 1280, 900)}}, 1, smaller,
         {{1, Rect(0, 0, 1280, 720)}, {2, Rect(1279, -900, 1280, 900)}}, false},
        {"right, offset kept", {{1, anchor}, {2, Rect(1920, 100, 1280, 1024)}}, 1, smaller,
         {{1, Rect(0, 0, 1280, 720)}, {2, Rect(1280, 100, 1280, 1024)}}, true},
        {"left, bottoms aligned", {{1, anchor}, {2, Rect(-1280, 56, 1280, 1024)}}, 1, larger,
         {{1, Rect(0, 0, 2560, 1440)}, {2, Rect(-1280, 416, 1280, 1024)}}, true},
        {"two below, the second beside the first",
         {{1, anchor}, {2, Rect(0, 1080, 960, 600)}, {3, Rect(960, 1080, 960, 600)}}, 1, smaller,
         {{1, Rect(0, 0, 1280, 720)}, {2, Rect(0, 720, 960, 600)}, {3, Rect(960, 720, 960, 600)}}, true},
        {"centred over a resized display that is not the anchor",
         {{1, Rect(0, 0, 2560, 1440)}, {2, Rect(320, -1080, 1920, 1080)}, {3, Rect(680, -1980, 1200, 900)}}, 2,
         smaller,
         {{1, Rect(0, 0, 2560, 1440)}, {2, Rect(640, -720, 1280, 720)}, {3, Rect(680, -1620, 1200, 900)}}, true},
        {"a chain placed over two passes",
         {{1, anchor}, {2, Rect(3200, 0, 1000, 800)}, {3, Rect(1920, 0, 1280, 1024)}}, 1, smaller,
         {{1, Rect(0, 0, 1280, 720)}, {2, Rect(2560, 0, 1000, 800)}, {3, Rect(1280, 0, 1280, 1024)}}, true},
    };
    for (const auto& c : cases) {
        std::map<DisplayID, Size> sizes = sizesOf(c.old);
        sizes[c.resized] = c.size;
        const std::optional<Arrangement> forward = DesktopPlacement::reflow(c.old, 1, sizes);
        ASSERT_TRUE(forward) << c.name;
        EXPECT_EQ(*forward, c.expected) << c.name;
        if (c.reverses) {
            EXPECT_EQ(DesktopPlacement::reflow(*forward, 1, sizesOf(c.old)), c.old) << c.name;
        }
    }
}

// The sizes must cover exactly the displays in the frames. The case without the anchor has two
// entries like the pair, so comparing counts alone would not catch it.
TEST(Reflow, GivesNoneWhenDisplaysCannotBeLaidOut)
{
    const Arrangement pair{{1, Rect(0, 0, 1920, 1080)}, {2, Rect(1920, 0, 1280, 1024)}};
    const Arrangement corner{{1, Rect(0, 0, 1920, 1080)}, {2, Rect(1920, 1080, 1280, 1024)}};
    const struct {
        const char* name;
        Arrangement frames;
        std::map<DisplayID, Size> sizes;
    } cases[] = {
        {"touching only at a corner", corner, sizesOf(corner)},
        {"a display more in the sizes", pair, {{1, {1920, 1080}}, {2, {1280, 1024}}, {3, {800, 600}}}},
        {"a display less in the sizes", pair, {{1, {1920, 1080}}}},
        {"no size for the anchor", pair, {{2, {1280, 1024}}, {3, {800, 600}}}},
    };
    for (const auto& c : cases) EXPECT_FALSE(DesktopPlacement::reflow(c.frames, 1, c.sizes)) << c.name;
}

// The captured output is compared whole, so an extra line would fail the test as well.
TEST(Reflow, SelfCheckPrintsItsLine)
{
    testing::internal::CaptureStdout();
    DesktopPlacement::test();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Monitor edges, Sidecar offset and reverse layout passed\n");
}

TEST(SelfCheckDeathTest, FailedConditionEndsTheRunWithADiagnostic)
{
    // This style runs the test program again for the child instead of continuing from a bare fork,
    // which matters when other threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern is matched against the child's standard error and lets other lines come before
    // the message.
    EXPECT_EXIT(require(false, "check 7"), testing::ExitedWithCode(1), "(^|\n)Precondition failed: check 7\n");
}

} // namespace
