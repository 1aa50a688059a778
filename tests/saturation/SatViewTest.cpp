// The two saturation controls of the panel on the simulated desktop: the row of an
// ordinary display drives its object through `update` and `stop`, the block of a streamed
// display writes the object's value and goes through `Control.apply`; a drag records one
// undo entry, a reset or off press one key-less entry; and the panel shows the control
// that fits the selected display.

#include "SimFixture.h"
#include "core/Control.h"
#include "core/Tables.h"
#include "panel/Brand.h"
#include "panel/DefaultSlider.h"
#include "panel/Panel.h"
#include "panel/ResetIcon.h"
#include "saturation/SatView.h"
#include "saturation/Saturation.h"
#include "saturation/SideControls.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTest>
#include <QUuid>

#include <cmath>

namespace {

constexpr DisplayID builtin = 1, wide = 2, side = 3; // the default scene

// The text `info` carries once a correction has been asked for and before a frame has come; the
// row shows the same string.
const QString preparing = QStringLiteral("실시간 보정 준비 중");

// Every test gets its own simulated desktop and its own controller. The body builds the widget
// under test itself, puts it on screen with place(), and then works it with real mouse events.
class SatViewTest : public SimTest {
protected:
    SatViewTest()
    {
        // `c` is a member, so it already exists when this body runs. The refresh after loading the
        // scene is what lets it find the displays that the tests select.
        sim.loadDefaultScene();
        c.refresh();
    }

    // Both helpers reach into the controller's own maps, so a test, its widget and the controller
    // work on one object. Ordinary displays are looked up in `nativeFX`, the streamed one in
    // `streamedFX`.
    Saturation& native(DisplayID id) { return *c.nativeFX.at(id); }
    Saturation& streamed(DisplayID id) { return *c.streamedFX.at(id); }

    // One mouse drag across a slider while the button is held, as the desktop sees it.
    void drag(DefaultSlider* slider, double from, double to)
    {
        auto x = [&](double v) { // the pixel whose value lies nearest to v
            // A plain search over every pixel, so it needs the slider's final width: call place()
            // first. The strict comparison keeps the leftmost pixel when several lie equally near.
            int best = 0;
            for (int k = 1; k < slider->width(); ++k)
                if (std::abs(slider->valueAt(k) - v) < std::abs(slider->valueAt(best) - v)) best = k;
            return best;
        };
        const int y = slider->height() / 2;
        const double step = from < to ? 0.1 : -0.1;
        // The simulated button state is separate from the events QTest sends, so it is set by hand
        // to agree with them. Zeroing the counter limits the check below to this one drag.
        sim.mouseButtons = 1;
        sim.buttonQueries = 0;
        QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(x(from), y));
        for (double v = from; step > 0 ? v <= to : v >= to; v += step) QTest::mouseMove(slider, QPoint(x(v), y));
        // Adding 0.1 repeatedly is inexact, so the loop may end just short of `to`. This move puts
        // the pointer on the target pixel whatever the rounding.
        QTest::mouseMove(slider, QPoint(x(to), y));
        QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(x(to), y));
        sim.mouseButtons = 0;
        EXPECT_EQ(sim.buttonQueries, 0) << "the drag's own events tell that the button is down";
        c.dragKey.reset(); // what the application's mouse-up monitor does
        // Widgets re-read their object from the event loop, so the queue is emptied here and
        // callers can check labels straight after a drag.
        QCoreApplication::processEvents();
    }

    template <typename View> void place(View& view)
    {
        // The height comes from the view's own hint at a fixed width. Showing it and running the
        // events settles the layout, on which drag() depends for its pixel positions.
        view.resize(318, view.sizeHint().height());
        view.show();
        QCoreApplication::processEvents();
    }

    // The text colour tells a changed value from the default: the tests compare it with brand(),
    // which marks a value that is not at rest.
    static QColor colour(const QLabel* label) { return label->palette().color(QPalette::WindowText); }

    // The random suffix gives each fixture its own settings suite, so nothing one test stores can
    // reach another.
    Control c{Defaults::suite(QStringLiteral("Quorvel.SatViewTest.") + QUuid::createUuid().toString(QUuid::WithoutBraces))};
};

