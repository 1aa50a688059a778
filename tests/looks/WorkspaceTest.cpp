// Workspaces: the validity rule, capturing the desk into a workspace look, and loading one
// back on the simulated desktop: nothing to change, a changed arrangement kept or reverted
// by the countdown, a refused plan, and the colour-only fallback for other displays.

#include "core/Control.h"
#include "core/DisplayModeText.h"
#include "looks/Workspace.h"
#include "saturation/Saturation.h"

#include "DeskLook.h"
#include "SimFixture.h"

namespace {

// Drives Control against a simulated desktop and checks what saving, loading and overwriting a
// workspace look do to displays, colours and status text. One plain test covers the value rules of
// Workspace; the fixture tests save the desk, change displays or colours behind the look's back,
// then call load or overwrite. Results are read from both sides: the platform's bounds, modes and
// transaction list, and Control's settings, countdown and status. An outside display change must
// be posted, run through the clock and followed by refresh before Control is checked.
constexpr DisplayID laptop = 1, wide = 2, sidecar = 3;
const QString wideToken = QStringLiteral("9C1E5B7A-4F02-4E61-A8D3-2B6F0C7E91A4");

// Takes the vector by value, so the shared neutral vector stays untouched: with(neutral, 0, 70) is
// a copy whose first entry is 70. The index is unchecked and must lie inside the vector.
std::vector<double> with(std::vector<double> v, std::size_t i, double x)
{
    v[i] = x;
    return v;
}

// The validity cases use this as filler, so many of their displays share origin 0, 0. The
// 64-display case still passes, which shows that valid() does not reject overlapping screens.
Workspace::Screen screen(qint64 x = 0, qint64 y = 0)
{
    return Workspace::Screen{QStringLiteral("1920 × 1080"), QStringLiteral("60 Hz"), x, y};
}

class WorkspaceTest : public SimTest {
protected:
    WorkspaceTest()
    {
        // The member c is constructed before this body runs, so it has not yet seen the default
        // scene. Hence refresh comes after loading, and select after refresh.
        sim.loadDefaultScene();
        c.refresh();
        c.select(laptop);
    }

    // Saves the whole desk as a workspace look through the editor's confirm.
    Look saveDesk(const QString& name) { return saveDeskLook(c, name); }

    // Moves the wide display to a smaller mode and below the laptop, outside any transaction.
    void rearrange()
    {
        SimDisplay* d = sim.find(wide);
        d->mode = d->modes[2]; // 2560 × 1080
        d->origin = Point{0, 982};
        // Mode and origin are both set before this single notification, so Control never refreshes
        // on a half-changed desk.
        sim.postScreenChange();
        clock.runPending();
        c.refresh();
    }

    Rect bounds(DisplayID id) { return platform.displays().bounds(id); }

    // A fresh UUID in the suite name gives each test its own store, so looks saved by one test
    // cannot appear in another.
    Control c{*Defaults::suite(QStringLiteral("QV.Workspace.") + QUuid::createUuid().toString(QUuid::WithoutBraces))};
};

} // namespace

TEST(WorkspaceValid, Limits)
{
    // A valid starting point: one display "a", which is also the host, with percent 70 and all
    // three switches on. Each case below departs from it.
    const Workspace base{{{QStringLiteral("a"), screen()}}, true, true, true, QStringLiteral("a"), 70, true, false};
    EXPECT_TRUE(base.valid());
    struct Case { const char* what; std::function<void(Workspace&)> change; bool valid; };
    // Percent 50, 70 and 75 pass, while 40 and 99 fail. The base holds one display, so adding keys
    // 1 to 63 gives the accepted 64, and one more fails. Coordinates may reach 100000 either way,
    // inclusive. The host is checked only when a percent is set: an unknown host passes without
    // one, and an absent host with a percent passes when a display is stored under the empty
    // token.
    const std::vector<Case> cases{
        {"percent 99", [](Workspace& w) { w.percent = 99; }, false},
        {"percent 40", [](Workspace& w) { w.percent = 40; }, false},
        {"no displays", [](Workspace& w) { w.displays.clear(); }, false},
        {"64 displays", [](Workspace& w) { for (int i = 1; i < 64; ++i) w.displays[QString::number(i)] = screen(); }, true},
        {"65 displays", [](Workspace& w) { for (int i = 1; i < 65; ++i) w.displays[QString::number(i)] = screen(); }, false},
        {"all switches off", [](Workspace& w) { w.modes = w.layout = w.split = false; }, false},
        {"only split", [](Workspace& w) { w.modes = w.layout = false; }, true},
        {"x at the bound", [](Workspace& w) { w.displays["a"].x = -100000; w.displays["a"].y = 100000; }, true},
        {"x past the bound", [](Workspace& w) { w.displays["a"].x = 100001; }, false},
        {"y past the bound", [](Workspace& w) { w.displays["a"].y = -100001; }, false},
        {"host names no display", [](Workspace& w) { w.host = QStringLiteral("b"); }, false},
        {"no host, no percent", [](Workspace& w) { w.host.reset(); w.percent.reset(); }, true},
        {"host without percent", [](Workspace& w) { w.host = QStringLiteral("b"); w.percent.reset(); }, true},
        {"percent without host", [](Workspace& w) { w.host.reset(); w.percent = 50; }, false},
        {"percent with the empty token", [](Workspace& w) { w.host.reset(); w.percent = 50; w.displays[""] = screen(); }, true},
        {"percent with split off", [](Workspace& w) { w.split = false; w.percent = 75; }, true},
    };
    for (const Case& k : cases) {
        // Each case changes its own copy, so changes do not add up from one case to the next.
        Workspace w = base;
        k.change(w);
        EXPECT_EQ(w.valid(), k.valid) << k.what;
    }
}

