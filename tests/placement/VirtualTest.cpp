// Virtual HiDPI on the controller: a virtual display with twice the pixels is made,
// mirrored onto the physical display in its place, verified, kept or reverted, and ended.

#include "PlacementScene.h"
#include "SimFixture.h"
#include "core/Control.h"
#include "native/QV.h"

namespace {

const Rect home(100, 100, 800, 600);
const QString mirrorFailed = QStringLiteral("이 화면에서 미러링을 시작할 수 없습니다.");

// The controller works on two displays side by side, with one window on display 1. The helpers
// read the state of the link, and the simulated clock drives it through preparation, mirroring,
// verification and countdown.
class VirtualTest : public SimTest {
protected:
    VirtualTest()
    {
        addDisplay(sim, 1, Rect(0, 0, 1920, 1080));
        addDisplay(sim, 2, Rect(1920, 0, 1440, 900));
        addApp(sim, 200);
        sim.windows.push_back(windowOf(1, 200, home));
    }
    ~VirtualTest() override { QVRelease(); }

    Control& control()
    {
        // Built on first use, so a test can change the simulated desktop before the controller
        // reads it. Resetting the pointer gives the next case a fresh controller.
        if (!control_) {
            control_ = std::make_unique<Control>(Defaults::suite(QStringLiteral("Quorvel.VirtualTest")));
            control_->refresh();
        }
        return *control_;
    }
    // This is the id of the virtual display, which the physical one mirrors. It is 0 while there
    // is no link.
    DisplayID source() { return control().virtual_->has_value() ? (*control().virtual_)->source : 0; }
    bool linked() { return control().virtual_->has_value() && (*control().virtual_)->linked; }
    Rect window() { return findWindow(sim, 1)->frame; }
    bool anyMirrorStep() const
    {
        // Searches the whole record of transactions, so a mirror step still counts after the link
        // has ended.
        for (const SimTransaction& t : sim.transactions)
            for (const SimConfigStep& s : t.steps)
                if (s.kind == SimConfigStep::Mirror) return true;
        return false;
    }
    // Starts a link and lets it reach its countdown.
    DisplayID linkUp()
    {
        control().forceScale();
        // Read before the clock moves, so callers keep the id even if the link ends meanwhile.
        const DisplayID vid = source();
        clock.advance(0.35 + 0.22);
        return vid;
    }

