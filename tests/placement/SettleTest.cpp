// The settling passes after a display change: re-align the arrangement, put the windows
// back, and report after the fifth pass.

#include "PlacementScene.h"
#include "SimFixture.h"
#include "core/Control.h"

namespace {

const QString gaveUp = QStringLiteral("화면 배치 복원 실패 · 연결 상태를 확인하세요.");
const Rect home(100, 100, 800, 600);
const Rect away(2000, 100, 800, 600); // on display 2

// The constructor records a good arrangement with the window at home. Each test then disturbs the
// desktop, starts the settling and moves the clock. The note "note" is a marker: it is cleared
// when settling succeeds, and it survives when settling is cancelled or gives up.
class SettleTest : public SimTest {
protected:
    SettleTest()
    {
        addDisplay(sim, 1, Rect(0, 0, 1920, 1080));
        addDisplay(sim, 2, Rect(1920, 0, 1280, 1024));
        addApp(sim, 200);
        sim.windows.push_back(windowOf(1, 200, home));
        // Must follow the displays and the window, since it records the desktop as it is at this
        // moment.
        placement = DesktopPlacement::capture(1);
        control.windowNote = QStringLiteral("note");
    }
    Rect frameOf(quint64 number) { return findWindow(sim, number)->frame; }
    void settle() { control.settle(placement, 1, placement.windows); }

    Control control{Defaults::suite(QStringLiteral("Quorvel.SettleTest"))};
    DesktopPlacement placement;
};

TEST_F(SettleTest, AlignedAtOnceRestoresWindowsInTheFirstPass)
{
    ASSERT_EQ(placement.windows.size(), 1u);
    findWindow(sim, 1)->frame = away;
    settle();
    // The first pass has run by 0.25 seconds. The displays already stand as recorded, so the
    // window moves without any display transaction.
    clock.advance(0.25);
    EXPECT_EQ(frameOf(1), home);
    EXPECT_TRUE(sim.transactions.empty());
    // Enough time for the passes to finish. The empty queue afterwards shows that nothing is left
    // scheduled.
    clock.advance(3);
    EXPECT_EQ(*control.windowNote, QString());
    EXPECT_EQ(*control.status, QString());
    EXPECT_EQ(clock.pending(), 0);
}

TEST_F(SettleTest, MisplacedArrangementIsCorrectedBeforeWindowsMove)
{
    // Display 2 is pushed down by 500 points, so its recorded place no longer matches.
    sim.find(2)->origin = Point{1920, 500};
    findWindow(sim, 1)->frame = away;
    settle();
    clock.advance(0.25);
    EXPECT_EQ(sim.bounds(2), Rect(1920, 0, 1280, 1024));
    EXPECT_EQ(frameOf(1), away); // not aligned yet in this pass
    // At 0.65 seconds the second pass finds the arrangement corrected by the first, and now puts
    // the window back.
    clock.advance(0.4);
    EXPECT_EQ(frameOf(1), home);
    clock.advance(3);
    EXPECT_EQ(*control.windowNote, QString());
    EXPECT_EQ(*control.status, QString());
}

TEST_F(SettleTest, GivesUpWhenTheArrangementNeverHolds)
{
    // In both cases the arrangement stays wrong to the end. The window still returns when its
    // display is online, but can't when display 1 is gone.
    const struct {
        const char* name;
        std::function<void(SimDesktop&)> trouble;
        bool windowBack; // from the third pass windows move even when not aligned
    } cases[] = {
        {"corrections fail",
         [](SimDesktop& s) {
             s.find(2)->origin = Point{1920, 500};
             s.faults.complete = true;
         },
         true},
        {"display offline", [](SimDesktop& s) { s.unplug(1); }, false},
    };
    for (const auto& c : cases) {
        // Each trouble changes the desktop, so displays, faults and the window's place are rebuilt
        // before the next case.
        sim.displays.clear();
        addDisplay(sim, 1, Rect(0, 0, 1920, 1080));
        addDisplay(sim, 2, Rect(1920, 0, 1280, 1024));
        sim.faults = SimFaults{};
        findWindow(sim, 1)->frame = away;
        c.trouble(sim);
        settle();
        // Brackets the last pass: nothing is reported at 3.1 seconds, and the failure is there at
        // 3.2.
        clock.advance(3.1);
        EXPECT_EQ(*control.status, QString()) << c.name;
        clock.advance(0.1);
        EXPECT_EQ(*control.status, gaveUp) << c.name;
        EXPECT_EQ(*control.windowNote, QStringLiteral("note")) << c.name;
        EXPECT_EQ(frameOf(1) == home, c.windowBack) << c.name;
        // Without this, the message left by one case would fail the next one's check for an empty
        // status.
        control.status = QString();
    }
}

TEST_F(SettleTest, NewerGenerationCancelsTheRemainingPasses)
{
    settle();
    clock.advance(0.7); // two passes ran
    // The passes still waiting belong to the old generation, so they must neither move the window
    // nor touch the note or the status.
    control.placementGeneration = QUuid::createUuid();
    findWindow(sim, 1)->frame = away;
    clock.advance(5);
    EXPECT_EQ(frameOf(1), away);
    EXPECT_EQ(*control.windowNote, QStringLiteral("note"));
    EXPECT_EQ(*control.status, QString());
    EXPECT_EQ(clock.pending(), 0);
}

TEST_F(SettleTest, WindowsThatDoNotGoBackAreCounted)
{
    SimWindow refuses = windowOf(2, 200, Rect(300, 300, 600, 400));
    SimWindow strays = windowOf(3, 200, Rect(500, 500, 600, 400));
    sim.windows.push_back(refuses);
    sim.windows.push_back(strays);
    // Captured again because the constructor's record knows just the first window.
    placement = DesktopPlacement::capture(1);
    ASSERT_EQ(placement.windows.size(), 3u);
    for (SimWindow& w : sim.windows) w.frame = away;
    // Two ways to fail: one window ignores the move, the other lands at a different place. Window
    // 1 goes home, so the count is 2.
    findWindow(sim, 2)->refusesMove = true;
    findWindow(sim, 3)->landsAt = Point{2500, 100};

    settle();
    clock.advance(3.2);
    EXPECT_EQ(frameOf(1), home);
    EXPECT_EQ(*control.windowNote, QStringLiteral("일반 창 2개 복원 실패"));
    // The arrangement itself held, so failed windows appear in the note and not in the status.
    EXPECT_EQ(*control.status, QString());
}

} // namespace
