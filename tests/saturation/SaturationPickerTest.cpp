// The content-sharing picker and the connection check of a streamed display on the
// simulated desktop: cancel, failure to start, a refused and an accepted choice, and the
// check with and without the permission.

#include "SaturationFixture.h"

namespace {
using namespace saturation_test;

// Adds an object that is already in the middle of a choice, so a test only has to play the answer.
// The tone is assigned directly and not through setTone, so no composite filter or capture has
// been started when choose opens the picker.
class SaturationPicker : public SaturationTest {
protected:
    // A streamed object whose picker is open for the streamed display.
    std::unique_ptr<Saturation> choosingSide()
    {
        auto s = streamed();
        s->tone = with({{0, 80}});
        s->choose(side);
        return s;
    }
};

TEST_F(SaturationPicker, ChooseOpensThePickerOverAClearOverlay)
{
    auto s = choosingSide();
    // choose has done its work by the time it returns, so the checks before the clock runs already
    // see the open picker and the overlay.
    EXPECT_EQ(SaturationProbe::choosing(*s), side);
    EXPECT_EQ(s->info.get(), QStringLiteral("공유할 iPad 화면을 선택하세요."));
    EXPECT_EQ(picker.presented, 1);
    EXPECT_TRUE(picker.active);
    EXPECT_EQ(picker.observers(), 1u);
    EXPECT_TRUE(picker.configuration.singleDisplayOnly);
    EXPECT_FALSE(picker.configuration.allowsChangingSelectedContent);
    const OverlayID overlay = *SaturationProbe::overlay(*s);
    // The overlay is up before the picker is configured, which is how its window number can be
    // left out of the content on offer.
    EXPECT_EQ(picker.configuration.excludedWindows, std::vector<quint64>{SimColorEffects::windowNumberOf(overlay)});
    // The tone would tint the overlay, but during the choice it stays clear and the display is
    // seen unaltered.
    EXPECT_EQ(shown(*s)->background, QColor(Qt::transparent));
    clock.runPending();
    EXPECT_EQ(sim.capture.count(Cap::Create), 0) << "nothing starts before a choice";

    // A second choose while open does nothing.
    s->choose(side);
    EXPECT_EQ(picker.presented, 1);
}

TEST_F(SaturationPicker, CancelAndFailureEndTheChoice)
{
    struct Case {
        const char* name;
        std::function<void(SimContentPicker&)> answer;
        QString info;
    };
    const std::vector<Case> cases = {
        {"cancelled", [](SimContentPicker& p) { p.cancel(); }, QStringLiteral("화면 선택 취소됨")},
        {"could not start", [](SimContentPicker& p) { p.failToStart(-3812); }, QStringLiteral("화면 선택 실패 (-3812)")},
        {"another display", [](SimContentPicker& p) { p.choose(SimContentPicker::display(wide)); },
         QStringLiteral("선택한 화면이 다릅니다. iPad를 선택하세요.")},
        {"two displays",
         [](SimContentPicker& p) {
             // The wanted display is part of this content, with a second one beside it. Containing
             // side is not enough: the content has to be that one display alone.
             PickedContent c = SimContentPicker::display(side);
             c.includedDisplays.push_back(wide);
             p.choose(c);
         },
         QStringLiteral("선택한 화면이 다릅니다. iPad를 선택하세요.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The object is new in each round, but picker and sim are shared. A round must therefore
        // leave the picker off and without observers for the next one, and the Create count of 0
        // covers the rounds so far.
        auto s = choosingSide();
        c.answer(picker);
        EXPECT_EQ(s->info.get(), QStringLiteral("공유할 iPad 화면을 선택하세요.")) << "answered on the next turn";
        clock.runPending();
        EXPECT_EQ(s->info.get(), c.info);
        // A wrong display ends the choice just as a cancel does. The picker is not kept open for
        // another try, so a new choose is needed.
        EXPECT_EQ(SaturationProbe::choosing(*s), std::nullopt);
        EXPECT_FALSE(s->isSharing());
        EXPECT_FALSE(picker.active);
        EXPECT_EQ(picker.observers(), 0u);
        EXPECT_EQ(s->screen.get(), side) << "the prepared overlay stays";
        EXPECT_EQ(sim.capture.count(Cap::Create), 0);
    }
}

TEST_F(SaturationPicker, AcceptedChoiceStartsTheCaptureOfThePickedSource)
{
    // Recording is refused, to show that this path does not depend on it: permitted turns true
    // through the accepted choice alone and goes back to false when stop gives up the picked
    // source.
    sim.captureAccess = false;
    auto s = choosingSide();
    EXPECT_FALSE(s->permitted.get());
    // A change concerning a running stream is not a choice.
    picker.choose(SimContentPicker::display(side), CaptureID(42));
    // The display is the right one, so only the stream ID tells this change apart from an answer.
    clock.runPending();
    EXPECT_EQ(SaturationProbe::choosing(*s), side);

    picker.choose(SimContentPicker::display(side));
    clock.runPending();
    EXPECT_TRUE(s->isSharing());
    EXPECT_TRUE(s->permitted.get());
    EXPECT_EQ(s->issue.get(), QString());
    EXPECT_EQ(s->info.get(), preparing);
    EXPECT_EQ(sim.capture.count(Cap::Content), 0) << "the picked source needs no content list";
    ASSERT_EQ(sim.capture.streams.size(), 1u);
    EXPECT_EQ(sim.capture.streams.begin()->second.filter.display, side);
    EXPECT_TRUE(picker.active) << "the picker stays on while sharing";

    // Stopping ends the sharing and switches the picker off.
    s->stop();
    EXPECT_FALSE(s->isSharing());
    EXPECT_FALSE(picker.active);
    EXPECT_EQ(picker.observers(), 0u);
    EXPECT_FALSE(s->permitted.get());

    // An answer after the stop changes nothing.
    picker.cancel();
    // Had the cancel still been heard, the text would now say that the choice was cancelled. The
    // observer was removed by stop, so it stays empty.
    clock.runPending();
    EXPECT_EQ(s->info.get(), QString());
}

TEST_F(SaturationPicker, ChooseIsRefusedWhileACaptureStartsOrOffScreen)
{
    auto s = streamed();
    s->setTone(with({{2, 20}}), side, true);
    // No clock turn has run, so the capture requested by setTone is still waiting to start. In
    // this state choose must return without opening the picker or changing the text.
    ASSERT_TRUE(SaturationProbe::pending(*s));
    s->choose(side);
    EXPECT_EQ(picker.presented, 0);
    EXPECT_EQ(s->info.get(), preparing);

    auto t = streamed();
    // No display 99 exists on the desktop. The object is new and idle, so the display alone is the
    // reason for the refusal.
    t->choose(99);
    EXPECT_EQ(picker.presented, 0);
    EXPECT_EQ(SaturationProbe::choosing(*t), std::nullopt);
}

TEST_F(SaturationPicker, WithoutAPickerChooseReportsItsOwnFailure)
{
    Platform::Services bare = platform.services();
    bare.contentPicker = nullptr;
    Platform without(bare);
    setPlatform(&without);
    {
        // The inner block destroys the object while the platform it was made with is still
        // current. The fixture's platform is put back afterwards, before the local one goes out of
        // scope.
        auto s = streamed();
        s->choose(side);
        EXPECT_EQ(s->info.get(), QStringLiteral("화면 선택 실패 (-1)"));
        EXPECT_EQ(SaturationProbe::choosing(*s), std::nullopt);
        // With a picker that fails to start, the prepared overlay stays; with no picker at all the
        // object ends up off.
        EXPECT_EQ(s->screen.get(), std::nullopt);
    }
    setPlatform(&platform);
}

TEST_F(SaturationPicker, ConnectionCheckFindsTheDisplay)
{
    sim.captureAccess = true;
    auto s = streamed();
    s->request(side);
    // The check has two steps: text and flag change at once, the display list is answered on the
    // next turn. The single Content request counted below shows that the second call was turned
    // away in between.
    EXPECT_EQ(s->info.get(), QStringLiteral("Sidecar 연결 확인 중"));
    EXPECT_TRUE(SaturationProbe::checking(*s));
    s->request(side); // a second check while one runs does nothing
    clock.runPending();
    EXPECT_EQ(sim.capture.count(Cap::Content), 1);
    EXPECT_EQ(s->info.get(), QStringLiteral("Sidecar 연결 확인 · 조정 시 필터 시작"));
    EXPECT_TRUE(SaturationProbe::confirmed(*s));
    EXPECT_TRUE(s->permitted.get());
    EXPECT_FALSE(SaturationProbe::checking(*s));
    EXPECT_EQ(s->screen.get(), std::nullopt) << "an object that is off only learns the answer";

    // Not listed: asked to reconnect, the earlier answer kept.
    ShareableContent c = sim.capture.currentContent();
    // Recording stays allowed and only the list lacks the display, so the result is a missing
    // display and not an access failure.
    std::erase_if(c.displays, [](const CaptureDisplay& d) { return d.display == side; });
    sim.capture.content = c;
    s->request(side);
    clock.runPending();
    EXPECT_EQ(s->info.get(), QStringLiteral("대상 화면 없음"));
    EXPECT_EQ(s->issue.get(), QStringLiteral("Sidecar를 다시 연결하세요."));
    EXPECT_TRUE(SaturationProbe::confirmed(*s));
}

TEST_F(SaturationPicker, ConnectionCheckWithoutPermissionFails)
{
    sim.captureAccess = false;
    // Both ways to correct exactly are closed, as neither recording nor the composite filter is
    // available. setTone then leaves the display on with a tint, the state from which a later
    // grant can start a capture.
    effects.compositeAvailable = false;
    auto s = streamed();
    s->setTone(with({{0, 80}}), side, true);
    ASSERT_EQ(s->info.get(), QStringLiteral("화면 합성 미지원 · iPad 화면을 직접 선택하세요."));
    s->request(side);
    clock.runPending();
    EXPECT_EQ(s->info.get(), QStringLiteral("화면 접근 실패 (-3801)"));
    EXPECT_EQ(s->issue.get(), QStringLiteral("화면 기록 설정에서 현재 Ondalis을 확인하세요."));
    EXPECT_FALSE(s->permitted.get());
    EXPECT_FALSE(SaturationProbe::confirmed(*s));

    // Granted later: the check finds the display and the tinted display takes the capture.
    sim.captureAccess = true;
    s->request(side);
    clock.runPending();
    EXPECT_TRUE(s->permitted.get());
    // One runPending carries both the answer to the check and the capture start that follows from
    // it. The capture starts here because the object is on; an object that is off stays off after
    // the same answer.
    EXPECT_EQ(sim.capture.count(Cap::Create), 1);
    EXPECT_EQ(s->info.get(), preparing);
}

} // namespace
