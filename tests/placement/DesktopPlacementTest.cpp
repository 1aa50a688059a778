// Writing a re-flowed arrangement: a mode change with every origin in one transaction,
// the live re-alignment, and origins the system cannot take.

#include "PlacementScene.h"
#include "SimFixture.h"
#include "placement/DesktopPlacement.h"
#include "placement/VirtualPair.h"

namespace {

class DesktopPlacementTest : public SimTest {
protected:
    DesktopPlacementTest()
    {
        addDisplay(sim, 1, Rect(0, 0, 1920, 1080), {smaller});
        addDisplay(sim, 2, Rect(1920, 100, 1280, 1024));
        addDisplay(sim, 3, Rect(320, -900, 1280, 900));
    }
    Rect bounds(DisplayID id) const { return sim.bounds(id); }

    const DisplayMode smaller = modeOf(2, 1280, 720);
};

TEST_F(DesktopPlacementTest, SetModeWritesModeAndOriginsTogether)
{
    const DesktopPlacement p = DesktopPlacement::capture(1);
    ASSERT_TRUE(p.setMode(smaller));
    ASSERT_EQ(sim.transactions.size(), 1u);
    const SimTransaction& t = sim.transactions[0];
    EXPECT_EQ(t.state, SimTransaction::Completed);
    EXPECT_EQ(t.option, ConfigureOption::ForSession);
    ASSERT_EQ(t.steps.size(), 4u);
    EXPECT_EQ(t.steps[0].kind, SimConfigStep::Mode);
    EXPECT_EQ(bounds(1), Rect(0, 0, 1280, 720));
    EXPECT_EQ(bounds(2), Rect(1280, 100, 1280, 1024));
    EXPECT_EQ(bounds(3), Rect(0, -900, 1280, 900));

    EXPECT_TRUE(p.alignLive(1));
    EXPECT_EQ(sim.transactions.size(), 1u); // aligned: nothing written
}

TEST_F(DesktopPlacementTest, SetModeFailingAtAnyStepChangesNothing)
{
    const struct {
        const char* name;
        std::function<void(SimFaults&)> fault;
    } cases[] = {
        {"begin", [](SimFaults& f) { f.begin = true; }},
        {"mode step", [](SimFaults& f) { f.configureMode = true; }},
        {"an origin step", [](SimFaults& f) { f.originFailsAt = 1; }},
        {"completion", [](SimFaults& f) { f.complete = true; }},
    };
    const DesktopPlacement p = DesktopPlacement::capture(1);
    for (const auto& c : cases) {
        sim.faults = SimFaults{};
        c.fault(sim.faults);
        EXPECT_FALSE(p.setMode(smaller)) << c.name;
        EXPECT_EQ(bounds(1), Rect(0, 0, 1920, 1080)) << c.name;
        EXPECT_EQ(bounds(2), Rect(1920, 100, 1280, 1024)) << c.name;
        for (const SimTransaction& t : sim.transactions) EXPECT_NE(t.state, SimTransaction::Completed) << c.name;
    }
}

TEST_F(DesktopPlacementTest, AlignLiveCorrectsADisplayTheSystemMisplaced)
{
    const DesktopPlacement p = DesktopPlacement::capture(1);
    ASSERT_TRUE(p.setMode(smaller));
    sim.find(2)->origin = Point{1920, 100}; // left where it was: a gap beside display 1
    EXPECT_FALSE(p.alignLive(1));
    EXPECT_EQ(sim.transactions.back().state, SimTransaction::Completed);
    EXPECT_EQ(sim.transactions.back().option, ConfigureOption::ForSession);
    EXPECT_EQ(bounds(2), Rect(1280, 100, 1280, 1024));
    EXPECT_TRUE(p.alignLive(1));
}

// A neighbour that changed size since the capture is corrected with its live size, the
// size the check uses, so the correction holds on the next pass.
TEST_F(DesktopPlacementTest, AlignLiveCorrectsWithLiveSizesOfEveryDisplay)
{
    sim.displays.clear();
    addDisplay(sim, 1, Rect(0, 0, 1920, 1080));
    addDisplay(sim, 2, Rect(-1280, 0, 1280, 1024), {modeOf(2, 1600, 1200)});
    const DesktopPlacement p = DesktopPlacement::capture(1);
    sim.find(2)->mode = sim.find(2)->modes[1]; // now overlaps display 1 by 320 points

    EXPECT_FALSE(p.alignLive(1));
    EXPECT_EQ(bounds(2), Rect(-1600, 0, 1600, 1200));
    const std::size_t written = sim.transactions.size();
    EXPECT_TRUE(p.alignLive(1));
    EXPECT_EQ(sim.transactions.size(), written);
}

TEST_F(DesktopPlacementTest, AlignLiveOfADisplayNoLongerActiveWritesNothing)
{
    const DesktopPlacement p = DesktopPlacement::capture(1);
    sim.find(1)->active = false;
    EXPECT_FALSE(p.alignLive(1));
    sim.find(1)->active = true;
    sim.find(3)->active = false; // a display less than captured
    EXPECT_FALSE(p.alignLive(1));
    EXPECT_TRUE(sim.transactions.empty());
}

// Only a correction has to write origins: an arrangement already in place is aligned even
// when one of its origins lies beyond what the system could be sent.
TEST_F(DesktopPlacementTest, ArrangementInPlaceIsAlignedWhateverItsOrigins)
{
    sim.displays.clear();
    addDisplay(sim, 1, Rect(0, 0, 3e9, 900));
    addDisplay(sim, 2, Rect(3e9, 0, 1920, 1080));
    const DesktopPlacement p = DesktopPlacement::capture(1);
    EXPECT_TRUE(p.alignLive(1));
    EXPECT_TRUE(sim.transactions.empty());
}

TEST_F(DesktopPlacementTest, OriginsBeyond32BitsAreRefusedBeforeATransaction)
{
    const DesktopPlacement p = DesktopPlacement::capture(1);
    const DisplayMode huge = modeOf(7, 3000000000u, 1080);
    EXPECT_FALSE(p.setMode(huge));

    addDisplay(sim, 9, Rect(0, 2000, 1000, 1000));
    sim.find(9)->mode = huge;
    EXPECT_FALSE(VirtualPair::mirror(1, 9, p));
    EXPECT_TRUE(sim.transactions.empty());

    DisplayConfig config = 0;
    ASSERT_TRUE(ok(sim.begin(config)));
    EXPECT_FALSE(p.configure(config, 1, Size{3e9, 1080}));
    EXPECT_TRUE(sim.transactions.back().steps.empty());
    EXPECT_EQ(sim.transactions.back().originCalls, 0);
}

} // namespace
