// The undo history: its 50-entry cap, one entry per slider drag, entries that need their
// display connected.

#include "ControlFixture.h"

// Drives the controller's undo history on a simulated desktop. An entry is recorded before the
// change it covers, either as a closure given to remember or as the state rememberAdjustment
// captures ahead of set. undoStep runs the newest entry and drops it only when it succeeds, so an
// entry that cannot run yet keeps its place.
TEST_F(ControlTest, HistoryKeepsTheFiftyNewestAndUndoesNewestFirst)
{
    auto c = make();
    std::vector<int> undone;
    for (int i = 0; i < 55; ++i) {
        c->remember([&undone, i](Control&) {
            undone.push_back(i);
            return true;
        });
    }
    ASSERT_EQ(c->history->size(), 50u);

    for (int i = 0; i < 50; ++i) c->undoStep();
    ASSERT_EQ(undone.size(), 50u);
    EXPECT_EQ(undone.front(), 54);
    EXPECT_EQ(undone.back(), 5) << "the five oldest were dropped";
    EXPECT_EQ(*c->status, QStringLiteral("실행 취소 완료"));

    // Emptied so that the next undoStep, on an empty history, can be seen to leave the line alone
    // instead of reporting success again.
    c->status = QString();
    c->undoStep();
    EXPECT_EQ(undone.size(), 50u);
    EXPECT_TRUE(c->status->isEmpty());
}

TEST_F(ControlTest, FailingEntryStaysAndIsRetried)
{
    auto c = make();
    bool succeed = false;
    int runs = 0;
    c->remember([](Control&) { return true; });
    c->remember([&](Control&) {
        ++runs;
        return succeed;
    });
    // A pending deletion shows which outcome undoStep had: it survives the entry that returns
    // false and is cleared by the one that succeeds.
    c->deleting = QUuid::createUuid();
    c->undoStep();
    EXPECT_EQ(c->history->size(), 2u);
    EXPECT_TRUE(c->deleting->has_value());
    succeed = true;
    c->undoStep();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(c->history->size(), 1u);
    EXPECT_FALSE(c->deleting->has_value());
}

TEST_F(ControlTest, OneEntryPerSliderDrag)
{
    auto c = make();
    const Curve original = live(laptop);
    std::vector<double> v = neutral;
    // Records before every set, as a real drag does. Steps with the same slider key share the
    // first step's entry, so 95, 90, 85, 80 undo in one go to the value before 95.
    const auto drag = [&](int slider, std::initializer_list<double> steps) {
        sim.mouseButtons = 1;
        for (double step : steps) {
            c->rememberAdjustment(QString::number(slider));
            v[std::size_t(slider)] = step;
            c->set(v);
        }
    };

    drag(0, {95, 90, 85, 80});
    EXPECT_EQ(c->history->size(), 1u);
    drag(6, {10, 20}); // another slider with the button still down
    EXPECT_EQ(c->history->size(), 2u);
    sim.mouseButtons = 0;
    c->dragKey.reset(); // what the shell does when the button comes up
    drag(0, {70, 60});
    EXPECT_EQ(c->history->size(), 3u);
    sim.mouseButtons = 0;
    c->rememberAdjustment(); // a reset always records
    c->set(neutral);
    EXPECT_EQ(c->history->size(), 4u);

    std::vector<double> expected = neutral;
    expected[0] = 80;
    expected[6] = 20;
    c->undoStep(); // the reset
    expected[0] = 60;
    EXPECT_EQ(*c->p, expected);
    c->undoStep(); // the second drag of the brightness slider
    expected[0] = 80;
    EXPECT_EQ(*c->p, expected);
    c->undoStep(); // the colour-temperature drag
    expected[6] = 0;
    EXPECT_EQ(*c->p, expected);
    c->undoStep(); // the first brightness drag
    EXPECT_EQ(*c->p, neutral);
    // The settings alone are not enough: the display's live curve must be back as well.
    EXPECT_TRUE(live(laptop).agrees(original));
    EXPECT_TRUE(c->history->empty()) << "undoing records nothing of its own";
}

TEST_F(ControlTest, UndoWaitsForItsDisplayToBeConnected)
{
    auto c = make();
    c->select(wide);
    c->rememberAdjustment();
    c->set(warmer());
    // Another display is selected, so the entry has to remember that it belongs to wide.
    c->select(laptop);

    sim.unplug(wide);
    c->refresh();
    c->undoStep();
    EXPECT_EQ(*c->status, QStringLiteral("실행 취소하려면 대상 화면을 연결하세요."));
    EXPECT_EQ(c->history->size(), 1u);

    sim.plug(wide);
    c->refresh();
    c->undoStep();
    EXPECT_TRUE(c->history->empty());
    EXPECT_EQ(c->settings.at(wide), neutral);
}

TEST_F(ControlTest, UndoOfABypassedDisplayBypassesItAgain)
{
    auto c = make();
    const Curve original = live(laptop);
    c->set(warmer());
    c->bypass = true;
    c->apply();
    c->rememberAdjustment();
    // The entry was recorded while bypass was on, so undoing it must bring back both the bypass
    // and the warmer settings, which stay stored but not shown.
    c->set(darker()); // clears bypass

    c->undoStep();
    EXPECT_TRUE(*c->bypass);
    EXPECT_TRUE(c->paused.count(laptop));
    EXPECT_EQ(*c->p, warmer());
    EXPECT_TRUE(live(laptop).agrees(original)) << "a bypassed display shows its held base";
}
