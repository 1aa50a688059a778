// Splits that cannot begin or do not come up: refusals before anything changes, halves
// that never appear, take their mode late or never, or come up mirrored, streams that fail
// or stay idle, and a display unplugged while it is split. Every give-up restores the
// arrangement the split found.

#include "SplitScene.h"

#include <gtest/gtest.h>

namespace {

const QString narrow = QStringLiteral("분할 폭이 너무 좁습니다. 해상도를 높이거나 70:30 비율을 선택하세요.");

TEST_F(SplitTest, NarrowDisplaysAreRefusedWithNothingChanged)
{
    sim.find(external)->mode = DisplayMode{20, 1270, 800, 1270, 800, 60};
    sim.find(external)->modes = {sim.find(external)->mode};
    struct Case {
        qint64 width, height;
        int percent;
        bool accepted;
    };
    // 1270 at 75 gives 952 + 318; at 70 888 + 382; 1280 at 75 gives 960 + 320; 1000 at 70
    // gives 700 + 300.
    const Case cases[] = {{1270, 800, 75, false}, {1270, 800, 70, true}, {1280, 800, 75, true}, {1000, 800, 70, false},
                          {2560, 399, 50, false}, {2560, 400, 50, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2 at %3").arg(k.width).arg(k.height).arg(k.percent).toStdString());
        SimDisplay& d = *sim.find(external);
        d.mode = DisplayMode{20, std::size_t(k.width), std::size_t(k.height), std::size_t(k.width),
                             std::size_t(k.height), 60};
        d.modes = {d.mode};
        sim.postScreenChange();
        clock.runPending();
        const std::size_t created = sim.virtualCreated.size();
        c->status = QString();
        z().choose(*c, k.percent);
        EXPECT_EQ(bool(z().active), k.accepted);
        if (!k.accepted) {
            EXPECT_EQ(c->status.get(), narrow);
            EXPECT_EQ(sim.virtualCreated.size(), created);
            EXPECT_TRUE(sim.hotKeys.registered.empty());
        }
        z().end();
        run(2);
    }
}

TEST_F(SplitTest, CountdownVirtualHiDPIAndMirroringRefuse)
{
    c->seconds = 12;
    z().choose(*c, 70);
    EXPECT_FALSE(z().active);
    EXPECT_EQ(c->status.get(), QStringLiteral("연결된 화면을 선택하세요."));
    c->seconds = 0;
    sim.find(laptop)->mirrorOf = external;
    z().choose(*c, 70);
    EXPECT_FALSE(z().active);
    EXPECT_EQ(c->status.get(), QStringLiteral("분할 전에 가상 HiDPI와 미러링을 해제하세요."));
    sim.find(laptop)->mirrorOf = 0;
    sim.captureAccess = false;
    z().choose(*c, 70);
    EXPECT_EQ(c->status.get(), QStringLiteral("화면 기록 권한을 허용하고 Ondalis을 다시 실행하세요."));
    EXPECT_TRUE(log().contains(QStringLiteral("Split capture permission unavailable")));
    EXPECT_TRUE(sim.virtualCreated.empty());
}

TEST_F(SplitTest, HalvesThatTakeTheirModeLateOrNever)
{
    const std::map<DisplayID, Rect> before = arrangement();
    sim.virtualFallbackMode = DisplayMode{2, 1920, 1080, 1920, 1080, 60};

    // Listed after a second: set at the check of 1.5 s, after the first try found nothing.
    sim.virtualModeDelay = 1.0;
    split(external, 70);
    EXPECT_TRUE(z().active);
    EXPECT_EQ(lastStatus(), QStringLiteral("독립 화면 사용 중 · 1792 + 768 × 1440"));
    EXPECT_EQ(sim.directModeSets.size(), 2u);
    z().end();
    run(2);
    forget();

    // Never listed: the twelfth check names the left half with its measured size.
    sim.virtualModeDelay = -1;
    sim.directModeSets.clear();
    split(external, 70);
    EXPECT_FALSE(z().active);
    EXPECT_EQ(lastStatus(), QStringLiteral("왼쪽 가상 화면 1920×1080 · 요청 1792×1440"));
    EXPECT_TRUE(log().contains(QStringLiteral("Split stopped: 왼쪽 가상 화면 1920×1080 · 요청 1792×1440")));
    EXPECT_TRUE(sim.directModeSets.empty()); // nothing of the requested size was ever offered
    EXPECT_EQ(arrangement(), before);
}

TEST_F(SplitTest, EnlargedHalvesWithoutTheirModeFallBackToStandardHalves)
{
    sim.virtualFallbackMode = DisplayMode{2, 1920, 1080, 1920, 1080, 60};
    sim.virtualModeDelay = -1;
    split(laptop, 25, 12);
    const int fallback = int(statuses.indexOf(QStringLiteral("기본 분할 모드로 다시 연결 중…")));
    ASSERT_GE(fallback, 0) << statuses.join(" | ").toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("Retina desktop fallback: 왼쪽 가상 화면 1920×1080 · 요청 600×1508")));
    // The second attempt asks for the plain widths and then gives up for good.
    ASSERT_EQ(sim.virtualCreated.size(), 4u);
    EXPECT_EQ(sim.virtualCreated[2].maxPixelsWide, 2 * 514u);
    EXPECT_EQ(lastStatus(), QStringLiteral("왼쪽 가상 화면 1920×1080 · 요청 514×1291"));
    EXPECT_FALSE(z().active);
}

