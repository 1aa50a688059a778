// The HiDPI options row: which of its forms shows for the selected display, what its
// buttons do, and the notes under it.

#include "PlacementScene.h"
#include "SimFixture.h"
#include "core/Control.h"
#include "native/QV.h"
#include "placement/ScaleOption.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

constexpr DisplayID plain = 1;   // 1920 × 1080 without HiDPI, no HiDPI twin
constexpr DisplayID twinned = 2; // 1440 × 900 without HiDPI, with a HiDPI twin
constexpr DisplayID sharp = 3;   // runs HiDPI

// Three displays stand in one row, and a real controller and options row are built over them.
// Tests change the selection or the controller, let Qt deliver events, and then read the widget's
// state, texts and visibility.
class ScaleOptionTest : public SimTest {
protected:
    ScaleOptionTest()
    {
        addDisplay(sim, plain, Rect(0, 0, 1920, 1080));
        // The link row quotes this name once mirroring is up, as in "가상 HiDPI · Studio".
        sim.displays.back().name = QStringLiteral("Studio");
        // The extra mode has the same 1440 × 900 size at scale 2, and its id 2 is what the
        // matching button must switch to.
        addDisplay(sim, twinned, Rect(1920, 0, 1440, 900), {modeOf(2, 1440, 900, 2)});
        addDisplay(sim, sharp, Rect(3360, 0, 1280, 800));
        // The current mode is already HiDPI, and the list also holds a second HiDPI mode of the
        // same size at 50 Hz. Both conditions hold at once, so this display shows which form takes
        // precedence.
        sim.displays.back().mode = modeOf(1, 1280, 800, 2);
        sim.displays.back().modes = {sim.displays.back().mode, modeOf(2, 1280, 800, 2, 50)};
        // A random suite name gives each test its own settings, so nothing stored by one run can
        // reach another.
        c = std::make_unique<Control>(Defaults::suite(QStringLiteral("Quorvel.ScaleOptionTest.")
                                                      + QUuid::createUuid().toString(QUuid::WithoutBraces)));
        c->refresh();
        option = std::make_unique<ScaleOption>(*c);
        option->show();
    }
    ~ScaleOptionTest() override
    {
        // The row was built on a reference to the controller, so it goes first. Deferred deletions
        // are flushed last, while the simulated desktop of the base class still exists.
        option.reset();
        c.reset();
        QVRelease();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void select(DisplayID id)
    {
        c->select(id);
        settle();
    }
    static void settle() { QCoreApplication::processEvents(); }
    // isVisibleTo asks whether the widget would show if the row itself were shown, so the result
    // doesn't depend on the window really being on screen.
    bool shown(const QWidget* w) const { return w->isVisibleTo(option.get()); }

    std::unique_ptr<Control> c;
    std::unique_ptr<ScaleOption> option;
};

TEST_F(ScaleOptionTest, ShowsOneFormChosenInOrder)
{
    // Display 0 means no selection. The other rows go through the forms in order of precedence:
    // already HiDPI, then a matching mode, then the offer of a virtual display.
    struct Case {
        DisplayID display;
        ScaleOption::State state;
    } cases[] = {
        {0, ScaleOption::State::Nothing},
        // A HiDPI mode wins even though a matching HiDPI mode exists.
        {sharp, ScaleOption::State::InHiDPI},
        {twinned, ScaleOption::State::Matching},
        {plain, ScaleOption::State::Offer},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.display);
        select(k.display);
        EXPECT_EQ(option->state(), k.state);
        // No virtual display is started here, so the link row has to stay hidden in all four
        // cases.
        EXPECT_FALSE(shown(option->linkText()));
        EXPECT_EQ(shown(option->inHiDPILabel()), k.state == ScaleOption::State::InHiDPI);
        EXPECT_EQ(shown(option->matchingButton()), k.state == ScaleOption::State::Matching);
        EXPECT_EQ(shown(option->disclosure()), k.state == ScaleOption::State::Offer);
    }
    select(sharp);
    EXPECT_EQ(option->inHiDPILabel()->text(), QStringLiteral("HiDPI 사용 중 · 가상 화면 불필요"));
    select(twinned);
    EXPECT_EQ(option->matchingButton()->text(), QStringLiteral("같은 해상도로 HiDPI 적용"));
}

TEST_F(ScaleOptionTest, MatchingButtonSwitchesToTheHiDPITwin)
{
    select(twinned);
    QTest::mouseClick(option->matchingButton(), Qt::LeftButton);
    EXPECT_EQ(sim.find(twinned)->mode.ioModeID, 2);
    EXPECT_FALSE(c->virtual_->has_value()) << "no virtual display for a display that has the mode itself";
}

