// The arrangement model: numbering, legality, snapping, normalising, committing and the
// save with its keep-or-revert answer or its delayed re-read.

#include "PlacementScene.h"
#include "SimFixture.h"
#include "core/Control.h"
#include "placement/Layout.h"

#include <cmath>
#include <limits>

namespace {

// Runs the arrangement model against the simulated desktop, from its pure rules up to a complete
// save. In the save tests reload() takes the live frames, move() changes them in memory only, and
// savePosition() writes them in one transaction. After that either the Control holds a 15-second
// question whose answer keeps or reverts the write, or, with confirmation off, the layout re-reads
// the system about half a second later. Time comes from a manual clock and failures from the
// simulation's fault switches, so each outcome can be forced.
const QString saveFailed = QStringLiteral("위치를 저장하지 못했습니다. 확장 모드와 화면 연결을 확인하세요.");
const QString saved = QStringLiteral("배치를 저장했습니다.");
// Expected in the layout's info and also in the control's status, where it can still be read once
// the layout is gone.
const QString revertFailed = QStringLiteral("위치 복구 실패 · 화면 연결을 확인하세요.");

// Numbers follow the order of the list, not the IDs: with 9 inactive, {5, 9, 7} gives 5 the number
// 1, 9 the number 0 and 7 the number 2, so the active displays are numbered without a gap.
TEST(LayoutNumbering, InactiveDisplayGetsZeroAndKeepsTheCounter)
{
    using Numbers = std::map<DisplayID, int>;
    EXPECT_EQ(Layout::numbering({5, 9, 7}, 9), (Numbers{{5, 1}, {9, 0}, {7, 2}}));
    EXPECT_EQ(Layout::numbering({5, 9, 7}), (Numbers{{5, 1}, {9, 2}, {7, 3}}));
    EXPECT_EQ(Layout::numbering({10, 40, 20, 30}, 40), (Numbers{{10, 1}, {40, 0}, {20, 2}, {30, 3}}));
    EXPECT_TRUE(Layout::numbering({}, 3).empty());
}

// Legal means no overlap at all and one connected group, where two displays connect only along a
// stretch of edge. Half a point is enough to connect (1000 - 999.5) and also enough to overlap; a
// corner has no length and does not connect. In the last case displays 1 and 2 meet only through
// 3, so the check must not depend on the order of the IDs.
TEST(LayoutValid, Table)
{
    const Rect a(0, 0, 1000, 1000);
    const struct {
        const char* name;
        Arrangement frames;
        bool legal;
    } cases[] = {
        {"empty", {}, false},
        {"single display", {{1, a}}, true},
        {"part of an edge shared", {{1, a}, {2, Rect(1000, 500, 800, 800)}}, true},
        {"half-point shared edge", {{1, a}, {2, Rect(1000, 999.5, 800, 800)}}, true},
        {"corner-only touch", {{1, a}, {2, Rect(1000, 1000, 800, 800)}}, false},
        {"1-point gap", {{1, a}, {2, Rect(1001, 0, 800, 800)}}, false},
        {"one point of overlap both ways", {{1, a}, {2, Rect(999, 999, 800, 800)}}, false},
        {"half-point overlap", {{1, a}, {2, Rect(999.5, 0, 800, 800)}}, false},
        {"row joined through the middle", {{1, a}, {2, Rect(1000, 0, 1000, 1000)}, {3, Rect(2000, 0, 1000, 1000)}}, true},
        {"third display cut off", {{1, a}, {2, Rect(1000, 0, 1000, 1000)}, {3, Rect(5000, 0, 1000, 1000)}}, false},
        {"joined only through the last display", {{1, a}, {2, Rect(2000, 0, 500, 500)}, {3, Rect(1000, 0, 1000, 1000)}}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(Layout::valid(c.frames), c.legal) << c.name;
}

// The aim is the old origin plus the translation, and the display lands on the candidate nearest
// to it that keeps the arrangement legal. For the corner case the aim is (1000, 1000), equally far
// from (1000, 0) and (0, 1000), and the first wins. For the far drag the aim is (101000, 200000):
// (0, 1000) is 101000 and 199000 away, slightly nearer in a straight line than (1000, 0) at 100000
// and 200000. The middle of a row stays because straight above its place it would touch its
// neighbours only at corners.
TEST(LayoutMove, SnapsToTheNearestLegalCandidate)
{
    const Rect one(0, 0, 1000, 1000);
    const Arrangement pair{{1, one}, {2, Rect(1000, 0, 1000, 1000)}};
    const Arrangement row{{1, one}, {2, Rect(1000, 0, 1000, 1000)}, {3, Rect(2000, 0, 1000, 1000)}};
    const struct {
        const char* name;
        Arrangement frames;
        DisplayID id;
        Size translation;
        Rect expected;
    } cases[] = {
        {"left of display 1, tops aligned", {{1, Rect(0, 0, 1440, 900)}, {2, Rect(1440, 0, 1920, 1080)}}, 2,
         {-3360, 0}, Rect(-1920, 0, 1920, 1080)},
        {"halves round away from zero", pair, 2, {10.5, -10.5}, Rect(1000, -11, 1000, 1000)},
        {"corner-only aim: first of the equally near candidates", pair, 2, {0, 1000}, Rect(1000, 0, 1000, 1000)},
        {"middle of a row cannot leave", row, 2, {0, -5000}, Rect(1000, 0, 1000, 1000)},
        {"end of a row goes above the middle", row, 3, {0, -5000}, Rect(1000, -1000, 1000, 1000)},
        {"dragged far away lands beside a display", pair, 2, {100000, 200000}, Rect(0, 1000, 1000, 1000)},
    };
    for (const auto& c : cases) {
        Layout layout;
        layout.frames = c.frames;
        // A drag left over from the gesture, so the check below proves that move() clears it.
        layout.drag = Size{3, 4};
        layout.move(c.id, c.translation);
        EXPECT_EQ(layout.frames->at(c.id), c.expected) << c.name;
        EXPECT_TRUE(Layout::valid(layout.frames)) << c.name;
        EXPECT_EQ(*layout.drag, Size{}) << c.name;
    }
}

TEST(LayoutMove, UnknownDisplayOrSingleDisplayOnlyResetsDrag)
{
    const Arrangement cases[] = {{{1, Rect(0, 0, 1000, 1000)}, {2, Rect(1000, 0, 1000, 1000)}},
                                 {{9, Rect(0, 0, 1000, 1000)}}};
    for (const Arrangement& frames : cases) {
        Layout layout;
        layout.frames = frames;
        layout.drag = Size{5, 5};
        int changes = 0;
        // Connected after the assignments above, so that only the notifications from move() are
        // counted.
        QObject::connect(&layout, &Observable::objectWillChange, [&] { ++changes; });
        layout.move(7, {100, 0});
        EXPECT_EQ(changes, 1); // the drag reset only: `frames` is not assigned
        EXPECT_EQ(*layout.frames, frames);
        EXPECT_EQ(*layout.drag, Size{});
    }
}

// Display 1 sits at the origin and is the main display; display 2 touches its right edge with the
// tops aligned. The tests that move by -3360 put display 2 at 1440 - 3360 = -1920, exactly its own
// width to the left of display 1.
class LayoutTest : public SimTest {
protected:
    LayoutTest()
    {
        addDisplay(sim, 1, Rect(0, 0, 1440, 900));
        addDisplay(sim, 2, Rect(1440, 0, 1920, 1080));
    }

    Rect bounds(DisplayID id) const { return sim.bounds(id); }

    std::optional<Defaults> store = Defaults::suite(QStringLiteral("Quorvel.LayoutTest"));
};

// Focus prefers a display other than the main one. When that display disappears, a second reload
// falls back to the main display and the info asks for a monitor.
TEST_F(LayoutTest, ReloadReadsTheSystemAndFocusesAnotherDisplay)
{
    Layout layout;
    layout.reload();
    EXPECT_EQ(*layout.frames, (Arrangement{{1, bounds(1)}, {2, bounds(2)}}));
    EXPECT_EQ(*layout.focus, 2u);
    EXPECT_EQ(*layout.info, QStringLiteral("화면을 드래그해 위치를 변경하세요."));

    sim.displays.pop_back();
    layout.reload();
    EXPECT_EQ(*layout.focus, 1u);
    EXPECT_EQ(*layout.info, QStringLiteral("확장 모드로 외장 모니터를 연결하세요."));
}

// The main display's origin is subtracted from every frame: with (100, 50) removed, display 2 goes
// from (1540, 50) to (1440, 0). Without the main display there is nothing to measure from, so the
// frames come back unchanged.
TEST_F(LayoutTest, NormalizeShiftsByTheMainDisplay)
{
    const Arrangement shifted{{1, Rect(100, 50, 1440, 900)}, {2, Rect(1540, 50, 1920, 1080)}};
    EXPECT_EQ(Layout::normalize(shifted), (Arrangement{{1, Rect(0, 0, 1440, 900)}, {2, Rect(1440, 0, 1920, 1080)}}));
    const Arrangement withoutMain{{2, Rect(100, 50, 1920, 1080)}};
    EXPECT_EQ(Layout::normalize(withoutMain), withoutMain);
}

// The system keeps the main display at (0, 0), so display 2 is written at (0 - 1920, 0 - 10) =
// (-1920, -10).
TEST_F(LayoutTest, CommitWritesOriginsRelativeToTheMainDisplayPermanently)
{
    ASSERT_TRUE(Layout::commit({{1, Rect(1920, 10, 1440, 900)}, {2, Rect(0, 0, 1920, 1080)}}));
    ASSERT_EQ(sim.transactions.size(), 1u);
    EXPECT_EQ(sim.transactions[0].option, ConfigureOption::Permanently);
    EXPECT_EQ(bounds(1), Rect(0, 0, 1440, 900));
    EXPECT_EQ(bounds(2), Rect(-1920, -10, 1920, 1080));
}

// The frames must name the displays the system has, with their live sizes, form a legal
// arrangement and fit the system's 32-bit origins. Every case is refused before a transaction
// begins, so nothing has to be rolled back.
TEST_F(LayoutTest, CommitRefusesBeforeAnyTransaction)
{
    const Arrangement live{{1, Rect(0, 0, 1440, 900)}, {2, Rect(1440, 0, 1920, 1080)}};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        Arrangement frames;
        std::function<void(SimDesktop&)> scene;
    } cases[] = {
        {"a size differs", {{1, live.at(1)}, {2, Rect(1440, 0, 1920, 1200)}}, nullptr},
        {"the system has one display more", live, [](SimDesktop& s) { addDisplay(s, 3, Rect(-800, 0, 800, 600)); }},
        {"the system has one display less", live, [](SimDesktop& s) { s.displays.pop_back(); }},
        {"the main display is missing", {{2, live.at(2)}, {5, Rect(3360, 0, 800, 600)}}, nullptr},
        {"a display is mirrored", live,
         [](SimDesktop& s) {
             addDisplay(s, 3, Rect(0, 0, 1920, 1080));
             s.find(3)->mirrorOf = 2;
         }},
        {"not legal", {{1, live.at(1)}, {2, Rect(1400, 0, 1920, 1080)}}, nullptr},
        {"a NaN origin", {{1, live.at(1)}, {2, Rect(nan, 0, 1920, 1080)}}, nullptr},
        {"an origin beyond 32 bits", {{1, Rect(0, 0, 3e9, 900)}, {2, Rect(3e9, 0, 1920, 1080)}},
         [](SimDesktop& s) {
             // The live size is made to match the frames, leaving the origin 3e9, above the 32-bit
             // maximum of 2147483647, as the reason to refuse.
             s.find(1)->mode = modeOf(1, 3000000000u, 900);
             s.find(2)->origin = Point{3e9, 0};
         }},
    };
    for (const auto& c : cases) {
        sim.displays.clear();
        addDisplay(sim, 1, live.at(1));
        addDisplay(sim, 2, live.at(2));
        // Cases without a scene hold an empty function, and calling that would throw.
        if (c.scene) c.scene(sim);
        EXPECT_FALSE(Layout::commit(c.frames)) << c.name;
        EXPECT_TRUE(sim.transactions.empty()) << c.name;
    }
}

// Each step of the transaction failing: nothing changes on the system, and the canvas
// shows the system's arrangement with the failure text.
TEST_F(LayoutTest, SaveWhoseTransactionFailsKeepsTheArrangement)
{
    const struct {
        const char* name;
        std::function<void(SimFaults&)> fault;
        // Open stands for no recorded transaction here: when begin fails or gives no handle, the
        // list is expected to stay empty.
        SimTransaction::State last;
    } cases[] = {
        {"begin fails", [](SimFaults& f) { f.begin = true; }, SimTransaction::Open},
        {"begin gives no handle", [](SimFaults& f) { f.beginNoHandle = true; }, SimTransaction::Open},
        {"first origin fails", [](SimFaults& f) { f.originFailsAt = 0; }, SimTransaction::Cancelled},
        {"second origin fails", [](SimFaults& f) { f.originFailsAt = 1; }, SimTransaction::Cancelled},
        {"completion fails", [](SimFaults& f) { f.complete = true; }, SimTransaction::Failed},
    };
    Control c(store);
    const Arrangement before{{1, bounds(1)}, {2, bounds(2)}};
    for (const auto& testCase : cases) {
        sim.faults = SimFaults{};
        sim.transactions.clear();
        testCase.fault(sim.faults);
        Layout layout;
        layout.reload();
        layout.move(2, {-3360, 0});
        layout.savePosition(c);
        EXPECT_EQ(*layout.info, saveFailed) << testCase.name;
        // The failed save also drops the position dragged to in memory, so the canvas does not
        // show a place the system never took.
        EXPECT_EQ(*layout.frames, before) << testCase.name;
        EXPECT_EQ(Layout::live(), before) << testCase.name;
        if (testCase.last != SimTransaction::Open) {
            ASSERT_EQ(sim.transactions.size(), 1u) << testCase.name;
            EXPECT_EQ(sim.transactions[0].state, testCase.last) << testCase.name;
        } else {
            EXPECT_TRUE(sim.transactions.empty()) << testCase.name;
        }
        // No question may be left pending, since there is no change to keep or revert.
        EXPECT_FALSE(c.locationDecision) << testCase.name;
    }
}

// Display 2 moves on the system after reload(), so the starting point of the drag is out of date.
// The save writes nothing and shows the live frame at (1440, 100) instead of the dragged one.
TEST_F(LayoutTest, SaveRefusesWhenTheSystemChangedSinceReload)
{
    Control c(store);
    Layout layout;
    layout.reload();
    layout.move(2, {-3360, 0});
    sim.find(2)->origin = Point{1440, 100};
    layout.savePosition(c);
    EXPECT_TRUE(sim.transactions.empty());
    EXPECT_EQ(*layout.info, saveFailed);
    EXPECT_EQ(layout.frames->at(2), Rect(1440, 100, 1920, 1080));
}

// The aim 1443 snaps back to 1440, which leaves the frames equal to those loaded. The save then
// opens no transaction, starts no countdown and keeps the info text.
TEST_F(LayoutTest, UnchangedSaveDoesNothing)
{
    Control c(store);
    Layout layout;
    layout.reload();
    layout.move(2, {3, 0}); // snaps back to its place
    layout.savePosition(c);
    EXPECT_TRUE(sim.transactions.empty());
    EXPECT_EQ(*layout.info, QStringLiteral("화면을 드래그해 위치를 변경하세요."));
    EXPECT_EQ(*c.seconds, 0);
}

TEST_F(LayoutTest, ConfirmedSaveIsKeptOrReverted)
{
    const Rect moved(-1920, 0, 1920, 1080);
    const Rect start(1440, 0, 1920, 1080);
    const struct {
        const char* name;
        std::function<void(Control&, ManualClock&)> answer;
        bool revertFails;
        QString info;
        Rect display2;
        QString status;
    } cases[] = {
        {"kept", [](Control& c, ManualClock&) { c.finish(true); }, false, saved, moved, QString()},
        {"reverted", [](Control& c, ManualClock&) { c.finish(false); }, false,
         QStringLiteral("이전 배치로 돌아갔습니다."), start, QString()},
        {"countdown runs out", [](Control&, ManualClock& clock) { clock.advance(15); }, false,
         QStringLiteral("이전 배치로 돌아갔습니다."), start, QString()},
        {"revert fails", [](Control& c, ManualClock&) { c.finish(false); }, true, revertFailed, moved, revertFailed},
    };
    for (const auto& testCase : cases) {
        sim.faults = SimFaults{};
        // The cases share one simulated desktop, and a kept or unreverted case leaves display 2 on
        // the left, so it is put back before the next reload.
        sim.find(2)->origin = start.origin;
        Control c(store);
        Layout layout;
        layout.reload();
        layout.move(2, {-3360, 0});
        layout.savePosition(c);
        ASSERT_EQ(bounds(2), moved) << testCase.name;
        EXPECT_EQ(sim.transactions.back().option, ConfigureOption::Permanently) << testCase.name;
        EXPECT_EQ(*c.seconds, 15) << testCase.name;
        EXPECT_TRUE(c.locationDecision) << testCase.name;
        // The info stays as it was while the question is open; the outcome is reported only with
        // the answer.
        EXPECT_EQ(*layout.info, QStringLiteral("화면을 드래그해 위치를 변경하세요.")) << testCase.name;

        // Set after the save has completed, so that the fault hits the revert and not the first
        // write.
        sim.faults.complete = testCase.revertFails;
        testCase.answer(c, clock);
        EXPECT_EQ(*layout.info, testCase.info) << testCase.name;
        EXPECT_EQ(bounds(2), testCase.display2) << testCase.name;
        // Holds for the failed revert too: the frames follow the system, which still has display 2
        // at the moved place.
        EXPECT_EQ(*layout.frames, Layout::live()) << testCase.name;
        EXPECT_EQ(*c.status, testCase.status) << testCase.name;
    }
}

// The decision held by the Control must not depend on the layout, which a closed editor would
// destroy. The completion fault makes the attempted revert visible as a failed transaction, and
// the message goes to the control's status because no layout is left to show it.
TEST_F(LayoutTest, DecisionStillRevertsAfterTheLayoutIsGone)
{
    Control c(store);
    auto layout = std::make_unique<Layout>();
    layout->reload();
    layout->move(2, {-3360, 0});
    layout->savePosition(c);
    layout.reset();
    sim.faults.complete = true;
    c.finish(false);
    EXPECT_EQ(sim.transactions.back().state, SimTransaction::Failed); // the revert was tried
    EXPECT_EQ(*c.status, revertFailed);
}

// Each test starts just after an unconfirmed save, so the delay before the re-read is already
// running. LayoutTest is constructed first, which gives the control its store and the layout its
// displays.
class UnconfirmedSaveTest : public LayoutTest {
protected:
    UnconfirmedSaveTest()
    {
        control.confirmChanges = false;
        layout.reload();
        layout.move(2, {-3360, 0});
        layout.savePosition(control);
    }
    // The system puts display 2 somewhere else after the write.
    void systemAdjusts() { sim.find(2)->origin = Point{-1920, 20}; }

    Control control{store};
    Layout layout;
};

// The re-read falls between 0.5 and 0.56 seconds after the save: at 0.5 the text is unchanged, and
// 0.06 later the adjusted frame appears.
TEST_F(UnconfirmedSaveTest, ShowsWhereTheSystemPutTheDisplays)
{
    EXPECT_EQ(*layout.info, saved);
    EXPECT_EQ(*control.seconds, 0);
    systemAdjusts();
    clock.advance(0.5);
    EXPECT_EQ(*layout.info, saved);
    clock.advance(0.06);
    EXPECT_EQ(*layout.info, QStringLiteral("시스템이 조정한 실제 화면 위치를 표시합니다."));
    EXPECT_EQ(layout.frames->at(2), Rect(-1920, 20, 1920, 1080));
}

// The second save comes at 0.3 seconds. At 0.6 the first re-read is past due but must be ignored,
// and at 0.9 the second one has run and reports the adjusted position.
TEST_F(UnconfirmedSaveTest, OnlyTheNewestSaveReReads)
{
    clock.advance(0.3);
    layout.move(2, {3360, 0});
    layout.savePosition(control);
    systemAdjusts();
    clock.advance(0.3); // the first save's re-read is due and stale
    EXPECT_EQ(*layout.info, saved);
    clock.advance(0.3);
    EXPECT_EQ(*layout.info, QStringLiteral("시스템이 조정한 실제 화면 위치를 표시합니다."));
}

// Replacing the frames during a drag would pull the tile from under the pointer. A full second
// passes, well beyond the delay, and the frame still shows the saved origin and not the system's
// (-1920, 20).
TEST_F(UnconfirmedSaveTest, ADragUnderWaySuppressesTheReRead)
{
    systemAdjusts();
    layout.drag = Size{4, 0};
    clock.advance(1);
    EXPECT_EQ(*layout.info, saved);
    EXPECT_EQ(layout.frames->at(2), Rect(-1920, 0, 1920, 1080));
}

} // namespace
