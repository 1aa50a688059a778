// Planning a transaction on made-up layouts: no server needed, so the cases that the
// dummy driver cannot show (rotation, an output without a CRTC) are here too.

#include "platform/x11/X11Transaction.h"

#include <gtest/gtest.h>

namespace {

using Step = X11Transaction::Step;

// Three outputs (ids 1, 2, 3) on CRTCs 11, 12, 13, side by side at 1920x1080, output 1
// primary; a fourth output (4) connected but off, able to use CRTC 14. Modes: 100
// 1920x1080, 101 1280x720, 102 2560x1440.
X11Layout layout()
{
    X11Layout l;
    l.modes = {{100, 1920, 1080, 60, "1920x1080"}, {101, 1280, 720, 60, "1280x720"}, {102, 2560, 1440, 60, "2560x1440"}};
    for (unsigned long i = 1; i <= 4; ++i) {
        X11Layout::Output o;
        o.id = i;
        o.name = QStringLiteral("OUT%1").arg(i);
        o.connected = true;
        o.crtc = i <= 3 ? 10 + i : 0;
        o.crtcs = {10 + i};
        o.modes = {100, 101, 102};
        l.outputs.push_back(o);
        X11Layout::Crtc c;
        c.id = 10 + i;
        if (i <= 3) {
            c.x = int(i - 1) * 1920;
            c.width = 1920;
            c.height = 1080;
            c.mode = 100;
            c.outputs = {i};
        }
        l.crtcs.push_back(c);
    }
    l.width = 5760;
    l.height = 1080;
    l.primary = 1;
    return l;
}

const X11Layout::Crtc& crtc(const X11Layout& l, unsigned long id) { return *l.crtc(id); }

std::optional<X11Layout> plan(const std::vector<Step>& steps, const X11Layout& from = layout(), DisplayError* e = nullptr)
{
    X11Transaction t;
    t.steps = steps;
    return t.plan(from, 64, 64, 32767, 32767, e);
}

Step mode(unsigned long output, unsigned long m) { return {Step::Kind::Mode, output, m, 0, 0, 0}; }
Step origin(unsigned long output, qint32 x, qint32 y) { return {Step::Kind::Origin, output, 0, 0, x, y}; }
Step mirror(unsigned long output, unsigned long master) { return {Step::Kind::Mirror, output, 0, master, 0, 0}; }

}

TEST(X11TransactionPlan, SizeChangeMovesTheDisplaysBeyondItUnlessTheyHaveOrigins)
{
    auto p = plan({mode(2, 101)});
    ASSERT_TRUE(p);
    EXPECT_EQ(crtc(*p, 12).mode, 101u);
    EXPECT_EQ(crtc(*p, 12).x, 1920);
    EXPECT_EQ(crtc(*p, 13).x, 1920 + 1280); // still touching
    EXPECT_EQ(crtc(*p, 11).x, 0);
    EXPECT_EQ(p->width, 1920 + 1280 + 1920);

    // An origin staged for the neighbour wins.
    p = plan({mode(2, 101), origin(3, 3840, 0)});
    ASSERT_TRUE(p);
    EXPECT_EQ(crtc(*p, 13).x, 3840);

    // Growing the left display pushes both others, vertically stacked ones move down.
    X11Layout stacked = layout();
    stacked.crtc(13)->x = 0;
    stacked.crtc(13)->y = 1080;
    stacked.width = 3840;
    stacked.height = 2160;
    p = plan({mode(1, 102)}, stacked);
    ASSERT_TRUE(p);
    EXPECT_EQ(crtc(*p, 12).x, 2560);
    EXPECT_EQ(crtc(*p, 13).y, 1440);
    EXPECT_EQ(crtc(*p, 13).x, 0);
}

TEST(X11TransactionPlan, DisplayAtTheOriginBecomesPrimaryAndTheArrangementMovesOntoTheRoot)
{
    auto p = plan({origin(2, 0, 0), origin(1, -1920, -300), origin(3, 1920, 0)});
    ASSERT_TRUE(p);
    EXPECT_EQ(p->primary, 2u);
    EXPECT_EQ(crtc(*p, 11).x, 0);
    EXPECT_EQ(crtc(*p, 11).y, 0);
    EXPECT_EQ(crtc(*p, 12).x, 1920);
    EXPECT_EQ(crtc(*p, 12).y, 300);
    EXPECT_EQ(crtc(*p, 13).x, 3840);
    EXPECT_EQ(p->width, 5760);
    EXPECT_EQ(p->height, 1380);

    // Nothing at (0, 0): the main display stays primary.
    p = plan({origin(1, 100, 0), origin(2, 2020, 0), origin(3, 3940, 0)});
    ASSERT_TRUE(p);
    EXPECT_EQ(p->primary, 1u);
    EXPECT_EQ(crtc(*p, 11).x, 0);
}

TEST(X11TransactionPlan, RefusesWhatCannotBeDone)
{
    struct Case {
        const char* what;
        std::vector<Step> steps;
        DisplayError error;
    };
    const Case cases[] = {
        {"beyond the screen limit", {origin(3, 40000, 0)}, DisplayError::RangeCheck},
        {"unknown output", {origin(9, 0, 0)}, DisplayError::IllegalArgument},
        {"unknown mode", {mode(2, 999)}, DisplayError::IllegalArgument},
        {"mirror of itself", {mirror(2, 2)}, DisplayError::IllegalArgument},
    };
    for (const Case& c : cases) {
        DisplayError e = DisplayError::Success;
        EXPECT_FALSE(plan(c.steps, layout(), &e)) << c.what;
        EXPECT_EQ(e, c.error) << c.what;
    }
}

TEST(X11TransactionPlan, TurnsAnOutputOnAtTheRightAndMirrorsWithAModeOfTheMastersSize)
{
    auto p = plan({mode(4, 101)});
    ASSERT_TRUE(p);
    EXPECT_EQ(crtc(*p, 14).mode, 101u);
    EXPECT_EQ(crtc(*p, 14).outputs, std::vector<unsigned long>{4});
    EXPECT_EQ(crtc(*p, 14).x, 5760);
    EXPECT_EQ(p->width, 5760 + 1280);

    // Mirroring the left display: the right one takes its place and size.
    X11Layout smaller = layout();
    smaller.crtc(11)->mode = 101;
    smaller.crtc(11)->width = 1280;
    smaller.crtc(11)->height = 720;
    p = plan({mirror(3, 1)}, smaller);
    ASSERT_TRUE(p);
    EXPECT_EQ(crtc(*p, 13).mode, 101u);
    EXPECT_EQ(crtc(*p, 13).x, 0);
    EXPECT_EQ(crtc(*p, 13).y, 0);
    EXPECT_EQ(p->primary, 1u); // the master stays main

    // A quarter-turned display shows its mode upright.
    X11Layout turned = layout();
    turned.crtc(13)->rotation = 2;
    turned.crtc(13)->width = 1080;
    turned.crtc(13)->height = 1920;
    p = plan({mode(3, 101)}, turned);
    ASSERT_TRUE(p);
    EXPECT_EQ(crtc(*p, 13).width, 720u);
    EXPECT_EQ(crtc(*p, 13).height, 1280u);
}