TEST_F(WorkspaceTest, SavingCapturesModesOriginsAndColours)
{
    c.settings[wide] = with(neutral, 0, 70);
    const Look desk = saveDesk(QStringLiteral("책상"));
    ASSERT_TRUE(desk.workspace);
    EXPECT_EQ(desk.kind(), QStringLiteral("작업 환경"));
    const Workspace& w = *desk.workspace;
    ASSERT_EQ(w.displays.size(), 3u);
    // Displays are keyed by their token rather than by DisplayID.
    const Workspace::Screen& saved = w.displays.at(wideToken);
    EXPECT_EQ(saved.size, QStringLiteral("3440 × 1440"));
    EXPECT_EQ(saved.hz, QStringLiteral("60 Hz"));
    EXPECT_EQ(saved.x, 1512);
    EXPECT_EQ(saved.y, 0);
    EXPECT_TRUE(w.modes && w.layout && w.split);
    // The split switch is on although no split percent was captured, so code reading a look must
    // not take split as proof that percent is set.
    EXPECT_FALSE(w.percent.has_value());
    ASSERT_TRUE(desk.parts);
    EXPECT_EQ(desk.parts->size(), 3u);
    EXPECT_EQ(*c.status, QStringLiteral("프리셋을 저장했습니다."));

    // All three switches off is refused before anything is captured.
    c.save();
    c.workspaceSave = true;
    c.includeModes = false;
    c.includeLayout = false;
    c.includeSplit = false;
    // The draft has a name, which leaves the three switches as the reason for the refusal.
    c.draft = QStringLiteral("없음");
    c.finishEdit();
    EXPECT_EQ(*c.editorError, QStringLiteral("저장할 화면 설정을 선택하세요."));
}

TEST_F(WorkspaceTest, LoadingOnTheSameArrangementAppliesColoursAtOnce)
{
    c.settings[wide] = with(neutral, 0, 70);
    const Look desk = saveDesk(QStringLiteral("책상"));
    // Back to neutral, so finding 70 again after the load proves that the load wrote it.
    c.settings[wide] = neutral;
    const std::size_t transactions = sim.transactions.size();
    // Opened first so that the final check shows the load closing it.
    c.showLooks = true;
    c.load(desk);
    // The desk already stands as saved, so nothing is written to the displays and no countdown has
    // to be answered.
    EXPECT_EQ(sim.transactions.size(), transactions);
    EXPECT_EQ(*c.seconds, 0);
    EXPECT_EQ(c.settings[wide], with(neutral, 0, 70));
    EXPECT_EQ(*c.status, QStringLiteral("책상 · 3/3대 적용"));
    EXPECT_FALSE(c.showLooks);
}

TEST_F(WorkspaceTest, ChangedArrangementIsWrittenInOneTransactionAndKept)
{
    c.settings[wide] = with(neutral, 0, 70);
    const Look desk = saveDesk(QStringLiteral("책상"));
    rearrange();
    c.settings[wide] = neutral;
    const std::size_t transactions = sim.transactions.size();

    c.load(desk);
    // An assertion that stops the test, because the next lines read the last transaction. The
    // count rises by one although both mode and origin of the wide display change.
    ASSERT_EQ(sim.transactions.size(), transactions + 1);
    EXPECT_EQ(sim.transactions.back().state, SimTransaction::Completed);
    EXPECT_EQ(sim.transactions.back().option, ConfigureOption::ForSession);
    EXPECT_EQ(sizeLabel(*platform.displays().currentMode(wide)), QStringLiteral("3440 × 1440"));
    EXPECT_EQ(bounds(wide).origin, (Point{1512, 0}));
    EXPECT_EQ(*c.seconds, 15);
    // The colours wait for the answer.
    EXPECT_EQ(c.settings[wide], neutral);

    // The answer "keep" ends the countdown and only then applies the colours held back above.
    c.finish(true);
    EXPECT_EQ(c.settings[wide], with(neutral, 0, 70));
    EXPECT_EQ(*c.seconds, 0);
}

