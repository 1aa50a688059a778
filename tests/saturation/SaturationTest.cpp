/*
 * Takes Saturation objects through starting, adjusting, failing and ending, and checks what
 * reaches the simulated desktop: overlays and filters in effects, streams in sim.capture. A test
 * sets a factor with update or a tone with setTone, reads what changed at once, then calls
 * clock.runPending, because a capture start is queued for the next turn. A streamed display is
 * corrected by capture, composite filter or tint, depending on the tone, the recording permission
 * and whether the filter is available. SaturationProbe reads inner state and, in one test, sets
 * it.
 */
#include "core/Tables.h"
#include "saturation/Saturation.h"

#include "SaturationFixture.h"

namespace {
using namespace saturation_test;

TEST_F(SaturationTest, OrdinaryCorrectionStartsAdjustsAndEnds)
{
    Saturation s;
    s.update(0.5, wide);
    EXPECT_EQ(s.screen.get(), wide);
    EXPECT_EQ(s.value.get(), 0.5);
    EXPECT_EQ(s.info.get(), preparing);
    const SimOverlay* overlay = shown(s);
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->frame, screenOf(wide).frame);
    EXPECT_EQ(overlay->alpha, 1);
    EXPECT_EQ(sim.capture.count(Cap::Create), 0) << "the capture starts on the next turn";

    clock.runPending();
    ASSERT_EQ(sim.capture.streams.size(), 1u);
    const SimStream& asked = sim.capture.streams.begin()->second;
    EXPECT_EQ(asked.filter.display, wide);
    // The overlay lies on the captured display. Excluding the program's own process keeps it out
    // of the capture, so the corrected picture is not fed back into itself.
    EXPECT_EQ(asked.filter.excludedApplications, std::vector<qint64>{sim.ownPid});
    EXPECT_EQ(asked.configuration.width, 2560);
    EXPECT_EQ(asked.configuration.height, 1080);

    // A second value while the start is under way keeps the overlay and the capture.
    const OverlayID first = *SaturationProbe::overlay(s);
    s.update(0.7, wide);
    clock.runPending();
    EXPECT_EQ(s.value.get(), 0.7);
    EXPECT_EQ(*SaturationProbe::overlay(s), first);
    // The counts are totals since the test began, so 1 means that the second update added no
    // request of its own.
    EXPECT_EQ(sim.capture.count(Cap::Create), 1);
    EXPECT_EQ(effects.count(Kind::ShowOverlay), 1);

    // Back to 1 with nothing else to correct ends everything.
    s.update(1, wide);
    // Ending takes no clock turn: overlay and stream are gone when update returns, whereas a
    // capture start has to wait for one.
    EXPECT_EQ(s.screen.get(), std::nullopt);
    EXPECT_EQ(s.value.get(), 1);
    EXPECT_EQ(s.info.get(), QString());
    EXPECT_FALSE(SaturationProbe::pending(s));
    EXPECT_TRUE(effects.overlays.empty());
    EXPECT_TRUE(sim.capture.streams.empty());
}

TEST_F(SaturationTest, CaptureSizeUsesTheBackingScale)
{
    Saturation s;
    s.update(0.5, panel);
    clock.runPending();
    const SimCaptureRequest* start = sim.capture.last(Cap::Create);
    ASSERT_TRUE(start);
    // The capture is asked for in backing pixels, not in the points that overlay frames use, so a
    // high-density panel keeps its full detail.
    EXPECT_EQ(start->configuration.width, 3024);
    EXPECT_EQ(start->configuration.height, 1964);
}

TEST_F(SaturationTest, AnotherDisplayOrNoneStopsTheFirst)
{
    Saturation s;
    s.update(0.5, wide);
    clock.runPending();
    const OverlayID first = *SaturationProbe::overlay(s);

    // An object serves one display at a time. The move closes the overlay and the stream of the
    // first display, so after the turn a single stream is left, for the new one.
    s.update(0.4, panel);
    clock.runPending();
    EXPECT_EQ(s.screen.get(), panel);
    EXPECT_FALSE(effects.overlays.count(first));
    ASSERT_EQ(sim.capture.streams.size(), 1u);
    EXPECT_EQ(sim.capture.streams.begin()->second.filter.display, panel);

    // A display the window system does not list leaves the object off.
    s.update(0.5, 99);
    clock.runPending();
    EXPECT_EQ(s.screen.get(), std::nullopt);
    // The unknown display still ends the running correction. The factor reads 1, neither the 0.5
    // just asked for nor the 0.4 in use before.
    EXPECT_EQ(s.value.get(), 1);
    EXPECT_TRUE(effects.overlays.empty());
    EXPECT_TRUE(sim.capture.streams.empty());
}

