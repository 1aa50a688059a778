// Workspaces and the split: a workspace captured during a split records it and starts it
// again; loading one during a split waits for the split to be undone before the desk is
// planned; what a running split becomes after each kind of load; and the one load that a
// running split refuses.

#include "SplitScene.h"

#include "DeskLook.h"

#include "core/DisplayModeText.h"
#include "looks/Workspace.h"

#include <gtest/gtest.h>

namespace {

class SplitWorkspaceTest : public SplitTest {
protected:
    Look saveDesk(bool layout, bool split)
    {
        return saveDeskLook(*c, QStringLiteral("책상 ") + QString::number(c->looks->size()), true, layout, split);
    }

    QString token(DisplayID id) const
    {
        for (const Monitor& m : *c->screens)
            if (m.id == id) return m.token;
        return QString();
    }

    // Moves the laptop panel from the left of the external display to its right, outside
    // any transaction.
    void laptopToTheRight()
    {
        sim.find(laptop)->origin = Point{2560, 0};
        sim.postScreenChange();
        clock.runPending();
        c->refresh();
    }

    // The split is running live at `percent` on `display`.
    void expectSplit(DisplayID display, int percent)
    {
        EXPECT_TRUE(z().active);
        EXPECT_FALSE(z().switching);
        EXPECT_EQ(z().activePercent.get(), std::optional<int>(percent));
        EXPECT_EQ(z().target(*c), display);
        EXPECT_TRUE(lastStatus().startsWith(QStringLiteral("독립 화면 사용 중 · "))) << lastStatus().toStdString();
    }
};

TEST_F(SplitWorkspaceTest, ASplitCapturedInAWorkspaceStartsAgainFromIt)
{
    z().divider = false;
    split(external, 70);
    ASSERT_TRUE(z().active);
    z().setLaptopRoomy(true, *c); // the external display's split only stores it
    ASSERT_TRUE(z().active);

    const Look desk = saveDesk(true, true);
    ASSERT_TRUE(desk.workspace);
    const Workspace& w = *desk.workspace;
    ASSERT_EQ(w.displays.size(), 2u); // the halves are not displays of the desk
    EXPECT_EQ(w.host, std::optional<QString>(token(external)));
    EXPECT_EQ(w.percent, std::optional<qint64>(70));
    EXPECT_FALSE(w.divider);
    EXPECT_TRUE(w.roomy);
    // The origins from before the split moved the display aside.
    EXPECT_EQ(w.displays.at(token(external)).x, 0);
    EXPECT_EQ(w.displays.at(token(laptop)).x, -2056);
    EXPECT_EQ(w.displays.at(token(external)).size, QStringLiteral("2560 × 1440"));

    z().end();
    run(4);
    ASSERT_FALSE(z().active);
    z().divider = true;
    z().setLaptopRoomy(false, *c);
    c->selected = laptop; // the split goes to the display it was captured on

    c->load(desk);
    EXPECT_FALSE(z().divider);
    EXPECT_TRUE(z().laptopRoomy);
    EXPECT_EQ(*c->seconds, 0); // nothing else to change: no countdown
    run(8);
    expectSplit(external, 70);
}

TEST_F(SplitWorkspaceTest, LoadingDuringASplitUndoesItBeforeThePlan)
{
    const Look desk = saveDesk(true, false);
    laptopToTheRight();
    const std::map<DisplayID, Rect> moved = arrangement();
    split(external, 70);
    ASSERT_TRUE(z().active);
    forget();

    c->load(desk);
    EXPECT_FALSE(z().active);
    EXPECT_EQ(c->status.get(), QStringLiteral("분할 해제됨"));
    run(0.5);
    EXPECT_EQ(*c->seconds, 0); // the plan waits for the split's restore
    run(4);
    ASSERT_GT(*c->seconds, 0); // counting down once the halves were gone
    EXPECT_EQ(c->screens->size(), 2u); // planned on the desk without the halves
    EXPECT_EQ(sim.mainDisplayID(), external);
    EXPECT_EQ(arrangement().at(laptop).origin, (Point{-2056, 0}));

    // Reverting writes back the arrangement the split's restore had put back, then the
    // split runs again as it ran before.
    c->finish(false);
    EXPECT_EQ(arrangement().at(laptop), moved.at(laptop));
    EXPECT_EQ(arrangement().at(external), moved.at(external));
    run(8);
    expectSplit(external, 70);
}

// What a split running at 70 on the external display becomes when a workspace is loaded.
TEST_F(SplitWorkspaceTest, ARunningSplitAfterALoad)
{
    struct Case {
        const char* what;
        std::function<void(Workspace&)> change;
        std::optional<std::pair<DisplayID, int>> split; // none: the split stays off
        bool written;                                    // a transaction changed the desk
        bool divider;                                    // whose divider setting is restored
    };
    const std::vector<Case> cases{
        {"split switch off, desk changed and kept", [](Workspace& w) { w.split = false; }, std::pair{external, 70}, true, false},
        {"split on without a split", [](Workspace& w) { w.host.reset(); w.percent.reset(); }, std::nullopt, true, true},
        {"its own split on the laptop",
         [this](Workspace& w) { w.host = token(laptop); w.percent = 50; }, std::pair{laptop, 50}, true, true},
        {"a refresh rate the display lacks",
         [this](Workspace& w) { w.displays.at(token(external)).hz = QStringLiteral("75 Hz"); }, std::pair{external, 70},
         false, false},
    };
    Look base = saveDesk(true, true);
    laptopToTheRight();
    const std::map<DisplayID, Rect> moved = arrangement();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Look desk = base;
        k.change(*desk.workspace);
        split(external, 70);
        ASSERT_TRUE(z().active);
        z().divider = false;
        forget();

        c->load(desk);
        run(4);
        EXPECT_EQ(*c->seconds > 0, k.written);
        EXPECT_EQ(arrangement().at(laptop).origin, (k.written ? Point{-2056, 0} : Point{2560, 0}));
        if (k.written) c->finish(true);
        run(8);
        if (k.split) {
            expectSplit(k.split->first, k.split->second);
        } else {
            EXPECT_FALSE(z().active);
            EXPECT_FALSE(z().switching);
        }
        // The workspace's own divider setting (on), or the one of the split that ran (off).
        EXPECT_EQ(z().divider.get(), k.divider);

        z().end();
        run(4);
        // Back to the test's starting desk for the next case.
        for (SimDisplay& d : sim.displays) d.origin = moved.at(d.id).origin;
        sim.postScreenChange();
        clock.runPending();
        c->refresh();
        z().divider = true;
    }
}