TEST_F(WorkspaceTest, CountdownRunningOutRevertsAndKeepsTheColours)
{
    const Look desk = saveDesk(QStringLiteral("책상"));
    rearrange();
    // The arrangement just before the load, which is what a revert must bring back, not the one
    // saved in the look.
    const Rect moved = bounds(wide);
    // Differs from the colours in the look, so applying them by mistake would show.
    c.settings[wide] = with(neutral, 6, 20);
    c.load(desk);
    ASSERT_EQ(*c.seconds, 15);
    // One second past the 15-second countdown.
    clock.advance(16);
    EXPECT_EQ(*c.seconds, 0);
    EXPECT_EQ(bounds(wide), moved);
    EXPECT_EQ(sizeLabel(*platform.displays().currentMode(wide)), QStringLiteral("2560 × 1080"));
    EXPECT_EQ(c.settings[wide], with(neutral, 6, 20));
    // A second restore is refused while a countdown runs.
    c.load(desk);
    ASSERT_EQ(*c.seconds, 15);
    c.load(desk);
    EXPECT_EQ(*c.status, QStringLiteral("화면 전환이나 가상 HiDPI를 종료하세요."));
    // Answers the second countdown, so it is not left running when the fixture is torn down.
    c.finish(false);
}

TEST_F(WorkspaceTest, AModeNoDisplayOffersChangesNothing)
{
    Look desk = saveDesk(QStringLiteral("책상"));
    // Only one of three displays gets a rate it does not offer, yet the whole load must be
    // refused.
    desk.workspace->displays.at(wideToken).hz = QStringLiteral("75 Hz");
    // With the desk moved away from the look, even a partial restore of the origin would change
    // the bounds compared below.
    rearrange();
    const Rect moved = bounds(wide);
    const std::size_t transactions = sim.transactions.size();
    c.load(desk);
    EXPECT_EQ(*c.status, QStringLiteral("작업 환경을 지원하지 않습니다."));
    EXPECT_EQ(sim.transactions.size(), transactions);
    EXPECT_EQ(bounds(wide), moved);
}

TEST_F(WorkspaceTest, OtherDisplaysGetTheColoursOnly)
{
    c.settings[wide] = with(neutral, 0, 70);
    const Look desk = saveDesk(QStringLiteral("책상"));
    c.settings[wide] = neutral;
    sim.unplug(sidecar);
    c.refresh();
    c.select(laptop);
    const std::size_t transactions = sim.transactions.size();
    c.showLooks = true;
    c.load(desk);
    EXPECT_EQ(sim.transactions.size(), transactions);
    EXPECT_EQ(*c.status, QStringLiteral("모니터 구성이 달라 색상만 적용했습니다."));
    EXPECT_EQ(c.settings[wide], with(neutral, 0, 70));
    // One entry remains, matching the one unplugged display.
    EXPECT_EQ(c.pendingDisplays.size(), 1u);

    // Overwriting it now is refused: its displays are not all there.
    c.overwrite(desk);
    EXPECT_EQ(*c.status, QStringLiteral("저장된 모니터 구성을 연결하세요."));
}

TEST_F(WorkspaceTest, OverwriteRecapturesTheSetup)
{
    const Look desk = saveDesk(QStringLiteral("책상"));
    rearrange();
    c.overwrite(desk);
    EXPECT_EQ(*c.status, QStringLiteral("책상 · 3대 덮어쓰기 완료"));
    // Read from Control's list, because desk is a local copy that still holds the old 3440 × 1440
    // at 1512, 0.
    const Workspace& w = *c.looks->front().workspace;
    EXPECT_EQ(w.displays.at(wideToken).size, QStringLiteral("2560 × 1080"));
    EXPECT_EQ(w.displays.at(wideToken).y, 982);
}

// A workspace look is what the desk shows only while the displays stand where it put them
// (and in its modes): an outside move marks it changed, moving back marks it current again.
TEST_F(WorkspaceTest, ActiveWorkspaceIsChangedOnceTheArrangementDiffers)
{
    const Look desk = saveDesk(QStringLiteral("전체 배치"));
    ASSERT_EQ(c.activeText(), QStringLiteral("전체 배치"));
    const Monitor laptopMonitor = c.screens->front();
    ASSERT_TRUE(c.matches(desk, laptopMonitor));

    // A copy taken before the first move, needed to put the display back exactly.
    const Point before = sim.find(wide)->origin;
    const auto move = [&](Point to) {
        sim.find(wide)->origin = to;
        sim.postScreenChange();
        clock.runPending();
        c.refresh();
    };
    move(Point{0, 982});
    EXPECT_EQ(c.activeText(), QStringLiteral("전체 배치 · 수정됨"));
    // The laptop itself did not move. A workspace look is judged by the whole desk, so it stops
    // matching on every display's behalf, including this one.
    EXPECT_FALSE(c.matches(desk, c.screens->front()));

    move(before);
    EXPECT_EQ(c.activeText(), QStringLiteral("전체 배치"));

    SimDisplay* d = sim.find(wide);
    // The origin is back where the look put it, so only the mode can cause the changed mark here.
    d->mode = d->modes[2];
    sim.postScreenChange();
    clock.runPending();
    c.refresh();
    EXPECT_EQ(c.activeText(), QStringLiteral("전체 배치 · 수정됨")) << "another mode";
}