TEST_F(SatViewTest, DragStartsTheCorrectionWithOneEntryAndDraggingBackEndsIt)
{
    c.select(wide);
    Saturation& sat = native(wide);
    SatView row(sat, wide, c);
    place(row);
    EXPECT_EQ(row.valueLabel()->text(), QStringLiteral("1.00"));
    EXPECT_FALSE(row.resetIcon()->isEnabled());
    EXPECT_TRUE(row.infoLabel()->isHidden());
    EXPECT_TRUE(row.offButton()->isHidden());
    // Taken after the selection and the layout, so the later counts hold only what the drags add.
    const std::size_t entries = c.history->size();

    drag(row.slider(), 1.0, 0.5);
    EXPECT_EQ(c.history->size(), entries + 1) << "one entry for the whole drag";
    EXPECT_EQ(sat.screen.get(), std::optional<DisplayID>(wide));
    // The comparison allows only a few units in the last place, so the pixel that drag() picked
    // has to stand for 0.5 itself and not for a neighbour such as 0.503.
    EXPECT_DOUBLE_EQ(sat.value.get(), 0.5);
    EXPECT_EQ(sat.info.get(), preparing);
    EXPECT_EQ(row.valueLabel()->text(), QStringLiteral("0.50"));
    EXPECT_EQ(colour(row.valueLabel()), brand());
    EXPECT_TRUE(row.resetIcon()->isEnabled());
    EXPECT_EQ(row.infoLabel()->text(), preparing);
    EXPECT_FALSE(row.infoLabel()->isHidden());
    EXPECT_FALSE(row.offButton()->isHidden());

    drag(row.slider(), 0.5, 1.0);
    EXPECT_EQ(c.history->size(), entries + 2) << "a new drag is a new entry";
    EXPECT_FALSE(sat.screen->has_value()) << "back at 1.00 the correction ends";
    EXPECT_EQ(row.valueLabel()->text(), QStringLiteral("1.00"));
    EXPECT_NE(colour(row.valueLabel()), brand());
    EXPECT_FALSE(row.resetIcon()->isEnabled());
    EXPECT_TRUE(row.offButton()->isHidden());
}

TEST_F(SatViewTest, ADragOnADisplayThatCannotTakeTheCorrectionRecordsNothing)
{
    // Set before the first press, so each attempt of the drag to start a correction meets the
    // refusal.
    sim.capture.refused = {wide};
    c.select(wide);
    Saturation& sat = native(wide);
    SatView row(sat, wide, c);
    place(row);
    const std::size_t entries = c.history->size();

    // As on the desktop: the answers of the window system arrive between the moves, and
    // the application forgets the drag as soon as the button comes up.
    struct ReleaseEndsDrag : QObject {
        Control& c;
        explicit ReleaseEndsDrag(Control& c) : c(c) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::MouseButtonRelease) c.dragKey.reset();
            // False passes the event on: the filter only watches, and the slider still gets its
            // release.
            return false;
        }
    } filter(c);
    // A filter on the application sees an event before its receiver does, so the drag key is
    // already gone when the slider handles the release. A late answer or a last value must not
    // record an entry then either.
    qApp->installEventFilter(&filter);
    DefaultSlider* slider = row.slider();
    const int y = slider->height() / 2, from = slider->width() / 2, to = slider->width() / 4;
    sim.mouseButtons = 1;
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(from, y));
    // Any path off the default will do, so it goes in raw pixels. On a slider 200 wide this makes
    // 13 moves, from 100 down to 52.
    for (int x = from; x >= to; x -= 4) {
        QTest::mouseMove(slider, QPoint(x, y));
        // Delivers the refusal while the button is still down, so the following moves meet an
        // object that has already been turned away.
        clock.runPending();
    }
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(to, y));
    sim.mouseButtons = 0;
    clock.runPending();
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&filter);

    EXPECT_EQ(c.history->size(), entries) << "nothing changed, so there is nothing to undo";
    EXPECT_FALSE(sat.screen->has_value());
    EXPECT_EQ(row.valueLabel()->text(), QStringLiteral("1.00"));
    EXPECT_EQ(row.infoLabel()->text(), QStringLiteral("이 화면은 채도 조절을 지원하지 않습니다 (출력 색 행렬 없음)"));
}