TEST_F(SplitTest, MirroredHalvesAreReported)
{
    sim.virtualMirrors = true;
    split(external, 70);
    EXPECT_FALSE(z().active);
    EXPECT_EQ(lastStatus(), QStringLiteral("왼쪽 가상 화면 미러링 감지"));
}

TEST_F(SplitTest, HalvesNeverListedForCapture)
{
    const std::map<DisplayID, Rect> before = arrangement();
    sim.virtualScreenDelay = -1; // no screen, so nothing to capture
    split(external, 70, 10);
    EXPECT_FALSE(z().active);
    EXPECT_EQ(lastStatus(), QStringLiteral("화면 기록 목록에서 가상 화면을 찾지 못했습니다."));
    // One first request and ten more after a quarter second each.
    EXPECT_EQ(sim.capture.count(SimCaptureRequest::Content), 11) << statuses.join(" | ").toStdString();
    EXPECT_EQ(arrangement(), before);
}

TEST_F(SplitTest, AStreamThatFailsEndsTheSplit)
{
    const std::map<DisplayID, Rect> before = arrangement();
    split(external, 70);
    ASSERT_TRUE(z().active);
    ASSERT_TRUE(sim.capture.fail(sim.capture.newest(), -3805));
    run(0.1);
    EXPECT_FALSE(z().active);
    EXPECT_EQ(lastStatus(), QStringLiteral("화면 전송이 중지되어 분할을 해제했습니다.")) << statuses.join(" | ").toStdString();
    run(2);
    EXPECT_EQ(arrangement(), before);
    EXPECT_EQ(frameOf(1), Rect(100, 100, 800, 600));
    EXPECT_EQ(surfaces(), 0);
}

TEST_F(SplitTest, IdleStreamsNeverGoLiveAndTimeOut)
{
    sim.capture.firstFrame.reset();
    c->selected = external;
    z().choose(*c, 70);
    run(5);
    for (const auto& [id, s] : sim.capture.streams) sim.capture.goIdle(id);
    run(14.9);
    EXPECT_TRUE(z().active);
    EXPECT_EQ(surfaces(), 0);
    run(0.2);
    EXPECT_FALSE(z().active);
    EXPECT_EQ(c->status.get(), QStringLiteral("화면 연결 시간 초과"));
    // Shown again a second later, over the restore's own text.
    c->status = QString();
    run(1);
    EXPECT_EQ(c->status.get(), QStringLiteral("화면 연결 시간 초과"));
}

TEST_F(SplitTest, IdleFramesOfALiveSplitChangeNothing)
{
    split(external, 70);
    for (const auto& [id, s] : sim.capture.streams) sim.capture.goIdle(id);
    run(3);
    EXPECT_TRUE(z().active);
    EXPECT_EQ(surfaces(), 2);
}

TEST_F(SplitTest, UnpluggingTheSplitDisplayEndsItWithoutARestore)
{
    split(external, 70);
    ASSERT_TRUE(z().active);
    sim.unplug(external);
    run(0.8);
    EXPECT_FALSE(z().active);
    EXPECT_EQ(lastStatus(), QStringLiteral("화면 배치 변경으로 분할 해제"));
    const std::size_t transactions = sim.transactions.size();
    run(4);
    // The display is gone: no arrangement is written for it.
    EXPECT_EQ(sim.transactions.size(), transactions);
}

} // namespace

namespace {

TEST_F(SplitTest, ArrangementThatNeverCompletesIsJudgedByTheLiveState)
{
    const std::map<DisplayID, Rect> before = arrangement();
    sim.faults.complete = true; // every arrangement write fails
    split(external, 70);
    EXPECT_FALSE(z().active);
    // The system put the halves side by side by itself, but the wide one is not main.
    EXPECT_EQ(lastStatus(), QStringLiteral("넓은 화면을 주 화면으로 설정하지 못했습니다."));
    int attempts = 0;
    for (const SimTransaction& t : sim.transactions) attempts += t.state == SimTransaction::Failed ? 1 : 0;
    EXPECT_EQ(attempts, 3);
    sim.faults.complete = false;
    run(3);
    EXPECT_EQ(arrangement(), before);
}

} // namespace
