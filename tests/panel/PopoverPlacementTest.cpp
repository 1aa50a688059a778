// Where a popover goes beside its card: inside the panel's edges and the screen, for
// panels on screens left of, above and below the origin.

#include "panel/PopoverPlacement.h"

#include <gtest/gtest.h>

TEST(PopoverPlacement, StaysWithinThePanelAndTheScreenWhereverTheyAre)
{
    struct Case {
        const char* what;
        QRect wanted, panel, screen;
        QPoint expected;
    };
    const QRect popover(0, 0, 220, 300);
    const std::vector<Case> cases{
        {"fits as asked", popover.translated(1600, 300), {1550, 5, 356, 943}, {0, 0, 1920, 1080}, {1600, 300}},
        {"past the panel's right side", popover.translated(1703, 300), {1550, 5, 356, 943}, {0, 0, 1920, 1080}, {1686, 300}},
        {"past the panel's left side", popover.translated(1500, 300), {1550, 5, 356, 943}, {0, 0, 1920, 1080}, {1550, 300}},
        {"screen left of the origin", popover.translated(-200, 40), {-366, 0, 356, 900}, {-1920, 0, 1920, 1080}, {-230, 40}},
        {"screen above, negative top", popover.translated(600, -1200), {500, -1075, 356, 900}, {0, -1080, 1920, 1080}, {600, -1075}},
        {"below the screen's bottom", popover.translated(600, 1900), {500, 1090, 356, 900}, {0, 1080, 1920, 1080}, {600, 1690}},
        // A short panel above the tray, on a screen whose available area reaches under it.
        {"past the panel's bottom", QRect(731, 238, 225, 302), {599, 6, 356, 517}, {0, 0, 960, 540}, {730, 221}},
        {"above the panel's top", popover.translated(600, 20), {500, 60, 356, 900}, {0, 0, 1920, 1080}, {600, 60}},
        {"taller than the panel", QRect(600, 100, 220, 600), {500, 60, 356, 517}, {0, 0, 1920, 1080}, {600, 60}},
        {"panel cut by the screen's right edge", popover.translated(1750, 300), {1700, 5, 356, 943}, {0, 0, 1920, 1080}, {1700, 300}},
        {"no screen known", popover.translated(1703, 300), {1550, 5, 356, 943}, {}, {1686, 300}},
        {"wider than the panel", QRect(1500, 300, 400, 100), {1550, 5, 356, 943}, {0, 0, 1920, 1080}, {1520, 300}},
    };
    for (const Case& c : cases) {
        const QPoint at = keptWithin(c.wanted, c.panel, c.screen);
        EXPECT_EQ(at, c.expected) << c.what << ": " << at.x() << "," << at.y();
    }
}
