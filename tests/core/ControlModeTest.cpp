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

// The laptop (1512 × 982, main at the origin) switches to 1800 × 1169 or the wide display
// (3440 × 1440) to 1920 × 1080, with the other displays below, above, left of it or at
// negative origins: the change goes through with every display still on the edge it was
// attached by, and the revert puts the arrangement back as it was.
TEST_F(ControlModeTest, ModeChangeKeepsEveryArrangementAndRevertPutsItBack)
{
    struct Case {
        const char* name;
        Point wide, tablet;   // the laptop stays at (0, 0)
        DisplayID changed;
        Point wideAfter, tabletAfter;
    };
    const Case cases[] = {
        {"side by side, laptop", {1512, 0}, {-1366, 0}, laptop, {1800, 0}, {-1366, 0}},
        {"side by side, wide", {1512, 0}, {-1366, 0}, wide, {1512, 0}, {-1366, 0}},
        {"below, laptop", {0, 982}, {-1366, 0}, laptop, {0, 1169}, {-1366, 0}},
        {"below, wide", {0, 982}, {-1366, 0}, wide, {0, 982}, {-1366, 0}},
        {"above, laptop", {0, -1440}, {-1366, 0}, laptop, {0, -1440}, {-1366, 0}},
        {"above, wide", {0, -1440}, {-1366, 0}, wide, {0, -1080}, {-1366, 0}},
        {"left, laptop", {-3440, 0}, {1512, 0}, laptop, {-3440, 0}, {1800, 0}},
        {"left, wide", {-3440, 0}, {1512, 0}, wide, {-1920, 0}, {1512, 0}},
        {"above left, laptop", {-1000, -1440}, {1512, 0}, laptop, {-1000, -1440}, {1800, 0}},
        {"above left, wide", {-1000, -1440}, {1512, 0}, wide, {-1000, -1080}, {1512, 0}},
        {"stacked below, laptop", {0, 982}, {0, 2422}, laptop, {0, 1169}, {0, 2609}},
        {"stacked below, wide", {0, 982}, {0, 2422}, wide, {0, 982}, {0, 2062}},
    };
    const qint32 newMode[] = {0, 3, 14}; // by display ID
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        sim.find(wide)->origin = k.wide;
        sim.find(tablet)->origin = k.tablet;
        sim.postScreenChange();
        clock.runPending();
        const std::vector<SimDisplay> before = sim.displays;
        const auto control = make();
        control->select(k.changed);
        const auto& modes = sim.find(k.changed)->modes;
        const auto mode = std::find_if(modes.begin(), modes.end(),
                                       [&](const DisplayMode& m) { return m.ioModeID == newMode[k.changed]; });
        ASSERT_NE(mode, modes.end());

        control->change(*mode);
        EXPECT_EQ(*control->status, QString());
        ASSERT_TRUE(control->previous);
        EXPECT_EQ(sim.find(k.changed)->mode.ioModeID, newMode[k.changed]);
        EXPECT_EQ(sim.find(laptop)->origin, (Point{0, 0}));
        EXPECT_EQ(sim.find(wide)->origin, k.wideAfter);
        EXPECT_EQ(sim.find(tablet)->origin, k.tabletAfter);

        control->finish(false);
        clock.advance(4); // the settle passes of the revert
        for (const SimDisplay& was : before) {
            EXPECT_EQ(sim.find(was.id)->origin, was.origin) << was.id;
            EXPECT_EQ(sim.find(was.id)->mode.ioModeID, was.mode.ioModeID) << was.id;
        }
    }
}

// A display that shares no edge with the others (a gap, or only a corner) has no place the
// re-flow could keep: the change is refused whole, and nothing moves.
TEST_F(ControlModeTest, ModeChangeWithADisplayAttachedToNothingIsRefused)
{
    const Point detached[] = {{-2000, 0}, {-1366, -1024}};
    for (const Point& at : detached) {
        sim.find(tablet)->origin = at;
        sim.postScreenChange();
        clock.runPending();
        const auto control = make();
        control->select(wide);
        control->change(smaller);
        EXPECT_EQ(*control->status, QStringLiteral("배치를 유지할 수 없어 전환하지 않았습니다."));
        EXPECT_FALSE(control->previous);
        EXPECT_EQ(wideMode(), 11);
        EXPECT_EQ(sim.find(tablet)->origin, at);
        EXPECT_EQ(sim.find(wide)->origin, (Point{1512, 0}));
    }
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

// The countdown drawn as the panel's floating surfaces are: its corners clear, a light
// outline along its edge, the dark plate inside. Run at device pixel ratio 1 and, as
// CountdownLookAtRatio2, at 2.
TEST(CountdownLook, RoundedCornersAndAnOutline)
{
    ModeConfirmation prompt(nullptr, QStringLiteral("DUMMY0"), QStringLiteral("1920 × 1080  ·  60 Hz"));
    prompt.show();
    const QImage grab = prompt.grab().toImage();
    const qreal k = grab.devicePixelRatio();
    const int w = grab.width(), h = grab.height();
    const QColor inside = grab.pixelColor(w / 2, int(6 * k));
    for (const QPoint corner : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
        EXPECT_EQ(grab.pixelColor(corner).alpha(), 0) << corner.x() << "," << corner.y();
    EXPECT_EQ(inside.alpha(), 255);
    // The outline on each edge, lighter than the plate.
    for (const QPoint edge : {QPoint(w / 2, 0), QPoint(w / 2, h - 1), QPoint(0, h / 2), QPoint(w - 1, h / 2)})
        EXPECT_GT(grab.pixelColor(edge).lightness(), inside.lightness() + 8) << edge.x() << "," << edge.y();
}