TEST_F(SplitWorkspaceTest, ASplitThatCannotBeCapturedRefusesTheLoad)
{
    // Two displays reporting one identity: the running split cannot be described, so it
    // could not be put back after the load.
    sim.find(laptop)->uuid = sim.find(external)->uuid;
    sim.postScreenChange();
    clock.runPending();
    c->refresh();
    Look desk;
    desk.name = QStringLiteral("책상");
    desk.values = neutral;
    desk.workspace = Workspace{{{token(external), Workspace::Screen{QStringLiteral("2560 × 1440"), QStringLiteral("60 Hz"), 0, 0}}},
                               true, true, true, std::nullopt, std::nullopt, true, false};
    split(external, 70);
    ASSERT_TRUE(z().active);
    const std::size_t transactions = sim.transactions.size();
    forget();

    c->load(desk);
    EXPECT_EQ(c->status.get(), QStringLiteral("작업 환경을 지원하지 않습니다."));
    run(4);
    EXPECT_EQ(lastStatus(), QStringLiteral("작업 환경을 지원하지 않습니다."));
    EXPECT_TRUE(z().active);
    EXPECT_EQ(z().activePercent.get(), std::optional<int>(70));
    EXPECT_EQ(sim.transactions.size(), transactions);
}

} // namespace
