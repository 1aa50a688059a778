// The capture path of saturation on the simulated desktop with the manual clock: the start
// under the generation token, frames of the current stream only and complete ones only,
// the drawn picture, the receive time-out, every start failure, the Escape monitors, sleep,
// and a streamed display moving between the composite filter, the capture and the tint.

#include "platform/ImagePipeline.h"

#include "SaturationFixture.h"

namespace {
using namespace saturation_test;

// An ordinary display carries this text as soon as its start completes, before a frame has come
// in, so the tests check it apart from ready. A streamed display keeps the preparing text until
// its first frame.
const QString running = QStringLiteral("채도 적용 중 · 30fps SDR · Esc로 끄기");

// A start runs in queued steps: clock.runPending() lets them run, and clock.advance() moves the
// manual time by seconds. Stream ids are read through the probe when needed, because a restart
// gives the object a different one.
class SaturationCapture : public SaturationTest {
protected:
    // The stream the object holds now; 0 for none.
    CaptureID current(const Saturation& s) const { return SaturationProbe::stream(s).value_or(0); }

    // The overlay's picture, or a null image.
    QImage picture(const Saturation& s) const
    {
        // shown() gives null both when the object holds no overlay and when the simulated desktop
        // no longer has it, so a display that was turned off yields a null image here instead of a
        // crash.
        const SimOverlay* o = shown(s);
        return o ? o->contents : QImage();
    }
};

TEST_F(SaturationCapture, FirstCompleteFrameMakesAnOrdinaryDisplayReady)
{
    Saturation s;
    s.update(0, wide);
    // update() only queues the start, so the preparing text can be seen until runPending() runs
    // it.
    EXPECT_EQ(s.info.get(), preparing);
    clock.runPending();
    EXPECT_EQ(s.info.get(), running) << "the start completed";
    EXPECT_FALSE(s.ready.get());
    EXPECT_TRUE(s.permitted.get());
    const SimStream& stream = sim.capture.streams.at(current(s));
    EXPECT_TRUE(stream.started);
    EXPECT_FALSE(stream.configuration.showsCursor);
    EXPECT_EQ(stream.configuration.queueDepth, 3);
    EXPECT_DOUBLE_EQ(stream.configuration.minimumFrameInterval, 1.0 / 30);
    EXPECT_EQ(stream.configuration.colourSpace, CaptureColourSpace::SRGB);
    EXPECT_EQ(stream.configuration.pixelFormat, CapturePixelFormat::BGRA);

    // The frame takes effect inside this call, with no runPending() before the checks. It is the
    // first complete frame, not the finished start, that sets ready and clears pending.
    ASSERT_TRUE(sim.capture.deliverComplete(current(s), QColor(200, 60, 40)));
    EXPECT_TRUE(s.ready.get());
    EXPECT_FALSE(SaturationProbe::pending(s));
    EXPECT_EQ(s.info.get(), running);
    const QImage shownPicture = picture(s);
    ASSERT_FALSE(shownPicture.isNull());
    EXPECT_EQ(shownPicture.format(), QImage::Format_RGBA8888);
    // The wide display has scale 1, so its size in points and in pixels is the same 2560 by 1080.
    EXPECT_EQ(shownPicture.size(), QSize(2560, 1080));
    // Saturation 0 leaves the luminance of the colour in every channel.
    const QColor grey = shownPicture.pixelColor(10, 10);
    // The expected grey uses the pipeline's own weights, so it follows them if they change. The
    // tolerance of 1 below leaves room for a different rounding in the render.
    const int luma = int(std::lround(ImagePipeline::lumaRed * 200 + ImagePipeline::lumaGreen * 60
                                     + ImagePipeline::lumaBlue * 40));
    EXPECT_EQ(grey.red(), grey.green());
    EXPECT_EQ(grey.green(), grey.blue());
    EXPECT_NEAR(grey.red(), luma, 1);

    // A new value redraws the last frame at once, without a new stream.
    s.update(1.5, wide);
    EXPECT_EQ(sim.capture.count(Cap::Create), 1);
    const QColor vivid = picture(s).pixelColor(10, 10);
    // Above 1 the channels move away from the grey. For 200, 60, 40 the largest, red, rises past
    // 200 and the smallest, blue, falls under 40.
    EXPECT_GT(vivid.red(), 200);
    EXPECT_LT(vivid.blue(), 40);

    // No time-out once a frame was shown.
    clock.advance(10);
    // Ten seconds is well past the limit, which SilenceEndsInTheReceiveTimeOut places between 3.9
    // and 4.1 seconds, so a time-out still in force would have shown by now.
    EXPECT_TRUE(s.ready.get());
    EXPECT_EQ(s.info.get(), running);
}

TEST_F(SaturationCapture, FramesThatAreNotCompleteChangeNothing)
{
    Saturation s;
    s.update(0.5, wide);
    clock.runPending();
    const CaptureID id = current(s);
    const QImage any(4, 4, QImage::Format_ARGB32);
    // Each entry breaks one condition. The first six carry a usable image but a status other than
    // Complete, or none at all; the last is Complete with a null image. A frame needs both the
    // status and an image to be drawn.
    const std::vector<CaptureFrame> skipped = {
        {FrameStatus::Idle, any},    {FrameStatus::Blank, any},   {FrameStatus::Suspended, any},
        {FrameStatus::Started, any}, {FrameStatus::Stopped, any}, {std::nullopt, any},
        {FrameStatus::Complete, QImage()},
    };
    // The result is asserted so that a frame the simulation failed to deliver cannot pass for one
    // the object ignored.
    for (const CaptureFrame& f : skipped) ASSERT_TRUE(sim.capture.deliver(id, f));
    EXPECT_FALSE(s.ready.get());
    EXPECT_EQ(effects.count(Kind::SetContents), 0);

    // Once showing, an idle frame keeps the picture.
    ASSERT_TRUE(sim.capture.deliverComplete(id, QColor(10, 200, 30)));
    const QImage before = picture(s);
    ASSERT_TRUE(sim.capture.goIdle(id));
    EXPECT_EQ(picture(s), before);
    // Equal pictures alone would not show that nothing was redrawn, since drawing the same picture
    // again looks the same. The count staying at 1 does.
    EXPECT_EQ(effects.count(Kind::SetContents), 1);
}

TEST_F(SaturationCapture, FramesAndReportsOfAnEarlierStreamAreIgnored)
{
    Saturation s;
    s.update(0.5, wide);
    clock.runPending();
    const CaptureID old = current(s);
    // The display's size changes: a fresh overlay and a fresh stream.
    sim.find(wide)->mode = DisplayMode{2, 1920, 1080, 1920, 1080, 60};
    // The restart this signal causes is queued, so the new stream id is read only after
    // runPending().
    emit sim.events().screenParametersChanged();
    clock.runPending();
    const CaptureID fresh = current(s);
    // If both ids were equal, the late frame and failure below would be aimed at the current
    // stream and the test would prove nothing.
    ASSERT_NE(fresh, old);

    ASSERT_TRUE(sim.capture.deliverLate(old, CaptureFrame{FrameStatus::Complete, QImage(8, 8, QImage::Format_ARGB32)}));
    ASSERT_TRUE(sim.capture.failLate(old, -3805));
    // A failure report is handled on the next turn. Without this call the checks would pass merely
    // because the old stream's report had not been looked at yet.
    clock.runPending();
    EXPECT_FALSE(s.ready.get());
    EXPECT_EQ(s.info.get(), running);
    EXPECT_EQ(current(s), fresh);

    ASSERT_TRUE(sim.capture.deliverComplete(fresh));
    EXPECT_TRUE(s.ready.get());
}

TEST_F(SaturationCapture, SilenceEndsInTheReceiveTimeOut)
{
    Saturation s;
    s.update(0.5, wide);
    clock.runPending();
    // The two steps bracket the limit: nothing has happened at 3.9 seconds, and the display is off
    // by 4.1.
    clock.advance(3.9);
    EXPECT_EQ(s.info.get(), running);
    clock.advance(0.2);
    EXPECT_EQ(s.info.get(), QStringLiteral("화면 수신 시간 초과"));
    EXPECT_EQ(s.screen.get(), std::nullopt);
    // A time-out puts the value back to 1, which leaves colours as they are. Sleep, by contrast,
    // keeps the chosen value.
    EXPECT_EQ(s.value.get(), 1);
    EXPECT_TRUE(sim.capture.streams.empty());
    EXPECT_TRUE(effects.overlays.empty());

    // A first frame at 3.9 s prevents it.
    Saturation t;
    t.update(0.5, wide);
    clock.runPending();
    clock.advance(3.9);
    // The clock then goes on to 4.9 seconds, past the limit, so only this frame can have kept the
    // display on.
    ASSERT_TRUE(sim.capture.deliverComplete(current(t)));
    clock.advance(1);
    EXPECT_TRUE(t.ready.get());
    EXPECT_EQ(t.info.get(), running);
}

TEST_F(SaturationCapture, StopDuringTheStartLeavesNoStream)
{
    Saturation s;
    // The first half holds the start at the content list. The list arrives after the stop, and the
    // outdated start must not go on to create a stream.
    sim.capture.holdContent = true;
    s.update(0.5, wide);
    clock.runPending();
    s.stop();
    sim.capture.releaseContent();
    clock.runPending();
    EXPECT_EQ(sim.capture.count(Cap::Create), 0);

    sim.capture.holdContent = false;
    sim.capture.holdStarts = true;
    s.update(0.5, wide);
    clock.runPending();
    // The second half holds the start one step later. The stream already exists when the stop
    // comes, so it has to be taken down, not just left uncreated.
    ASSERT_EQ(sim.capture.streams.size(), 1u);
    s.stop();
    sim.capture.releaseStarts();
    clock.runPending();
    EXPECT_TRUE(sim.capture.streams.empty());
    EXPECT_EQ(s.info.get(), QString());
    clock.advance(5);
    EXPECT_EQ(s.info.get(), QString()) << "the stale time-out does nothing";
}

// Every way a start can fail, and the text an ordinary display is left with.
TEST_F(SaturationCapture, EachStartFailureHasItsText)
{
    struct Case {
        const char* name;
        std::function<void(SimDesktop&)> setup;
        QString info;
        bool permitted;
    };
    // Codes set by a setup come back in the text: a createError of -3815 gives "(-3815)". The
    // -3801 of the first case is set nowhere here; it follows from the denied access, the one case
    // that leaves permitted false.
    const std::vector<Case> cases = {
        {"recording refused", [](SimDesktop& t) { t.captureAccess = false; },
         QStringLiteral("캡처 시작 실패 (-3801)"), false},
        {"content unreadable", [](SimDesktop& t) { t.capture.contentError = -3802; },
         QStringLiteral("캡처 시작 실패 (-3802)"), true},
        {"display not listed",
         [](SimDesktop& t) {
             // The list is copied, edited and set as an override. The display itself stays on the
             // desktop, so only its absence from the list can cause the failure.
             ShareableContent c = t.capture.currentContent();
             std::erase_if(c.displays, [](const CaptureDisplay& d) { return d.display == wide; });
             t.capture.content = c;
         },
         QStringLiteral("화면 목록에 대상 없음"), true},
        {"neither this program nor the overlay listed",
         [](SimDesktop& t) {
             // This copy is taken before the Saturation object exists, so it has no overlay window
             // either. With the applications cleared too, nothing is left by which the capture
             // could leave out the overlay.
             ShareableContent c = t.capture.currentContent();
             c.applications.clear();
             t.capture.content = c;
         },
         QStringLiteral("보정 창 분리 실패"), true},
        {"stream refused", [](SimDesktop& t) { t.capture.createError = -3815; },
         QStringLiteral("캡처 시작 실패 (-3815)"), true},
        {"start refused", [](SimDesktop& t) { t.capture.startError = 7; },
         QStringLiteral("캡처 시작 실패 (7)"), true},
        {"display cannot take the correction", [](SimDesktop& t) { t.capture.refused = {wide}; },
         QStringLiteral("이 화면은 채도 조절을 지원하지 않습니다 (출력 색 행렬 없음)"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one simulated desktop, so each pass first undoes whatever an earlier
        // setup changed. A new case that alters another setting needs its reset here as well.
        sim.captureAccess = true;
        sim.apps = {SimApp{sim.ownPid, QStringLiteral("Quorvel"), ActivationPolicy::Accessory}};
        sim.capture.content.reset();
        sim.capture.contentError = sim.capture.createError = sim.capture.startError = 0;
        sim.capture.refused.clear();
        c.setup(sim);
        // The object is built after the setup so that it meets the changed permission from the
        // beginning.
        Saturation s;
        s.update(0.5, wide);
        clock.runPending();
        EXPECT_EQ(s.info.get(), c.info);
        EXPECT_EQ(s.screen.get(), std::nullopt);
        EXPECT_EQ(s.value.get(), 1);
        EXPECT_EQ(s.permitted.get(), c.permitted);
        EXPECT_TRUE(sim.capture.streams.empty());
        EXPECT_TRUE(effects.overlays.empty());
        EXPECT_EQ(keys.localCount() + keys.globalCount(), 0u);
    }
}

TEST_F(SaturationCapture, OverlayAloneIsLeftOutWhenThisProgramIsNotListed)
{
    Saturation s;
    s.update(0.5, wide);
    // The overlay already exists after update(), before the queued start runs. That gives the test
    // time to put its window number into the list the start will read.
    const OverlayID overlay = *SaturationProbe::overlay(s);
    ShareableContent c = sim.capture.currentContent();
    c.applications.clear();
    c.windows.push_back({SimColorEffects::windowNumberOf(overlay), sim.ownPid});
    sim.capture.content = c;
    clock.runPending();
    const SimStream& stream = sim.capture.streams.at(current(s));
    EXPECT_TRUE(stream.filter.excludedApplications.empty());
    // With the application unlisted, the filter falls back to exactly one window, the overlay's
    // own.
    EXPECT_EQ(stream.filter.excludedWindows, std::vector<quint64>{SimColorEffects::windowNumberOf(overlay)});
}

TEST_F(SaturationCapture, StreamEndingOnItsOwnTurnsTheDisplayOff)
{
    Saturation s;
    s.update(0.5, wide);
    clock.runPending();
    ASSERT_TRUE(sim.capture.deliverComplete(current(s)));
    ASSERT_TRUE(sim.capture.fail(current(s), -3821));
    EXPECT_TRUE(s.ready.get()) << "the report is handled on the next turn";
    clock.runPending();
    // An ordinary display is turned off when its stream ends. A streamed one stays on and falls
    // back to a simpler correction, as StreamedDisplayFromFilterToCaptureToTint shows.
    EXPECT_EQ(s.info.get(), QStringLiteral("화면 처리가 중단됐습니다."));
    EXPECT_EQ(s.screen.get(), std::nullopt);
}

TEST_F(SaturationCapture, EscapeAnywhereTurnsAnOrdinaryDisplayOff)
{
    {
        // The block destroys this object before the next one is built, so the monitor counts
        // belong to one object at a time.
        Saturation s;
        s.update(0.5, wide);
        clock.runPending();
        EXPECT_EQ(keys.localCount(), 1u);
        // Both monitors are needed: the local one answers keys pressed in this program and can
        // swallow them, the global one hears keys pressed elsewhere.
        EXPECT_EQ(keys.globalCount(), 1u);
        EXPECT_FALSE(keys.pressInProgram(Qt::Key_Return)) << "other keys pass";
        EXPECT_EQ(s.screen.get(), wide);
        EXPECT_TRUE(keys.pressInProgram(Qt::Key_Escape)) << "our own Escape is swallowed";
        EXPECT_EQ(s.screen.get(), std::nullopt);
        EXPECT_EQ(keys.localCount() + keys.globalCount(), 0u);
        EXPECT_FALSE(keys.pressInProgram(Qt::Key_Escape)) << "and reaches the windows once off";
    }
    {
        Saturation s;
        s.update(0.5, wide);
        clock.runPending();
        keys.pressElsewhere(Qt::Key_Escape);
        EXPECT_EQ(s.screen.get(), std::nullopt);
        EXPECT_EQ(s.value.get(), 1);
        EXPECT_TRUE(sim.capture.streams.empty());
    }
    // A streamed display installs no monitors.
    auto streamedFx = streamed();
    streamedFx->setTone(with({{2, 20}}), side, true);
    clock.runPending();
    EXPECT_EQ(keys.localCount() + keys.globalCount(), 0u);
}

TEST_F(SaturationCapture, EscapeIsPassedOnOnceTheObjectIsGone)
{
    // Held by pointer so that the test can destroy the object while its monitors and stream are
    // still in place.
    auto s = std::make_unique<Saturation>();
    s->update(0.5, wide);
    clock.runPending();
    ASSERT_EQ(keys.localCount(), 1u);
    s.reset(); // dropped without a stop
    // The destructor has to remove the monitors itself; one left behind could call into an object
    // that no longer exists.
    EXPECT_EQ(keys.localCount() + keys.globalCount(), 0u);
    EXPECT_FALSE(keys.pressInProgram(Qt::Key_Escape)) << "Escape still reaches the program's windows";
    keys.pressElsewhere(Qt::Key_Escape);
    EXPECT_TRUE(sim.capture.streams.empty());
}

TEST_F(SaturationCapture, ScreensAsleepStopAndAwakeStartAfresh)
{
    Saturation s;
    s.update(0.6, wide);
    clock.runPending();
    ASSERT_TRUE(sim.capture.deliverComplete(current(s)));
    emit sim.events().displaysWillSleep();
    // There is no runPending() after the signal: the stop on sleep is complete by the time the
    // signal returns.
    EXPECT_EQ(s.screen.get(), std::nullopt);
    // The value survives the stop, since the recovery below passes it to update() again. Only the
    // screen is cleared.
    EXPECT_EQ(s.value.get(), 0.6);
    EXPECT_FALSE(s.ready.get());
    EXPECT_TRUE(sim.capture.streams.empty());
    EXPECT_EQ(keys.localCount() + keys.globalCount(), 0u);

    // Awake, the recovery hands the kept value back: a fresh start, a fresh first frame.
    s.update(s.value, wide);
    EXPECT_EQ(s.info.get(), preparing);
    clock.runPending();
    // One stream from before the sleep and one after it: the old stream is not taken up again.
    EXPECT_EQ(sim.capture.count(Cap::Create), 2);
    ASSERT_TRUE(sim.capture.deliverComplete(current(s)));
    EXPECT_TRUE(s.ready.get());
}

TEST_F(SaturationCapture, MovedDisplayWithoutOverlayKeepsItsStream)
{
    effects.overlaysAvailable = false;
    // With overlays unavailable, the correction can only reach the desktop through the display's
    // output matrix, so wide must be listed as having one.
    effects.withOutputMatrix = {wide};
    Saturation s;
    s.update(0.5, wide);
    clock.runPending();
    ASSERT_TRUE(sim.capture.deliverComplete(current(s)));
    ASSERT_TRUE(s.ready.get());
    ASSERT_TRUE(effects.outputMatrices.count(wide));
    // Only the origin moves, from (1512, 0) to (1512, 300). The size is unchanged, so the running
    // stream still fits and no second one is created.
    sim.find(wide)->origin = {1512, 300};
    emit sim.events().screenParametersChanged();
    clock.runPending();
    EXPECT_EQ(sim.capture.count(Cap::Create), 1);
    EXPECT_TRUE(s.ready.get());
    s.stop();
    EXPECT_FALSE(effects.outputMatrices.count(wide)) << "the identity is back";
}

TEST_F(SaturationCapture, OutputThatRefusesTheMatrixWithoutOverlayIsNotReportedReady)
{
    effects.overlaysAvailable = false;
    Saturation s;
    s.update(0.5, wide);
    clock.runPending();
    // The start and the frame both go through, but with neither an overlay nor an output matrix
    // the correction has nowhere to appear. The display is turned off instead of being reported
    // ready.
    ASSERT_TRUE(sim.capture.deliverComplete(current(s)));
    EXPECT_FALSE(s.ready.get()) << "nothing on the desktop shows the correction";
    EXPECT_EQ(s.screen.get(), std::nullopt);
}

// A streamed display: the composite filter without recording, the capture with the cube
// once a gamma needs it, and the tint when the capture fails and the filter is gone.
TEST_F(SaturationCapture, StreamedDisplayFromFilterToCaptureToTint)
{
    const std::vector<double> tone = with({{0, 80}, {2, 25}});
    // The permission has to be withdrawn before streamed() builds the object.
    sim.captureAccess = false;
    auto s = streamed();
    // Set directly, so that the setTone() call below starts the display once with both the value
    // and the tone.
    s->value = 0.7;
    s->setTone(tone, side, true);
    EXPECT_EQ(s->info.get(), QStringLiteral("화면 합성 · 감마는 근사값"));
    ASSERT_TRUE(shown(*s)->filter);

    // Recording allowed: the gamma goes through the capture with the cube.
    sim.captureAccess = true;
    // The object is told to look at the permission again; this alone moves it from the filter to
    // the capture, without another setTone().
    s->checkAccess();
    EXPECT_EQ(s->info.get(), preparing);
    EXPECT_FALSE(shown(*s)->filter);
    EXPECT_EQ(shown(*s)->background, Saturation::tint(tone)) << "the tint until the first frame";
    clock.runPending();
    EXPECT_EQ(s->info.get(), preparing) << "a streamed display waits for its first frame";
    EXPECT_EQ(keys.localCount(), 0u);
    const QColor colour(120, 140, 90);
    ASSERT_TRUE(sim.capture.deliverComplete(current(*s), colour));
    EXPECT_TRUE(s->ready.get());
    EXPECT_EQ(s->info.get(), QStringLiteral("Sidecar 실시간 보정 중 · SDR 30fps"));
    EXPECT_EQ(shown(*s)->background, QColor(Qt::transparent));
    QImage frame(2, 2, QImage::Format_ARGB32);
    frame.fill(colour);
    const ImagePipeline::Cube cube(Saturation::cube(tone));
    // The expected colour comes from the same pipeline with the same value and cube. The frame is
    // one flat colour, so a 2 by 2 image is enough and any pixel can stand for the whole picture.
    const QColor expected = ImagePipeline::render(frame, 0.7, &cube).pixelColor(0, 0);
    const QColor without = ImagePipeline::render(frame, 0.7).pixelColor(0, 0);
    // Guards the check below: if the cube made no difference to this colour, a capture that
    // ignored it would pass too.
    ASSERT_NE(expected, without) << "the tone changes the colour";
    EXPECT_EQ(picture(*s).pixelColor(5, 5), expected);

    // The capture ends and the filter is no longer there: the tint alone.
    effects.compositeAvailable = false;
    // The filter was made unavailable before this failure, so the fallback cannot return to it and
    // has to end at the tint.
    ASSERT_TRUE(sim.capture.fail(current(*s), -3821));
    clock.runPending();
    EXPECT_EQ(s->issue.get(), QStringLiteral("화면 처리가 중단됐습니다."));
    EXPECT_EQ(s->info.get(), QStringLiteral("간편 보정 · 밝기와 색조만 근사 적용"));
    EXPECT_EQ(s->screen.get(), side);
    EXPECT_FALSE(s->ready.get());
    // The last captured picture must go along with the stream, or it would stay frozen over the
    // display on top of the tint.
    EXPECT_FALSE(shown(*s)->hasContents);
    EXPECT_EQ(shown(*s)->background, Saturation::tint(tone));
}

TEST_F(SaturationCapture, StreamedFirstFrameBehindAHiddenOverlaySaysTheSourceIsShown)
{
    auto s = streamed();
    s->update(1, side, true); // the overlay the picker is opened over
    // The probe takes the picker's place and writes a filter for the display with no exclusions.
    // It must come before the next update(), which starts from the picked source.
    SaturationProbe::pick(*s, side);
    s->update(1, side);
    EXPECT_EQ(shown(*s)->alpha, 0);
    clock.runPending();
    EXPECT_EQ(sim.capture.count(Cap::Content), 0) << "a picked source needs no content list";
    ASSERT_TRUE(sim.capture.deliverComplete(current(*s)));
    // Frames arrive, but the overlay has alpha 0, so what is seen is the uncorrected source and
    // the text says so.
    EXPECT_EQ(s->info.get(), QStringLiteral("화면 수신 확인 · 원본 표시 중"));
}

} // namespace