TEST_F(SaturationTest, StopBeforeTheStartRunsStartsNothing)
{
    Saturation s;
    s.update(0.5, wide);
    s.stop();
    // The turn is needed for the check: a start still queued by update would run here if stop had
    // not withdrawn it.
    clock.runPending();
    EXPECT_EQ(sim.capture.count(Cap::Create), 0);

    // Safe, and silent towards the desktop, when idle.
    const std::size_t before = effects.requests.size();
    s.stop();
    s.stop();
    EXPECT_EQ(effects.requests.size(), before);
    EXPECT_EQ(s.value.get(), 1);
    EXPECT_EQ(s.screen.get(), std::nullopt);
}

TEST_F(SaturationTest, PrepareShowsOnlyTheOverlay)
{
    sim.captureAccess = false;
    auto s = streamed();
    s->tone = with({{0, 70}});
    // The third argument asks for preparation only. With recording refused, a tone like this would
    // otherwise go to the composite filter; here the factor is stored and a clear overlay shown,
    // and no filter is requested.
    s->update(0.6, side, true);
    clock.runPending();
    EXPECT_EQ(s->screen.get(), side);
    EXPECT_EQ(s->value.get(), 0.6);
    const SimOverlay* overlay = shown(*s);
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->background, QColor(Qt::transparent)) << "no tint while prepared";
    EXPECT_EQ(effects.count(Kind::Composite), 0);
    EXPECT_EQ(sim.capture.count(Cap::Create), 0);
}

TEST_F(SaturationTest, FailedCaptureStartTurnsAnOrdinaryDisplayOff)
{
    sim.capture.startError = -3801;
    Saturation s;
    s.update(0.5, wide);
    clock.runPending();
    EXPECT_EQ(s.screen.get(), std::nullopt);
    EXPECT_EQ(s.value.get(), 1);
    // The object turns itself off, yet the text must survive that. A plain stop leaves the text
    // empty, which would hide the error code.
    EXPECT_EQ(s.info.get(), QStringLiteral("캡처 시작 실패 (-3801)"));
    EXPECT_TRUE(effects.overlays.empty());
}

TEST_F(SaturationTest, WithoutColourEffectsNothingPretendsToRun)
{
    // These services come from sim and not from the fixture's platform, and capture is removed as
    // well. The empty request list at the end confirms that the effects simulator was not reached.
    Platform::Services bare = sim.services();
    bare.capture = nullptr;
    Platform without(bare);
    setPlatform(&without);
    {
        Saturation s;
        s.update(0.5, wide);
        clock.runPending();
        EXPECT_EQ(s.screen.get(), std::nullopt);
        EXPECT_EQ(s.info.get(), QStringLiteral("캡처 시작 실패 (-1)"));

        // The second object takes the other path. Without recording it depends on the composite
        // filter, which this platform lacks, so it reports the same text as when the filter is
        // unavailable.
        sim.captureAccess = false;
        Saturation t;
        t.setTone(with({{0, 80}}), side, true);
        EXPECT_EQ(t.info.get(), QStringLiteral("화면 합성 미지원 · iPad 화면을 직접 선택하세요."));
    }
    setPlatform(&platform);
    EXPECT_TRUE(effects.requests.empty());
}

// Without screen recording the composite filter carries any tone, and the text says when
// its gamma is only approximated.
TEST_F(SaturationTest, StreamedWithoutRecordingUsesTheCompositeFilter)
{
    struct Case {
        std::vector<double> tone;
        QString info;
    };
    // The first tone fits a colour matrix. Indices 2 and 8 bend the curve, which a matrix can only
    // approach with a slope and an offset per channel, so the text has to say so.
    const std::vector<Case> cases = {
        {with({{0, 80}, {6, 20}}), QStringLiteral("Sidecar · 화면 합성 필터")},
        {with({{2, 30}}), QStringLiteral("화면 합성 · 감마는 근사값")},
        {with({{8, -10}}), QStringLiteral("화면 합성 · 감마는 근사값")},
    };
    sim.captureAccess = false;
    for (const Case& c : cases) {
        auto s = streamed();
        // The factor goes into the same matrix as the tone. The comparison with matrix(tone, 0.8)
        // would fail if setTone dropped or reset it.
        s->value = 0.8;
        s->setTone(c.tone, side, true);
        clock.runPending();
        EXPECT_EQ(s->info.get(), c.info);
        EXPECT_EQ(s->screen.get(), side);
        const SimOverlay* overlay = shown(*s);
        ASSERT_TRUE(overlay);
        ASSERT_TRUE(overlay->filter);
        EXPECT_EQ(*overlay->filter, Saturation::matrix(c.tone, 0.8));
        EXPECT_EQ(overlay->background, QColor(Qt::transparent));
        EXPECT_EQ(sim.capture.count(Cap::Create), 0);
    }
}