TEST_F(SatViewTest, ResetAndOffEachRecordOneEntryAndStop)
{
    c.select(wide);
    Saturation& sat = native(wide);
    SatView row(sat, wide, c);
    place(row);
    // The common base class lets one loop press both buttons, since they must have the same
    // effect; the name goes into the trace to tell which one failed.
    const std::vector<std::pair<const char*, QAbstractButton*>> presses{
        {"reset icon", row.resetIcon()}, {"off button", row.offButton()}};
    for (const auto& [what, button] : presses) {
        SCOPED_TRACE(what);
        // The factor goes to the object directly and before `entries` is read, so only the press
        // is counted. The second round needs it again because the first press ended the
        // correction.
        sat.update(1.5, wide);
        QCoreApplication::processEvents();
        ASSERT_TRUE(button->isVisible() && button->isEnabled());
        const std::size_t entries = c.history->size();
        sim.mouseButtons = 1; // a key-less entry is recorded even while a button is down
        QTest::mouseClick(button, Qt::LeftButton);
        sim.mouseButtons = 0;
        QCoreApplication::processEvents();
        EXPECT_EQ(c.history->size(), entries + 1);
        EXPECT_FALSE(sat.screen->has_value());
        EXPECT_EQ(sat.value.get(), 1.0);
        EXPECT_EQ(row.valueLabel()->text(), QStringLiteral("1.00"));
        EXPECT_TRUE(row.offButton()->isHidden());
    }
}

// What the row shows depends on whether the object corrects this display now, not on `value`
// alone: 0.4 stays stored while the text, the colour and both buttons look as they do at 1.00.
TEST_F(SatViewTest, AFactorTheObjectDoesNotShowOnThisDisplayReadsOne)
{
    c.select(wide);
    Saturation& sat = native(wide);
    SatView row(sat, wide, c);
    place(row);
    sat.update(0.4, wide);
    sat.suspendForSleep(); // off, but `value` keeps the factor for recovery
    QCoreApplication::processEvents();
    ASSERT_DOUBLE_EQ(sat.value.get(), 0.4);
    EXPECT_EQ(row.valueLabel()->text(), QStringLiteral("1.00"));
    EXPECT_NE(colour(row.valueLabel()), brand());
    EXPECT_FALSE(row.resetIcon()->isEnabled());
    EXPECT_TRUE(row.offButton()->isHidden());
    EXPECT_DOUBLE_EQ(row.shown(), 1.0);

    // A failure message shows even while the correction is off.
    sat.info = QStringLiteral("화면 수신 시간 초과");
    QCoreApplication::processEvents();
    EXPECT_FALSE(row.infoLabel()->isHidden());
    EXPECT_EQ(row.infoLabel()->text(), QStringLiteral("화면 수신 시간 초과"));
}

// A row that counts its re-reads.
class CountingSatView : public SatView {
public:
    using SatView::SatView;
    // Calls made while the SatView constructor runs go to SatView::reread by the rules of C++, so
    // they are not counted here.
    int rereads = 0;

protected:
    void reread() override
    {
        ++rereads;
        // The base still does its work; otherwise the count would rise while the label kept its
        // old text.
        SatView::reread();
    }
};

TEST_F(SatViewTest, ReReadsForItsObjectAloneNotForEveryControllerChange)
{
    c.select(wide);
    Saturation& sat = native(wide);
    CountingSatView row(sat, wide, c);
    place(row);
    // Showing the row may re-read it, so counting starts only once it is in place.
    row.rereads = 0;
    std::vector<double> values = c.p;
    values[0] -= 1; // a step of the brightness slider
    c.set(values);
    // Needed before expecting zero: a re-read still waiting in the queue would otherwise go
    // unnoticed.
    QCoreApplication::processEvents();
    EXPECT_EQ(row.rereads, 0);
    sat.info = QStringLiteral("화면 수신 시간 초과");
    QCoreApplication::processEvents();
    EXPECT_EQ(row.rereads, 1);
    EXPECT_EQ(row.infoLabel()->text(), QStringLiteral("화면 수신 시간 초과"));
}

