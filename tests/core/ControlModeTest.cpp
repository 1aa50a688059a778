// Mode change with keep-or-revert: the countdown panel, its answers and the reverts that
// fall back when the desktop refuses.

#include "ControlFixture.h"

#include "core/ModeConfirmation.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// The countdown panels on screen.
std::vector<ModeConfirmation*> openPanels()
{
    std::vector<ModeConfirmation*> open;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* panel = qobject_cast<ModeConfirmation*>(w); panel && panel->isVisible()) open.push_back(panel);
    return open;
}

QStringList texts(const QWidget* panel)
{
    QStringList all;
    for (const QLabel* label : panel->findChildren<QLabel*>())
        if (!label->text().isEmpty()) all << label->text();
    return all;
}

QPushButton* button(const QWidget* panel, const QString& text)
{
    for (QPushButton* b : panel->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

} // namespace

class ControlModeTest : public ControlTest {
protected:
    ControlModeTest()
    {
        c = make();
        c->select(wide);
        smaller = *std::find_if(sim.find(wide)->modes.begin(), sim.find(wide)->modes.end(),
                                [](const DisplayMode& m) { return m.ioModeID == 14; });
    }
    ~ControlModeTest() override
    {
        c.reset();
        // Panels closed during the test are deleted on a later turn of the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    qint32 wideMode() const { return sim.find(wide)->mode.ioModeID; }

    std::unique_ptr<Control> c;
    DisplayMode smaller; // 1920 × 1080 at 60 Hz; the display starts at 3440 × 1440 (mode 11)
};

TEST_F(ControlModeTest, ChangeOpensTheCountdownAndKeepKeepsIt)
{
    c->change(smaller);
    clock.runPending(); // the panel is placed on the next turn
    EXPECT_EQ(wideMode(), 14);
    EXPECT_EQ(*c->seconds, 15);
    ASSERT_TRUE(c->previous);
    EXPECT_EQ(c->previous->second.ioModeID, 11);
    const std::vector<ModeConfirmation*> panels = openPanels();
    ASSERT_EQ(panels.size(), 1u);
    const QStringList shown = texts(panels.front());
    EXPECT_TRUE(shown.contains(QStringLiteral("화면 설정을 유지할까요?")));
    EXPECT_TRUE(shown.contains(QStringLiteral("LG ULTRAWIDE")));
    EXPECT_TRUE(shown.contains(QStringLiteral("1920 × 1080  ·  60 Hz")));
    EXPECT_TRUE(shown.contains(QStringLiteral("15초 후 이전 설정으로 돌아갑니다.")));
    EXPECT_EQ(panels.front()->width(), 352);
    // Only an answer ends it: closing it would leave the countdown running unseen.
    EXPECT_FALSE(panels.front()->close());
    EXPECT_TRUE(panels.front()->isVisible());

    clock.advance(1.0);
    EXPECT_TRUE(texts(panels.front()).contains(QStringLiteral("14초 후 이전 설정으로 돌아갑니다.")));

    // A second change while the first awaits its answer is ignored.
    const std::size_t transactions = sim.transactions.size();
    c->change(c->modes->front());
    EXPECT_EQ(sim.transactions.size(), transactions);

    QTest::mouseClick(button(panels.front(), QStringLiteral("유지")), Qt::LeftButton);
    EXPECT_EQ(wideMode(), 14);
    EXPECT_FALSE(c->previous);
    EXPECT_FALSE(c->modePlacement);
    EXPECT_EQ(*c->seconds, 0);
    EXPECT_TRUE(openPanels().empty());
    clock.advance(20);
    EXPECT_EQ(wideMode(), 14);
}

TEST_F(ControlModeTest, RevertedByTheAnswerByEscapeAndByTheCountdown)
{
    c->change(smaller);
    c->finish(false);
    EXPECT_EQ(wideMode(), 11);
    EXPECT_FALSE(c->previous);

    c->change(smaller);
    clock.runPending();
    ASSERT_EQ(openPanels().size(), 1u);
    QTest::keyClick(openPanels().front(), Qt::Key_Escape);
    EXPECT_EQ(wideMode(), 11);
    EXPECT_TRUE(openPanels().empty());

    c->change(smaller);
    clock.advance(14);
    EXPECT_EQ(wideMode(), 14);
    EXPECT_EQ(*c->seconds, 1);
    clock.advance(1);
    EXPECT_EQ(wideMode(), 11);
    EXPECT_EQ(*c->seconds, 0);
    EXPECT_TRUE(openPanels().empty());
}

TEST_F(ControlModeTest, QuittingRevertsAPendingChange)
{
    c->change(smaller);
    c->restoreAll();
    EXPECT_EQ(wideMode(), 11);
    EXPECT_FALSE(c->previous);
}

TEST_F(ControlModeTest, FailingTransactionChangesNothing)
{
    sim.faults.complete = true;
    c->change(smaller);
    EXPECT_EQ(wideMode(), 11);
    EXPECT_EQ(*c->status, QStringLiteral("배치를 유지할 수 없어 전환하지 않았습니다."));
    EXPECT_FALSE(c->previous);
    EXPECT_EQ(*c->seconds, 0);
    clock.runPending();
    EXPECT_TRUE(openPanels().empty());
}

TEST_F(ControlModeTest, RevertFallsBackToTheDirectModeSet)
{
    c->change(smaller);
    sim.faults.complete = true;
    c->finish(false);
    EXPECT_EQ(wideMode(), 11);
    ASSERT_EQ(sim.directModeSets.size(), 1u);
    EXPECT_EQ(sim.directModeSets.front().first, wide);
}

TEST_F(ControlModeTest, RevertThatCannotBeMadeSaysSoAndStops)
{
    c->change(smaller);
    sim.faults.complete = true;
    sim.faults.setDisplayMode = true;
    c->finish(false);
    EXPECT_EQ(wideMode(), 14);
    // No refresh followed: it would have cleared the status line.
    EXPECT_EQ(*c->status, QStringLiteral("복구 실패 · 시스템 설정을 확인하세요"));
    EXPECT_FALSE(c->previous);
    EXPECT_FALSE(c->modePlacement);
    c->finish(false);
    EXPECT_EQ(*c->status, QStringLiteral("복구 실패 · 시스템 설정을 확인하세요")) << "no second attempt";
}

TEST_F(ControlModeTest, WithoutConfirmationTheChangeIsKeptAtOnce)
{
    c->confirmChanges = false;
    c->change(smaller);
    EXPECT_EQ(wideMode(), 14);
    EXPECT_FALSE(c->previous);
    EXPECT_FALSE(c->modePlacement);
    EXPECT_EQ(*c->seconds, 0);
    clock.advance(20);
    EXPECT_TRUE(openPanels().empty());
    EXPECT_EQ(wideMode(), 14);
}

TEST_F(ControlModeTest, NewCountdownReplacesARunningOne)
{
    c->change(smaller);
    clock.advance(5);
    std::vector<bool> answers;
    c->locationDecision = [&](bool keep) { answers.push_back(keep); };
    c->confirmMode(QStringLiteral("배치"), QStringLiteral("새 위치"));
    clock.runPending();
    ASSERT_EQ(openPanels().size(), 1u);
    EXPECT_TRUE(texts(openPanels().front()).contains(QStringLiteral("변경한 위치를 유지할까요?")));

    // The first countdown would have ended here; only the new one counts.
    clock.advance(10);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(*c->seconds, 5);
    clock.advance(5);
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_TRUE(openPanels().empty());
    clock.advance(30);
    EXPECT_EQ(answers.size(), 1u);
}

TEST(ConfirmationOrigin, CentresOverTheAnchorInsideTheVisibleFrame)
{
    struct Case {
        Size size;
        std::optional<Rect> over;
        Rect visible;
        Point expected;
    };
    const Rect visible(-1680, 22, 1680, 1000);
    const std::vector<Case> cases = {
        {{352, 264}, Rect(-390, 410, 356, 610), visible, {-388, 583}},
        {{352, 264}, Rect(-1700, 885, 100, 300), visible, {-1680, 758}}, // partly outside
        {{352, 264}, std::nullopt, visible, {-1016, 390}},                // no anchor: centred
        {{352, 264}, Rect(100, 100, 50, 50), visible, {-1016, 390}},      // anchor elsewhere
        {{2000, 264}, std::nullopt, visible, {-1680, 390}},               // wider than the frame
        {{351, 263}, std::nullopt, Rect(0, 0, 1000, 800), {325, 269}},    // halves away from zero
    };
    for (const Case& k : cases) {
        const Point origin = Control::confirmationOrigin(k.size, k.over, k.visible);
        EXPECT_EQ(origin, k.expected) << origin.x << ", " << origin.y;
    }
    EXPECT_GT(Control::modeConfirmationLevel, Control::mainPanelLevel);
}