    std::unique_ptr<Control> control_;
};

TEST_F(VirtualTest, LinkComesUpAndIsKept)
{
    control().forceScale();
    const DisplayID vid = source();
    ASSERT_NE(vid, 0u);
    EXPECT_EQ(*control().status, QString());
    // First stage: the virtual display is up and the window has moved onto it, but nothing is
    // mirrored yet.
    clock.advance(0.35);
    EXPECT_TRUE(sim.bounds(vid).contains(window().center())); // windows go first
    EXPECT_FALSE(anyMirrorStep());

    // Second stage: mirroring starts, the virtual display takes over the place of display 1 at (0,
    // 0), display 2 stays where it was, and the countdown opens at 15.
    clock.advance(0.22);
    EXPECT_EQ(sim.mirrorsDisplay(1), vid);
    EXPECT_EQ(sim.bounds(vid), Rect(0, 0, 1920, 1080)); // in the physical display's slot
    EXPECT_EQ(sim.bounds(2), Rect(1920, 0, 1440, 900));
    EXPECT_TRUE(linked());
    EXPECT_TRUE(control().checkingVirtual);
    EXPECT_EQ(*control().seconds, 15);

    clock.advance(1.0); // the verification holds
    control().finish(true);
    EXPECT_FALSE(control().checkingVirtual);
    // Once kept, the link must outlast every timer that was started along the way.
    clock.advance(5);
    EXPECT_EQ(source(), vid);
    EXPECT_TRUE(linked());
    EXPECT_EQ(sim.mirrorsDisplay(1), vid);
}

TEST_F(VirtualTest, RevertPutsEverythingBack)
{
    const DisplayID vid = linkUp();
    ASSERT_TRUE(linked());
    // Declining takes effect within the call: the virtual display is gone, the window is home and
    // display 1 is selected again, all before the clock moves.
    control().finish(false);
    EXPECT_FALSE(control().virtual_->has_value());
    EXPECT_FALSE(control().checkingVirtual);
    EXPECT_EQ(sim.find(vid), nullptr);
    EXPECT_EQ(sim.mirrorsDisplay(1), 0u);
    EXPECT_EQ(window(), home);
    EXPECT_TRUE(sim.directModeSets.empty()); // the mode never changed
    EXPECT_EQ(*control().selected, 1u);
    // Lets the settling passes after the revert run out; they must leave the arrangement right and
    // report no failure.
    clock.advance(4);
    EXPECT_EQ(sim.bounds(1), Rect(0, 0, 1920, 1080));
    EXPECT_EQ(sim.bounds(2), Rect(1920, 0, 1440, 900));
    EXPECT_EQ(*control().status, QString());
}

TEST_F(VirtualTest, GivenUpAtTheEleventhPoll)
{
    // Either the virtual screen never appears, or it appears without a mode at scale 2. Both end
    // at the same moment but with different texts.
    const struct {
        const char* name;
        std::function<void(SimDesktop&)> scene;
        QString text;
    } cases[] = {
        {"no screen ever", [](SimDesktop& s) { s.virtualScreenDelay = -1; }, QStringLiteral("가상 화면 준비 실패")},
        {"no 2x mode", [](SimDesktop& s) { s.virtualModeHiDPI = false; },
         QStringLiteral("2배 렌더링 확인 실패 · 원래 화면 복구")},
    };
    for (const auto& c : cases) {
        // The old controller goes first, then both settings return to their working values, so
        // that each case carries one trouble.
        control_.reset();
        sim.virtualScreenDelay = 0;
        sim.virtualModeHiDPI = true;
        c.scene(sim);
        control().forceScale();
        const DisplayID vid = source();
        ASSERT_NE(vid, 0u) << c.name;
        // Eleven polls 0.35 seconds apart end at 11 × 0.35 = 3.85 seconds, so the link still
        // exists at 3.8 and is gone at 3.9.
        clock.advance(3.8);
        EXPECT_EQ(source(), vid) << c.name;
        clock.advance(0.1);
        EXPECT_FALSE(control().virtual_->has_value()) << c.name;
        EXPECT_EQ(*control().status, c.text) << c.name;
        EXPECT_EQ(sim.find(vid), nullptr) << c.name;
        EXPECT_FALSE(anyMirrorStep()) << c.name;
        EXPECT_EQ(window(), home) << c.name;
    }
}

TEST_F(VirtualTest, VanishedDisplayEndsTheLinkOnTheNextTurnAfterRefresh)
{
    const DisplayID vid = linkUp();
    control().finish(true);
    clock.advance(1.0);
    sim.unplug(vid);
    // The refresh notices the loss but doesn't end the link inside the call. The id is still there
    // until the queued work runs.
    control().refresh();
    EXPECT_EQ(source(), vid);
    clock.runPending();
    EXPECT_FALSE(control().virtual_->has_value());
    EXPECT_EQ(sim.find(vid), nullptr);
}

TEST_F(VirtualTest, FailedVerificationClosesTheCountdownAndEnds)
{
    const DisplayID vid = linkUp();
    ASSERT_EQ(*control().seconds, 15);
    // Done after the link came up, so it is the verification one second later that finds the
    // mirroring gone.
    sim.find(1)->mirrorOf = 0; // the physical display stopped mirroring
    clock.advance(1.0);
    // The countdown must close without an answer, because there is no longer a link to keep or
    // revert.
    EXPECT_EQ(*control().seconds, 0);
    EXPECT_FALSE(control().virtual_->has_value());
    EXPECT_EQ(sim.find(vid), nullptr);
    EXPECT_EQ(*control().status, QStringLiteral("HiDPI 미러링 확인 실패 · 해제됨"));
}

// Another countdown opened while the link prepares (the arrangement editor stays usable)
// keeps its own answer; the link gives up instead of opening a second countdown.
TEST_F(VirtualTest, CountdownOpenAtMirroringEndsTheLink)
{
    control().forceScale();
    clock.advance(0.35);
    // An optional tells "not answered yet" from an answer of false.
    std::optional<bool> answer;
    control().locationDecision = [&answer](bool keep) { answer = keep; };
    control().confirmMode(QStringLiteral("모니터 위치 정렬"), QStringLiteral("모니터 2대"));
    clock.advance(0.22);
    EXPECT_FALSE(control().virtual_->has_value());
    EXPECT_EQ(*control().status, mirrorFailed);
    EXPECT_FALSE(anyMirrorStep());
    // The other countdown is still running after the link gave up, and the answer given below must
    // reach its own handler.
    EXPECT_GT(*control().seconds, 0);
    EXPECT_EQ(window(), home);
    control().finish(true);
    EXPECT_EQ(answer, true);
}

TEST_F(VirtualTest, MirroringThatFailsEndsTheLink)
{
    control().forceScale();
    // Set after the start, so the virtual display is created and prepared normally and the mirror
    // step is the one that fails.
    sim.faults.configureMirror = true;
    clock.advance(0.6);
    EXPECT_FALSE(control().virtual_->has_value());
    EXPECT_EQ(*control().status, mirrorFailed);
    EXPECT_EQ(*control().seconds, 0);
}

TEST_F(VirtualTest, StartRefusals)
{
    // Each scene blocks the start at a different check. The first three are refused before a
    // virtual display is requested; in the last the request is made and fails.
    const struct {
        const char* name;
        std::function<void(SimDesktop&)> scene;
        QString text;
        bool created; // QVCreate was asked
    } cases[] = {
        {"already HiDPI", [](SimDesktop& s) { s.find(1)->mode = s.find(1)->modes[0] = modeOf(1, 1920, 1080, 2); },
         QStringLiteral("이미 HiDPI로 표시 중입니다."), false},
        {"mirrored", [](SimDesktop& s) { s.find(2)->mirrorOf = 1; }, QStringLiteral("기존 미러링을 해제한 뒤 시도하세요."),
         false},
        {"too small", [](SimDesktop& s) { s.find(1)->mode = s.find(1)->modes[0] = modeOf(1, 638, 400); },
         QStringLiteral("해상도가 너무 작습니다."), false},
        {"no virtual displays", [](SimDesktop& s) { s.faults.virtualUnavailable = true; },
         QStringLiteral("시스템이 가상 HiDPI 화면을 만들지 못했습니다."), true},
    };
    for (const auto& c : cases) {
        // Everything a previous case may have left is cleared, including the record of created
        // displays that is counted below.
        control_.reset();
        sim.displays.clear();
        sim.faults = SimFaults{};
        sim.virtualCreated.clear();
        addDisplay(sim, 1, Rect(0, 0, 1920, 1080));
        addDisplay(sim, 2, Rect(1920, 0, 1440, 900));
        c.scene(sim);
        // Taken after the controller exists and before the start, so a difference can come from
        // forceScale alone.
        const QUuid generation = control().placementGeneration;
        control().forceScale();
        EXPECT_EQ(*control().status, c.text) << c.name;
        EXPECT_FALSE(control().virtual_->has_value()) << c.name;
        EXPECT_EQ(sim.virtualCreated.size(), c.created ? 1u : 0u) << c.name;
        // Only the refusals before the capture keep the generation.
        const bool renewed = c.text == QStringLiteral("해상도가 너무 작습니다.") || c.created;
        EXPECT_EQ(control().placementGeneration != generation, renewed) << c.name;
    }
}

TEST_F(VirtualTest, SecondStartWhilePreparingIsRefused)
{
    control().forceScale();
    const DisplayID vid = source();
    // The link still being prepared counts as existing mirroring: the second start is refused with
    // that text, and the first link keeps its display.
    control().forceScale();
    EXPECT_EQ(*control().status, QStringLiteral("기존 미러링을 해제한 뒤 시도하세요."));
    EXPECT_EQ(source(), vid);
    EXPECT_EQ(sim.virtualCreated.size(), 1u);

    control().endScale();
    const QUuid generation = control().placementGeneration;
    control().endScale(); // nothing to end: not even a new generation
    EXPECT_EQ(control().placementGeneration, generation);
}

TEST_F(VirtualTest, MatchingHiDPIModeIsAModeChangeInstead)
{
    // Display 1 now lists its own 1920 × 1080 mode at scale 2, so the same call switches to mode 5
    // and creates no virtual display.
    sim.find(1)->modes.push_back(modeOf(5, 1920, 1080, 2));
    control().forceScale();
    EXPECT_TRUE(sim.virtualCreated.empty());
    // The earlier mode is held here so that the change can be taken back until it is confirmed.
    ASSERT_TRUE(control().previous.has_value());
    EXPECT_EQ(sim.find(1)->mode.ioModeID, 5);
    control().finish(true);
}

TEST_F(VirtualTest, MatchingRetinaPrefersTheCurrentRefreshText)
{
    Control& c = control();
    const DisplayMode at60 = modeOf(3, 1920, 1080, 2, 60);
    const DisplayMode at120 = modeOf(4, 1920, 1080, 2, 120);
    const DisplayMode otherSize = modeOf(6, 1280, 720, 2, 120);
    // With 120 Hz current, the 120 Hz mode wins although the 60 Hz one is listed first. With 50 Hz
    // there is no equal refresh, so the first mode of the right size is taken. Mode 7 has the size
    // but scale 1, so it doesn't count.
    const struct {
        const char* name;
        std::optional<DisplayMode> current;
        std::vector<DisplayMode> modes;
        std::optional<DisplayMode> expected;
    } cases[] = {
        {"same refresh wins", modeOf(1, 1920, 1080, 1, 120), {at60, at120}, at120},
        {"else the first of the size", modeOf(1, 1920, 1080, 1, 50), {otherSize, at60, at120}, at60},
        {"none of the size", modeOf(1, 1920, 1080, 1, 60), {otherSize, modeOf(7, 1920, 1080, 1, 60)}, std::nullopt},
        {"no current mode", std::nullopt, {at60}, std::nullopt},
    };
    for (const auto& testCase : cases) {
        // Both values are assigned directly, so the choice is tested apart from what the simulated
        // display offers.
        c.current = testCase.current;
        c.modes = testCase.modes;
        EXPECT_EQ(c.matchingRetina(), testCase.expected) << testCase.name;
    }
}

} // namespace
