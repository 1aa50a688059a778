/*
 * Drives a scheduler whose time moves only when a test calls advance, so order and due times can
 * be checked exactly and without waiting. Work is queued with after, async or repeating; advance
 * runs what falls due, sets now() to each item's due time as it runs, and returns how many ran.
 * The later tests cover cancelling, repeating timers and running only what is due at the current
 * moment.
 */
#include "platform/sim/ManualClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each entry: what ran and the clock's time when it ran.
using Log = std::vector<std::pair<std::string, double>>;

TEST(ManualClock, DueWorkRunsInTimeOrderAtItsDueTime)
{
    ManualClock clock;
    Log log;
    // The text is captured by value because the parameter is gone by the time the work runs; the
    // clock and the log outlive it.
    auto note = [&](std::string what) { return [&, what]() { log.emplace_back(what, clock.now()); }; };
    clock.after(2, note("two"));
    clock.after(1, note("one-a"));
    clock.async(note("now"));
    clock.after(1, note("one-b")); // same moment: scheduling order
    clock.after(-3, note("negative")); // a negative delay counts as none

    // Two run at time 0, "now" and the negative delay. The next call moves the time from 0.5 to
    // 1.5 and passes both items due at 1.
    EXPECT_EQ(clock.advance(0.5), 2);
    EXPECT_EQ(clock.advance(1.0), 2);
    EXPECT_DOUBLE_EQ(clock.now(), 1.5);
    EXPECT_EQ(clock.pending(), 1);
    EXPECT_DOUBLE_EQ(clock.nextDue(), 2);
    EXPECT_EQ(clock.advance(10), 1);
    EXPECT_EQ(log, (Log{{"now", 0}, {"negative", 0}, {"one-a", 1}, {"one-b", 1}, {"two", 2}}));
    EXPECT_DOUBLE_EQ(clock.now(), 11.5);
    // With nothing waiting, nextDue() is negative.
    EXPECT_LT(clock.nextDue(), 0);
}

TEST(ManualClock, WorkScheduledDuringAdvanceRunsWhenItFallsDueInside)
{
    ManualClock clock;
    Log log;
    clock.after(1, [&]() {
        log.emplace_back("first", clock.now());
        clock.async([&]() { log.emplace_back("async", clock.now()); });
        clock.after(0.5, [&]() { log.emplace_back("inside", clock.now()); });
        clock.after(5, [&]() { log.emplace_back("outside", clock.now()); });
    });
    // The work due at 1 adds items due at 1, 1.5 and 6. The first two lie within this same advance
    // to 2 and count towards its result.
    EXPECT_EQ(clock.advance(2), 3);
    EXPECT_EQ(log, (Log{{"first", 1}, {"async", 1}, {"inside", 1.5}}));
    EXPECT_EQ(clock.pending(), 1);
    EXPECT_DOUBLE_EQ(clock.nextDue(), 6);
}

TEST(ManualClock, CancelledWorkNeverRunsAndIsNotPending)
{
    ManualClock clock;
    int ran = 0;
    WorkItem item = clock.after(1, [&]() { ++ran; });
    WorkItem copy = item;
    clock.after(3, [&]() { ran += 10; });
    EXPECT_TRUE(item.isSet());
    EXPECT_FALSE(item.isCancelled());
    copy.cancel(); // copies share the same work
    EXPECT_TRUE(item.isCancelled());
    EXPECT_EQ(clock.pending(), 1);
    EXPECT_DOUBLE_EQ(clock.nextDue(), 3);
    EXPECT_EQ(clock.advance(5), 1);
    EXPECT_EQ(ran, 10);
    // An item that never held work also reports itself as cancelled.
    EXPECT_TRUE(WorkItem().isCancelled());
}

TEST(ManualClock, CancelledWorkCostsNoWakeup)
{
    // As under a dragged slider: every step replaces the previous step's delayed work.
    ManualClock clock;
    int ran = 0;
    WorkItem last;
    // The 60 steps cover only 0.6 seconds, less than the 1.6 second delay, so no item falls due
    // before the next step cancels it. The first cancel acts on an empty item.
    for (int step = 0; step < 60; ++step) {
        last.cancel();
        last = clock.after(1.6, [&]() { ++ran; });
        clock.advance(0.01);
    }
    last.cancel();
    EXPECT_EQ(clock.pending(), 0);
    clock.advance(5);
    EXPECT_EQ(clock.wakeups(), 0);
    EXPECT_EQ(ran, 0);
    last.cancel(); // a second cancel of spent work is harmless
}

TEST(ManualClock, RepeatingTimerKeepsItsRhythmUntilInvalidated)
{
    ManualClock clock;
    std::vector<double> ticks;
    RepeatingTimer timer;
    // The work refers to the timer variable, which is assigned only when repeating returns; that
    // is in time, because no tick comes before an advance.
    timer = clock.repeating(1, [&]() {
        ticks.push_back(clock.now());
        if (ticks.size() == 4) timer.invalidate(); // from inside its own tick
    });
    EXPECT_TRUE(timer.isValid());
    clock.advance(2.5);
    EXPECT_EQ(ticks, (std::vector<double>{1, 2}));
    // Time goes on to 12.5, enough for twelve ticks, but the fourth one ended the timer.
    clock.advance(10);
    EXPECT_EQ(ticks, (std::vector<double>{1, 2, 3, 4}));
    EXPECT_FALSE(timer.isValid());
    EXPECT_EQ(clock.pending(), 0);

    RepeatingTimer outside = clock.repeating(0.5, [&]() { ticks.push_back(-1); });
    outside.invalidate();
    EXPECT_EQ(clock.advance(5), 0);
}

TEST(ManualClock, RunPendingRunsOnlyWhatIsDueNow)
{
    ManualClock clock;
    std::vector<int> ran;
    clock.async([&]() { ran.push_back(1); });
    clock.after(0, [&]() { ran.push_back(2); });
    clock.after(0.1, [&]() { ran.push_back(3); });
    // Unlike advance, this leaves the time at 0, so the work due at 0.1 stays pending.
    EXPECT_EQ(clock.runPending(), 2);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_DOUBLE_EQ(clock.now(), 0);
    EXPECT_EQ(clock.pending(), 1);
}

} // namespace
