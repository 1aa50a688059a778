// Ending a split: the release hot key, ratio changes while live and right after a start,
// ending a pending ratio change, quitting the program during a split or its restore, and
// a new split picked while the last restore still waits for the halves to go.

#include "SplitScene.h"

#include <gtest/gtest.h>

namespace {

TEST_F(SplitTest, ReleaseHotKeyEndsTheSplitAndPutsEverythingBack)
{
    const std::map<DisplayID, Rect> before = arrangement();
    split(external, 70);
    ASSERT_TRUE(z().active);
    EXPECT_FALSE(sim.hotKeys.press(Qt::Key_S, Qt::ControlModifier | Qt::AltModifier)); // not our combination
    ASSERT_TRUE(sim.hotKeys.press(Qt::Key_S, releaseModifiers));
    run(0.01);
    EXPECT_FALSE(z().active);
    EXPECT_EQ(lastStatus(), QStringLiteral("분할 해제됨"));
    EXPECT_TRUE(sim.hotKeys.registered.empty());
    run(2);
    EXPECT_EQ(arrangement(), before);
    EXPECT_EQ(sim.mainDisplayID(), external);
    EXPECT_EQ(frameOf(2), Rect(1900, 200, 500, 400));
}

TEST_F(SplitTest, ATakenHotKeyGivesUpBeforeAnyHalfExists)
{
    sim.hotKeys.taken.insert({Qt::Key_S, releaseModifiers});
    split(external, 70, 1);
    EXPECT_FALSE(z().active);
    EXPECT_EQ(lastStatus(), QStringLiteral("분할 해제 단축키를 등록하지 못했습니다."));
    EXPECT_TRUE(sim.virtualCreated.empty());
}

TEST_F(SplitTest, RatioChangeWhileLiveRestartsOnTheSameDisplay)
{
    split(external, 50);
    ASSERT_TRUE(z().active);
    forget();
    c->selected = laptop; // the restart keeps to the split display
    z().choose(*c, 70);
    EXPECT_TRUE(z().switching);
    EXPECT_FALSE(z().active);
    EXPECT_EQ(z().target(*c), external);
    EXPECT_EQ(c->status.get(), QStringLiteral("분할 비율 전환 중…"));
    z().choose(*c, 30); // ignored while switching
    run(8);
    EXPECT_FALSE(z().switching);
    ASSERT_TRUE(z().active);
    EXPECT_EQ(*z().activePercent, 70);
    EXPECT_EQ(z().target(*c), external);
    EXPECT_EQ(lastStatus(), QStringLiteral("독립 화면 사용 중 · 1792 + 768 × 1440"));
    EXPECT_TRUE(log().contains(QStringLiteral("Restarting the split at 70 percent")));
}

TEST_F(SplitTest, RatioChangeInTheFirstMomentKeepsTheRestartsOwnText)
{
    c->selected = external;
    z().choose(*c, 50);
    run(0.3); // the halves are not recorded yet: the restart runs inside the stop
    z().choose(*c, 70);
    EXPECT_FALSE(z().switching);
    EXPECT_TRUE(z().active);
    EXPECT_EQ(c->status.get(), QStringLiteral("독립 화면 준비 중…"));

    // A restart that is refused keeps its refusal in view.
    run(0.2);
    c->seconds = 9;
    z().choose(*c, 30);
    EXPECT_FALSE(z().active);
    EXPECT_FALSE(z().switching);
    EXPECT_EQ(c->status.get(), QStringLiteral("연결된 화면을 선택하세요."));
}

TEST_F(SplitTest, EndingAPendingRatioChangeCancelsTheRestart)
{
    split(external, 50);
    z().choose(*c, 70);
    run(0.3);
    z().end();
    EXPECT_FALSE(z().switching);
    run(5);
    EXPECT_FALSE(z().active);
    EXPECT_TRUE(sim.capture.streams.empty());
}

TEST_F(SplitTest, StopTwiceCallsNoSecondCompletion)
{
    split(external, 70);
    int first = 0, second = 0;
    z().stop([&first]() { ++first; });
    z().stop([&second]() { ++second; });
    run(4);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

TEST_F(SplitTest, QuittingDuringASplitRestoresBeforeTheProcessEnds)
{
    const std::map<DisplayID, Rect> before = arrangement();
    split(external, 30);
    ASSERT_TRUE(z().active);
    ASSERT_NE(frameOf(2), Rect(1900, 200, 500, 400));
    z().terminate(); // no further turn of the clock: the process is ending
    EXPECT_FALSE(z().active);
    EXPECT_EQ(arrangement(), before);
    EXPECT_EQ(sim.mainDisplayID(), external);
    EXPECT_EQ(frameOf(1), Rect(100, 100, 800, 600));
    EXPECT_EQ(frameOf(2), Rect(1900, 200, 500, 400));

    // Quitting while an earlier restore still waits finishes that restore too.
    split(external, 70);
    z().end();
    run(0.2);
    z().terminate();
    EXPECT_EQ(arrangement(), before);
    EXPECT_EQ(frameOf(1), Rect(100, 100, 800, 600));
}

TEST_F(SplitTest, QuittingDuringARatioChangeStartsNoNewSplit)
{
    const std::map<DisplayID, Rect> before = arrangement();
    split(external, 70);
    ASSERT_TRUE(z().active);
    const std::size_t made = sim.virtualCreated.size();
    z().choose(*c, 50);
    run(0.3); // the restore is settling; its completion would start the split at 50
    z().terminate();
    EXPECT_FALSE(z().active);
    EXPECT_FALSE(z().switching);
    EXPECT_EQ(sim.virtualCreated.size(), made);
    EXPECT_EQ(arrangement(), before);
    run(5); // nothing of the old restore is left to run either
    EXPECT_FALSE(z().active);
    EXPECT_EQ(sim.virtualCreated.size(), made);
}

TEST_F(SplitTest, ARestoreWhoseHalvesNeverLeaveWaitsTwentyTimesBeforeGoingOn)
{
    sim.virtualLingers = 60; // the halves stay in the screen set for the whole restore
    split(external, 70);
    ASSERT_TRUE(z().active);
    const double stopped = clock.now();
    double done = -1;
    z().stop([&]() { done = clock.now(); });
    run(5);
    // 0.6 s, twenty passes each followed by 0.12 s, then 0.3 s before the completion.
    EXPECT_NEAR(done - stopped, 0.6 + 20 * 0.12 + 0.3, 0.015);
}

TEST_F(SplitTest, ANewSplitDuringASettlingRestoreKeepsTheOriginalArrangement)
{
    const std::map<DisplayID, Rect> before = arrangement();
    sim.virtualLingers = 1.5; // the system drops released halves late
    split(external, 70);
    ASSERT_TRUE(z().active);
    z().end();
    run(0.8); // the restore is settling, the physical display still parked
    ASSERT_NE(arrangement().at(external), before.at(external));
    z().choose(*c, 50);
    run(8);
    ASSERT_TRUE(z().active) << statuses.join(" | ").toStdString();
    EXPECT_EQ(z().physicalFrame(external), before.at(external));
    z().end();
    run(5);
    EXPECT_EQ(arrangement(), before);
    EXPECT_EQ(sim.mainDisplayID(), external);
    EXPECT_EQ(frameOf(1), Rect(100, 100, 800, 600));
    EXPECT_EQ(frameOf(2), Rect(1900, 200, 500, 400));
}

} // namespace

namespace {

TEST_F(SplitTest, EndingWhileAStreamStartsStopsThatStreamWhenItsStartReturns)
{
    sim.capture.holdStarts = true;
    c->selected = external;
    z().choose(*c, 70);
    run(4);
    ASSERT_EQ(sim.capture.count(SimCaptureRequest::Start), 1);
    const CaptureID starting = sim.capture.newest();
    ASSERT_TRUE(sim.hotKeys.press(Qt::Key_S, releaseModifiers));
    run(0.01);
    EXPECT_FALSE(z().active);
    forget();
    sim.capture.releaseStarts();
    run(2);
    EXPECT_TRUE(sim.capture.streams.empty());
    const SimCaptureRequest* stop = sim.capture.last(SimCaptureRequest::Stop);
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->stream, starting);
    for (const QString& shown : statuses) EXPECT_EQ(shown, QStringLiteral("분할 해제됨")); // nothing else
}

} // namespace