TEST_F(SaturationTest, StreamedWithoutRecordingOrFilterKeepsTheTint)
{
    sim.captureAccess = false;
    effects.compositeAvailable = false;
    auto s = streamed();
    const std::vector<double> tone = with({{0, 75}, {13, 10}});
    s->setTone(tone, side, true);
    clock.runPending();
    EXPECT_EQ(s->info.get(), QStringLiteral("화면 합성 미지원 · iPad 화면을 직접 선택하세요."));
    const SimOverlay* overlay = shown(*s);
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->background, Saturation::tint(tone));
    // Guards the comparison above, which two fully transparent colours would pass as well.
    EXPECT_NE(overlay->background.alpha(), 0);
    EXPECT_EQ(sim.capture.count(Cap::Create), 0);
}

TEST_F(SaturationTest, StreamedTakesTheCapturePathWhenItMust)
{
    struct Case {
        const char* name;
        std::vector<double> tone;
        bool composite;
    };
    // Either reason is enough alone: gamma needs the capture's lookup cube even where the filter
    // works, and a plain tone needs the capture once the filter is missing.
    const std::vector<Case> cases = {
        {"gamma set, recording allowed", with({{2, 20}}), true},
        {"no gamma, filter unavailable", with({{0, 80}}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        effects.compositeAvailable = c.composite;
        // Both logs are emptied for each case, so the single Create and the last Composite request
        // belong to this object.
        effects.requests.clear();
        sim.capture.requests.clear();
        auto s = streamed();
        s->setTone(c.tone, side, true);
        EXPECT_EQ(s->info.get(), preparing);
        // The cube is built inside setTone, before a stream exists, so it is ready for the first
        // frame.
        EXPECT_EQ(SaturationProbe::lut(*s), Saturation::cube(c.tone));
        // A filter left in place would correct the captured picture a second time.
        const SimEffectRequest* removal = effects.last(Kind::Composite);
        ASSERT_TRUE(removal);
        EXPECT_FALSE(removal->matrix) << "the last composite request takes the filter away";
        clock.runPending();
        EXPECT_EQ(sim.capture.count(Cap::Create), 1);
        EXPECT_TRUE(s->permitted.get());
        s->stop();
    }
}

TEST_F(SaturationTest, SetToneNeutralOrInactive)
{
    // With recording refused the tone goes to the composite filter, which is switched on and off
    // within the call. That is why this test never runs the clock.
    sim.captureAccess = false;
    auto s = streamed();
    s->setTone(with({{0, 80}}), side, true);
    ASSERT_EQ(s->screen.get(), side);

    // Neutral at value 1: nothing to correct.
    s->setTone(neutral, side, true);
    EXPECT_EQ(s->screen.get(), std::nullopt);
    EXPECT_TRUE(effects.overlays.empty());

    // Inactive without a picked source: off, but the factor stays.
    s->value = 0.6;
    s->setTone(with({{0, 80}}), side, true);
    ASSERT_EQ(s->screen.get(), side);
    s->setTone(with({{0, 80}}), side, false);
    EXPECT_EQ(s->screen.get(), std::nullopt);
    // Only the display is let go. A stop would have set the factor to 1; here 0.6 is kept for the
    // next activation.
    EXPECT_EQ(s->value.get(), 0.6);
    EXPECT_EQ(s->info.get(), QString());
    EXPECT_TRUE(effects.overlays.empty());
}

TEST_F(SaturationTest, SetToneInactiveWithAPickedSourceOnlyHidesTheOverlay)
{
    auto s = streamed();
    s->setTone(with({{2, 20}}), side, true);
    clock.runPending();
    // The probe marks the running stream as picked and its first frame as shown, without going
    // through the picker. The pick matters: without it an inactive setTone would turn the object
    // off.
    SaturationProbe::pick(*s, side);
    SaturationProbe::frameShown(*s);

    s->setTone(with({{2, 20}}), side, false);
    EXPECT_EQ(s->info.get(), QStringLiteral("원본 표시 · 화면 공유 중"));
    EXPECT_EQ(s->screen.get(), side);
    const SimOverlay* overlay = shown(*s);
    ASSERT_TRUE(overlay);
    // The overlay is made invisible instead of being closed, so the original shows through while
    // the stream and the sharing go on.
    EXPECT_EQ(overlay->alpha, 0);
    EXPECT_EQ(sim.capture.streams.size(), 1u) << "the picked source keeps running";

    // Active, but nothing to correct: the source is still shown unaltered.
    effects.requests.clear();
    sim.capture.requests.clear();
    s->setTone(neutral, side, true);
    EXPECT_EQ(s->info.get(), QStringLiteral("원본 표시 · 화면 공유 중"));
    EXPECT_EQ(s->screen.get(), side);
    // The logs were emptied before the call, so the zeros prove that the stream and the overlay
    // already there are used again.
    EXPECT_EQ(sim.capture.count(Cap::Create), 0);
    EXPECT_EQ(effects.count(Kind::CloseOverlay), 0);
}

TEST_F(SaturationTest, SleepStopsButKeepsTheFactor)
{
    Saturation s;
    s.update(0.4, wide);
    clock.runPending();
    // The signal is handled before emit returns, so the results can be read without a clock turn.
    emit sim.events().displaysWillSleep();
    EXPECT_EQ(s.screen.get(), std::nullopt);
    EXPECT_EQ(s.value.get(), 0.4);
    EXPECT_TRUE(effects.overlays.empty());
    EXPECT_TRUE(sim.capture.streams.empty());
}

TEST_F(SaturationTest, OverlayFollowsAMoveAndRestartsOnAResize)
{
    Saturation s;
    s.update(0.5, wide);
    clock.runPending();
    const OverlayID first = *SaturationProbe::overlay(s);

    // Only the origin changes. The stream still has the right size, so moving the overlay's frame
    // is enough.
    sim.find(wide)->origin = {1512, 200};
    emit sim.events().screenParametersChanged();
    EXPECT_EQ(*SaturationProbe::overlay(s), first);
    EXPECT_EQ(shown(s)->frame, screenOf(wide).frame);
    EXPECT_TRUE(effects.last(Kind::SetFrame)->redisplay);
    EXPECT_EQ(sim.capture.count(Cap::Create), 1);

    // The width drops from 2560 to 1920, which the running stream no longer fits. Overlay and
    // capture are both replaced, and the clock must run before the new request can be seen.
    sim.find(wide)->mode = DisplayMode{2, 1920, 1080, 1920, 1080, 60};
    emit sim.events().screenParametersChanged();
    clock.runPending();
    EXPECT_NE(*SaturationProbe::overlay(s), first);
    EXPECT_FALSE(effects.overlays.count(first));
    EXPECT_EQ(s.value.get(), 0.5);
    EXPECT_EQ(shown(s)->frame, screenOf(wide).frame);
    EXPECT_EQ(sim.capture.last(Cap::Create)->configuration.width, 1920);
}

TEST_F(SaturationTest, AccessCheckFollowsThePermission)
{
    sim.captureAccess = false;
    auto s = streamed();
    // permitted is read when the object is made, so access has to be refused before that.
    EXPECT_FALSE(s->permitted.get());
    const std::vector<double> tone = with({{2, 20}});
    s->setTone(tone, side, true);
    EXPECT_EQ(s->info.get(), QStringLiteral("화면 합성 · 감마는 근사값"));

    // Granted while the composite filter runs: the gamma now goes through the capture.
    sim.captureAccess = true;
    // Becoming active triggers the same check that checkAccess runs directly further down.
    emit sim.events().didBecomeActive();
    EXPECT_TRUE(s->permitted.get());
    EXPECT_EQ(s->info.get(), preparing);
    clock.runPending();
    EXPECT_EQ(sim.capture.count(Cap::Create), 1);

    // Revoked while the start is under way: nothing changes.
    sim.captureAccess = false;
    s->checkAccess();
    // The stream has been created but has shown no frame, so the start still counts as under way
    // and the old permission stands although access is gone.
    EXPECT_TRUE(s->permitted.get());

    // An idle ordinary object just records the change.
    Saturation plain;
    EXPECT_FALSE(plain.permitted.get());
    sim.captureAccess = true;
    plain.checkAccess();
    EXPECT_TRUE(plain.permitted.get());
    EXPECT_EQ(plain.screen.get(), std::nullopt);
}

TEST_F(SaturationTest, DroppingARunningObjectClearsTheDesktop)
{
    auto s = std::make_unique<Saturation>();
    s->update(0.5, wide);
    clock.runPending();
    // There is no stop before the reset: the destructor itself has to close the overlay and end
    // the stream.
    s.reset();
    EXPECT_TRUE(effects.overlays.empty());
    EXPECT_TRUE(sim.capture.streams.empty());
}

} // namespace