TEST_F(SatViewTest, ValueTextAlwaysHasTwoDecimals)
{
    // 1.004 matters most: it prints like the default without being equal to it, a difference the
    // streamed reset test builds on.
    const std::vector<std::pair<double, const char*>> cases{{2, "2.00"}, {0.5, "0.50"}, {1.004, "1.00"}, {0, "0.00"}};
    for (const auto& [v, text] : cases) EXPECT_EQ(SatView::valueText(v), QString::fromUtf8(text)) << v;
}

TEST_F(SatViewTest, StreamedDragWritesTheValueAndAppliesThroughTheController)
{
    c.select(side);
    Saturation& fx = streamed(side);
    std::vector<double> tuned = neutral;
    // One entry away from neutral makes the vector recognisable, so finding it in `fx.tone` later
    // proves that the drag sent the controller's adjustment along with the saturation.
    tuned[1] = 20;
    c.set(tuned);
    c.bypass = true;
    SideControls block(fx, c);
    place(block);
    // Read after set(), which may record an entry of its own.
    const std::size_t entries = c.history->size();

    drag(block.slider(), 1.0, 1.5);
    EXPECT_EQ(c.history->size(), entries + 1) << "one entry for the whole drag";
    EXPECT_DOUBLE_EQ(fx.value.get(), 1.5);
    EXPECT_FALSE(c.bypass.get()) << "a change shows the corrected picture";
    EXPECT_FALSE(c.paused.count(side));
    EXPECT_EQ(fx.tone, tuned) << "the vector went to the object through renderSide";
    EXPECT_EQ(fx.screen.get(), std::optional<DisplayID>(side));
    EXPECT_EQ(c.status.get(), QStringLiteral("Sidecar · 보정 상태는 채도 아래에서 확인하세요."));
    EXPECT_EQ(block.valueLabel()->text(), QStringLiteral("1.50"));
    EXPECT_EQ(colour(block.valueLabel()), brand());
}