TEST_F(ScaleOptionTest, LinkRowFollowsThePairFromPreparationToEnd)
{
    select(plain);
    // The apply button lies inside the folded section, so the section is opened before the button
    // is clicked.
    QTest::mouseClick(option->disclosure(), Qt::LeftButton);
    QTest::mouseClick(option->applyButton(), Qt::LeftButton);
    settle();
    // Must stop the test on failure, because the optional is dereferenced further down.
    ASSERT_TRUE(c->virtual_->has_value());
    EXPECT_EQ(option->state(), ScaleOption::State::Link);
    EXPECT_EQ(option->linkText()->text(), QStringLiteral("가상 화면 연결 중…"));
    EXPECT_EQ(option->linkButton()->text(), QStringLiteral("취소"));
    EXPECT_FALSE(shown(option->disclosure()));

    clock.advance(0.35 + 0.22); // the virtual display comes up and is mirrored
    settle();
    ASSERT_TRUE((*c->virtual_)->linked);
    EXPECT_EQ(option->linkText()->text(), QStringLiteral("가상 HiDPI · Studio"));
    EXPECT_EQ(option->linkButton()->text(), QStringLiteral("해제"));

    // One button serves both phases: it cancels while the link prepares and releases it once
    // linked. The text checks before this click make sure that the second role is the one tested.
    QTest::mouseClick(option->linkButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(c->virtual_->has_value());
    EXPECT_FALSE(shown(option->linkText()));
}

TEST_F(ScaleOptionTest, PreparingLinkCanBeCancelled)
{
    // The clock is never advanced in this test, so the link is still preparing when the button is
    // clicked.
    select(plain);
    c->forceScale();
    settle();
    ASSERT_EQ(option->linkButton()->text(), QStringLiteral("취소"));
    QTest::mouseClick(option->linkButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(c->virtual_->has_value());
    EXPECT_EQ(option->state(), ScaleOption::State::Offer);
}

TEST_F(ScaleOptionTest, OfferCarriesTheVirtualSizeAndUnfoldsOnRequest)
{
    select(plain);
    EXPECT_EQ(option->disclosure()->text(), QStringLiteral("HiDPI 강제 적용"));
    EXPECT_FALSE(shown(option->offerContent())) << "folded until opened";
    QTest::mouseClick(option->disclosure(), Qt::LeftButton);
    EXPECT_TRUE(shown(option->offerContent()));

    // A size that fits is offered unchanged. 5120 × 2880 is reduced by the same factor on both
    // sides: 5120 × 0.75 = 3840 and 2880 × 0.75 = 2160.
    struct Case {
        std::size_t width, height;
        const char* title;
    } cases[] = {
        {1920, 1080, "가상 HiDPI 적용 · 1920 × 1080"},
        {5120, 2880, "가상 HiDPI 적용 · 3840 × 2160"},
    };
    for (const Case& k : cases) {
        // Only the controller's value is assigned and the simulated display stays as it was, so
        // the new title shows that the row follows the controller.
        c->current = DisplayMode{9, k.width, k.height, k.width, k.height, 60};
        settle();
        EXPECT_EQ(option->applyButton()->text(), QString::fromUtf8(k.title));
    }
    EXPECT_TRUE(shown(option->offerContent())) << "the section stays open across changes";
}

TEST_F(ScaleOptionTest, PermissionNoteAndButtonOnlyWithoutTrust)
{
    select(plain);
    QTest::mouseClick(option->disclosure(), Qt::LeftButton);
    EXPECT_FALSE(shown(option->trustNote()));
    EXPECT_FALSE(shown(option->trustButton()));

    // The simulated permission and the controller's copy are lowered together, so the two agree
    // until the prompt is answered.
    sim.trusted = false;
    c->trusted = false;
    settle();
    ASSERT_TRUE(shown(option->trustNote()));
    ASSERT_TRUE(shown(option->trustButton()));
    EXPECT_EQ(option->trustNote()->text(), QStringLiteral("창 자동 복원 꺼짐 · 전환할 때 창이 이동할 수 있습니다."));
    EXPECT_EQ(option->trustButton()->text(), QStringLiteral("창 자동 복원 권한 요청"));
    // Explanation, note, apply button, permission button.
    auto* body = static_cast<QVBoxLayout*>(option->offerContent()->layout());
    // indexOf returns -1 for a widget outside the layout, so these checks prove membership as well
    // as order. Index 0 is left to the explanation.
    EXPECT_EQ(body->indexOf(option->trustNote()), 1);
    EXPECT_EQ(body->indexOf(option->applyButton()), 2);
    EXPECT_EQ(body->indexOf(option->trustButton()), 3);

    // The user grants the permission at the prompt.
    sim.trustAfterPrompt = true;
    // A single click has to show the prompt, read the permission again and hide both the note and
    // the button, with no further call from the test.
    QTest::mouseClick(option->trustButton(), Qt::LeftButton);
    EXPECT_EQ(sim.promptsShown, 1);
    settle();
    EXPECT_FALSE(shown(option->trustNote()));
    EXPECT_FALSE(shown(option->trustButton()));
}

TEST_F(ScaleOptionTest, WindowNoteShowsVerbatimWhateverTheForm)
{
    select(0);
    EXPECT_FALSE(shown(option->windowNote()));
    // The tags are deliberate: a label that detected rich text would render them as bold, while
    // plain text shows them as typed.
    const QString note = QStringLiteral("<b>창 2개</b>를 되돌리지 못했습니다.");
    c->windowNote = note;
    settle();
    EXPECT_EQ(option->state(), ScaleOption::State::Nothing);
    ASSERT_TRUE(shown(option->windowNote()));
    EXPECT_EQ(option->windowNote()->text(), note);
    EXPECT_EQ(option->windowNote()->textFormat(), Qt::PlainText);
    c->windowNote = QString();
    settle();
    EXPECT_FALSE(shown(option->windowNote()));
}

} // namespace
