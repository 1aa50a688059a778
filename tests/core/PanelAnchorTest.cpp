// Where the panel hangs under (or, for a tray at the bottom, above) the status button.

#include "core/PanelAnchor.h"

#include <gtest/gtest.h>

namespace {

// Checks the panel's wanted height for each page and the frame that anchorFrame fits between the
// status button and the visible area, with y growing upwards.
TEST(PanelAnchor, WantedHeights)
{
    EXPECT_EQ(wantedPanelHeight(true, true), 590);
    EXPECT_EQ(wantedPanelHeight(false, true), 943);
    EXPECT_EQ(wantedPanelHeight(false, false), 710);
}

TEST(PanelAnchor, Frames)
{
    struct Case {
        const char* what;
        Rect button, visible;
        double wanted;
        Rect expected;
    };
    // First case: x is 1000 + 11 - 178 = 833, centred under the button, and y is 875 - 5 - 710 =
    // 160, leaving a gap of 5. On the short screen the height is cut to 600 - 11 = 589. The 100
    // point minimum wins over fitting, so y may go negative: 60 - 5 - 100 = -45.
    const Case cases[] = {
        {"under a button at the top", Rect(1000, 875, 22, 24), Rect(0, 0, 1440, 875), 710, Rect(833, 160, 356, 710)},
        {"RGB section on a short screen", Rect(1000, 600, 22, 24), Rect(0, 0, 1280, 600), 943, Rect(833, 6, 356, 589)},
        {"never under 100 points", Rect(1000, 60, 22, 24), Rect(0, 0, 1440, 100), 710, Rect(833, -45, 356, 100)},
        {"kept inside the right edge", Rect(1420, 875, 22, 24), Rect(0, 0, 1440, 875), 710, Rect(1079, 160, 356, 710)},
        {"kept inside the left edge", Rect(2, 875, 22, 24), Rect(0, 0, 1440, 875), 710, Rect(5, 160, 356, 710)},
        {"above a tray at the bottom", Rect(1339, 1, 23, 23), Rect(0, 25, 1440, 875), 710, Rect(1079, 30, 356, 710)},
        {"above a bottom tray, little room", Rect(1339, 1, 23, 23), Rect(0, 25, 1440, 500), 943, Rect(1079, 30, 356, 489)},
    };
    for (const Case& c : cases) EXPECT_EQ(anchorFrame(c.button, c.visible, c.wanted), c.expected) << c.what;
}

} // namespace