TEST_F(SatViewTest, StreamedResetKeepsBypassAndRecordsOneEntry)
{
    c.select(side);
    Saturation& fx = streamed(side);
    SideControls block(fx, c);
    place(block);
    fx.value = 1.004; // from a stored look: reads 1.00 but is not the default
    QCoreApplication::processEvents();
    EXPECT_EQ(block.valueLabel()->text(), QStringLiteral("1.00"));
    // Colour and reset icon go by the exact value, the text by the rounded one. At 1.004 the label
    // reads 1.00 and yet is highlighted and can be reset.
    EXPECT_EQ(colour(block.valueLabel()), brand());
    ASSERT_TRUE(block.resetIcon()->isEnabled());

    c.bypass = true;
    // Puts the uncorrected picture in force before the reset, so the check on `bypass` shows that
    // the reset keeps it, where a drag would clear it.
    c.apply();
    const std::size_t entries = c.history->size();
    QTest::mouseClick(block.resetIcon(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(c.history->size(), entries + 1);
    EXPECT_EQ(fx.value.get(), 1.0);
    EXPECT_TRUE(c.bypass.get()) << "the reset leaves the uncorrected picture on";
    EXPECT_EQ(c.status.get(), QStringLiteral("원본 표시 중"));
    EXPECT_NE(colour(block.valueLabel()), brand());
    EXPECT_FALSE(block.resetIcon()->isEnabled());
}

TEST_F(SatViewTest, StreamedTextsShowTheObjectsStatusAndProblem)
{
    c.select(side);
    Saturation& fx = streamed(side);
    SideControls block(fx, c);
    place(block);
    // With no text, the two labels differ: the info label falls back to a standing sentence, while
    // the issue label disappears.
    fx.info = QString();
    fx.issue = QString();
    QCoreApplication::processEvents();
    EXPECT_EQ(block.infoLabel()->text(), QStringLiteral("Sidecar · 채도와 대비는 화면 합성 사용"));
    EXPECT_TRUE(block.issueLabel()->isHidden());

    fx.info = QStringLiteral("화면 합성 미지원 · iPad 화면을 직접 선택하세요.");
    fx.issue = QStringLiteral("화면 기록 권한이 필요합니다.");
    QCoreApplication::processEvents();
    EXPECT_EQ(block.infoLabel()->text(), fx.info.get());
    EXPECT_FALSE(block.issueLabel()->isHidden());
    EXPECT_EQ(block.issueLabel()->text(), fx.issue.get());
}

TEST_F(SatViewTest, PanelShowsTheControlOfTheSelectedDisplayKind)
{
    Panel panel(c);
    panel.show();
    // Ordinary, streamed, ordinary: each step after the first changes the kind of control, so
    // replacement is tried in both directions.
    const std::vector<std::pair<DisplayID, bool>> cases{{builtin, false}, {side, true}, {wide, false}};
    for (const auto& [id, isStreamed] : cases) {
        SCOPED_TRACE(id);
        c.select(id);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents(); // the replaced control is deleted late
        QWidget* control = panel.saturationControl();
        ASSERT_TRUE(control);
        if (isStreamed) {
            auto* block = qobject_cast<SideControls*>(control);
            ASSERT_TRUE(block);
            EXPECT_EQ(block->saturation(), &streamed(id));
        } else {
            auto* row = qobject_cast<SatView*>(control);
            ASSERT_TRUE(row);
            EXPECT_EQ(row->saturation(), &native(id));
            EXPECT_EQ(row->id(), id);
        }
        // Counts both kinds together, so a replaced control left behind in the panel would give 2.
        EXPECT_EQ(panel.findChildren<SatView*>().size() + panel.findChildren<SideControls*>().size(), 1u);
    }
}

TEST_F(SatViewTest, StreamedOptionsFollowThePickedSourceAndTheFirstFrame)
{
    sim.captureAccess = true;
    c.select(side);
    Saturation& fx = streamed(side);
    SideControls block(fx, c);
    place(block);
    EXPECT_FALSE(block.optionsToggle()->isHidden());
    EXPECT_TRUE(block.options()->isHidden()) << "collapsed at first";
    EXPECT_TRUE(block.endSharingButton()->isHidden());
    EXPECT_EQ(block.endSharingButton()->font().pixelSize(), 11);
    ASSERT_TRUE(block.chooseButton());
    EXPECT_EQ(block.chooseButton()->font().pixelSize(), 13);

    QTest::mouseClick(block.optionsToggle(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(block.options()->isHidden());

    // The connection check.
    QTest::mouseClick(block.recheckButton(), Qt::LeftButton);
    // The click sets the waiting text at once; the result comes only when the clock runs its
    // pending work.
    EXPECT_EQ(fx.info.get(), QStringLiteral("Sidecar 연결 확인 중"));
    clock.runPending();
    EXPECT_EQ(fx.info.get(), QStringLiteral("Sidecar 연결 확인 · 조정 시 필터 시작"));

    // Choosing the source: the correction on, the display no longer paused, the current
    // adjustment as the tone, then the picker.
    std::vector<double> tuned = neutral;
    tuned[0] = 80;
    c.set(tuned);
    c.bypass = true;
    // Bypass and pause are both set against what choosing a source needs, so the click has to undo
    // each of them.
    c.paused.insert(side);
    QTest::mouseClick(block.chooseButton(), Qt::LeftButton);
    EXPECT_FALSE(c.bypass.get());
    EXPECT_FALSE(c.paused.count(side));
    EXPECT_EQ(fx.tone, tuned);
    EXPECT_EQ(picker.presented, 1);
    picker.choose(SimContentPicker::display(side));
    clock.runPending();
    ASSERT_TRUE(fx.isSharing());
    QCoreApplication::processEvents();
    EXPECT_FALSE(block.endSharingButton()->isHidden());
    EXPECT_TRUE(block.optionsToggle()->isHidden()) << "only the end of the sharing while a source is picked";

    QTest::mouseClick(block.endSharingButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(fx.isSharing());
    // Ending the sharing also puts the whole adjustment back to neutral, not just the saturation.
    EXPECT_EQ(c.p.get(), neutral);
    EXPECT_TRUE(block.endSharingButton()->isHidden());
    EXPECT_FALSE(block.optionsToggle()->isHidden());

    // A corrected frame on screen without a picked source: nothing below the texts.
    std::vector<double> gamma = neutral;
    gamma[2] = 20;
    c.set(gamma);
    clock.runPending();
    // A non-neutral vector alone starts a capture once pending work runs. The frame is delivered
    // by hand, and only that first complete frame makes `ready` true.
    ASSERT_TRUE(sim.capture.newest());
    ASSERT_TRUE(sim.capture.deliverComplete(sim.capture.newest()));
    ASSERT_TRUE(fx.ready.get());
    QCoreApplication::processEvents();
    EXPECT_TRUE(block.optionsToggle()->isHidden());
    EXPECT_TRUE(block.options()->isHidden());
    EXPECT_TRUE(block.endSharingButton()->isHidden());
}

TEST_F(SatViewTest, TheScenesPickerTakesThePanelThroughEveryAnswer)
{
    // The picker of the default scene, as the program on the simulated desktop has it.
    Platform::Services scripted = platform.services();
    // Only the picker is exchanged in the copied services; clock, capture and the rest stay those
    // of the fixture, so the test can still drive them.
    scripted.contentPicker = sim.services().contentPicker;
    ASSERT_TRUE(scripted.contentPicker) << "the default scene has a picker";
    Platform withScene(scripted);
    setPlatform(&withScene);
    {
        sim.captureAccess = true;
        c.select(side);
        Saturation& fx = streamed(side);
        SideControls block(fx, c);
        place(block);
        QTest::mouseClick(block.optionsToggle(), Qt::LeftButton);
        QCoreApplication::processEvents();
        ASSERT_TRUE(block.chooseButton());
        // One full round with the picker. The prompt must show right after the click; the clock
        // then moves past the picker's delay so that its next scripted answer arrives.
        const auto pick = [&]() {
            QTest::mouseClick(block.chooseButton(), Qt::LeftButton);
            EXPECT_EQ(fx.info.get(), QStringLiteral("공유할 iPad 화면을 선택하세요."));
            clock.advance(1.5);
            clock.runPending();
            QCoreApplication::processEvents();
        };
        // In turn: the tablet handed over, a cancel, the wrong display, a failure to start.
        pick();
        ASSERT_TRUE(fx.isSharing());
        EXPECT_EQ(fx.info.get(), QStringLiteral("실시간 보정 준비 중"));
        EXPECT_FALSE(block.endSharingButton()->isHidden());
        QTest::mouseClick(block.endSharingButton(), Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_FALSE(fx.isSharing());
        // The choose button lies inside the options, so they must be open for the next pick. The
        // test comes first because a click on open options would fold them.
        if (block.options()->isHidden()) QTest::mouseClick(block.optionsToggle(), Qt::LeftButton);
        QCoreApplication::processEvents();
        // The order is that of the picker's script: each pick uses up one answer, so these texts
        // cannot be rearranged.
        for (const QString& answer : {QStringLiteral("화면 선택 취소됨"),
                                      QStringLiteral("선택한 화면이 다릅니다. iPad를 선택하세요."),
                                      QStringLiteral("화면 선택 실패 (-3801)")}) {
            pick();
            EXPECT_EQ(fx.info.get(), answer);
            EXPECT_FALSE(fx.isSharing());
            EXPECT_TRUE(block.endSharingButton()->isHidden());
        }
        pick(); // and the tablet again
        EXPECT_TRUE(fx.isSharing());
        fx.stop();
    }
    // The inner scope has destroyed the block by now, so it never outlives the platform it was
    // built under, and the fixture's platform is back before `withScene` goes away.
    setPlatform(&platform);
}

TEST_F(SatViewTest, StreamedOptionsWithoutAPickerOfferOnlyTheCheck)
{
    Platform::Services bare = platform.services();
    bare.contentPicker = nullptr;
    Platform without(bare);
    setPlatform(&without);
    {
        c.select(side);
        // Built after the platform is exchanged, because the block decides by the picker it finds
        // whether to make a choose button. Without one the accessor gives null, not a hidden
        // button, which is why other tests check it before clicking.
        SideControls block(streamed(side), c);
        EXPECT_EQ(block.chooseButton(), nullptr);
        EXPECT_TRUE(block.recheckButton());
    }
    setPlatform(&platform);
}

} // namespace
