// The panel, the countdown and the identify badges on the fixture's server as the window
// manager sees them, in root pixels, whatever device pixel ratio Qt runs at (the same
// program also runs at ratio 2 and with screens of different ratios): where they land in
// every arrangement of the displays, changed while the program runs; presses inside and
// outside the panel; and the panel staying open through the display changes it starts.

#include "X11PlatformTest.h"

#include "core/AttachedPanel.h"
#include "core/Control.h"
#include "core/Delegate.h"
#include "core/ModeConfirmation.h"
#include "panel/ChartCard.h"
#include "panel/IdentifyBadge.h"
#include "placement/ArrangeView.h"
#include "placement/Layout.h"
#include "platform/Updater.h"

#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QScreen>
#include <QTest>
#include <algorithm>

namespace {

class X11PanelTest : public X11PlatformTest {
protected:
    void SetUp() override
    {
        X11PlatformTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        delegate = std::make_unique<Delegate>(updater);
        delegate->applicationDidFinishLaunching();
        clock.runPending();
    }
    void TearDown() override
    {
        if (delegate) delegate->c.finish(true);
        delegate.reset();
        X11PlatformTest::TearDown();
    }

    template <typename T> static T* shown()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && qobject_cast<T*>(w)) return static_cast<T*>(w);
        return nullptr;
    }
    // The window's frame once the window manager manages it (unless it bypasses the window
    // manager) and it has stopped moving.
    std::optional<Rect> mappedFrame(QWidget* w, bool managed = true)
    {
        if (!w || (managed && !waitUntil([&] { return probe->managed(w->winId()); }))) return std::nullopt;
        std::optional<Rect> last;
        int still = 0;
        waitUntil([&] {
            clock.runPending();
            const std::optional<Rect> now = probe->frame(w->winId());
            still = now == last ? still + 1 : 0;
            last = now;
            return still >= 10;
        });
        return last;
    }
    // Puts the outputs at these root positions and waits until Qt and the backend both
    // see the arrangement.
    void arrange(const std::vector<std::pair<QString, QPoint>>& positions)
    {
        QStringList args;
        for (const auto& [output, at] : positions)
            args << QStringLiteral("--output") << output << QStringLiteral("--pos")
                 << QStringLiteral("%1x%2").arg(at.x()).arg(at.y());
        ASSERT_TRUE(probe->xrandr(args));
        ASSERT_TRUE(waitUntil([&] {
            clock.runPending();
            for (const auto& position : positions) {
                const QString& output = position.first;
                const auto screens = QGuiApplication::screens();
                const auto s = std::find_if(screens.begin(), screens.end(),
                                            [&](const QScreen* q) { return q->name() == output; });
                if (s == screens.end() || (*s)->geometry().topLeft() != position.second) return false;
            }
            return true;
        })) << "Qt did not follow the arrangement " << args.join(' ').toStdString();
        settle();
        clock.runPending();
    }
    static double ratioOf(const QString& output)
    {
        for (const QScreen* s : QGuiApplication::screens())
            if (s->name() == output) return s->devicePixelRatio();
        return 1;
    }
    DisplayID id(const QString& output)
    {
        for (const Monitor& m : *delegate->c.screens)
            if (m.name == output) return m.id;
        return 0;
    }
    void openPanel()
    {
        delegate->present();
        panelFrame = mappedFrame(&delegate->panel);
        ASSERT_TRUE(panelFrame) << "the panel was not mapped (Qt has it "
                                << (delegate->panel.isVisible() ? "shown" : "hidden") << ")";
    }

    // Switches the output to its first mode of that width; the countdown opens.
    void changeTo(const QString& output, int width)
    {
        Control& c = delegate->c;
        c.select(id(output));
        const auto mode = std::find_if(c.modes->begin(), c.modes->end(),
                                       [&](const DisplayMode& m) { return m.width == std::size_t(width); });
        ASSERT_NE(mode, c.modes->end());
        c.change(*mode);
        clock.runPending();
    }
    // Events of the window manager arrive for a while after a change.
    void letTheWindowManagerCatchUp()
    {
        for (int i = 0; i < 15; ++i) {
            QTest::qWait(100);
            clock.runPending();
        }
    }
    // Hands the keyboard focus to another window, as the window manager may while it
    // re-reads the outputs, and waits until Qt reports the program inactive (it first waits
    // a moment for the focus to come back) and what that starts has run.
    void focusGoesTo(unsigned long window)
    {
        probe->focus(window);
        ASSERT_TRUE(waitUntil([&] {
            clock.runPending();
            return QGuiApplication::applicationState() != Qt::ApplicationActive;
        })) << "the program kept the focus";
        letTheWindowManagerCatchUp();
    }
    static QPushButton* button(QWidget* window, const QString& text)
    {
        for (QPushButton* b : window->findChildren<QPushButton*>())
            if (b->text() == text) return b;
        return nullptr;
    }
    // Root pixels of a logical point of a mapped window.
    static QPoint rootOf(QWidget* window, const Rect& frame, QPointF logical)
    {
        const double r = frame.width() / window->width();
        return QPoint(int(frame.minX() + logical.x() * r), int(frame.minY() + logical.y() * r));
    }
    // Clicks the button of the countdown with this text where the window manager shows it.
    void answerCountdown(const QString& text)
    {
        ModeConfirmation* prompt = shown<ModeConfirmation>();
        ASSERT_TRUE(prompt);
        const std::optional<Rect> frame = mappedFrame(prompt);
        ASSERT_TRUE(frame);
        QPushButton* b = button(prompt, text);
        ASSERT_TRUE(b);
        const QPoint at = rootOf(prompt, *frame, b->mapTo(prompt, QPointF(b->rect().center())));
        probe->click(at.x(), at.y());
        settle();
        clock.advance(0.3);
        letTheWindowManagerCatchUp();
    }

    NoUpdater updater;
    std::unique_ptr<Delegate> delegate;
    std::optional<Rect> panelFrame;
};

TEST_F(X11PanelTest, PanelCountdownAndBadgesLandOnTheirDisplaysInEveryArrangement)
{
    const QString d0 = QStringLiteral("DUMMY0"), d1 = QStringLiteral("DUMMY1"), d2 = QStringLiteral("DUMMY2");
    struct Case {
        const char* what;
        std::vector<std::pair<QString, QPoint>> positions;
    };
    // DUMMY0 is the main display throughout; the tray-less panel hangs from its top right.
    const Case cases[] = {
        {"side by side", {{d0, {0, 0}}, {d1, {1920, 0}}, {d2, {3840, 0}}}},
        {"a display below the main one", {{d0, {0, 0}}, {d1, {234, 1080}}, {d2, {3840, 0}}}},
        {"a display above (the main one off the root origin)", {{d1, {0, 0}}, {d0, {234, 1080}}, {d2, {3840, 0}}}},
        {"a display to the left", {{d1, {0, 0}}, {d0, {1920, 0}}, {d2, {3840, 0}}}},
        {"the main display right of both", {{d1, {0, 0}}, {d2, {1920, 0}}, {d0, {3840, 0}}}},
        {"back side by side", {{d0, {0, 0}}, {d1, {1920, 0}}, {d2, {3840, 0}}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        arrange(k.positions);
        if (HasFatalFailure()) return;
        const Rect main = probe->output(d0).rect;
        const double r = ratioOf(d0);

        openPanel();
        if (HasFatalFailure()) return;
        EXPECT_TRUE(main.contains(*panelFrame)) << panelFrame->minX() << "," << panelFrame->minY();
        EXPECT_NEAR(panelFrame->width(), 356 * r, 1);
        EXPECT_NEAR(panelFrame->maxX(), main.maxX() - 5 * r, 2);
        EXPECT_NEAR(panelFrame->minY(), main.minY() + 5 * r, 2);

        // The countdown centred over the panel, pushed inside the main display.
        delegate->c.confirmMode(QStringLiteral("Test"), QStringLiteral("Test"));
        clock.runPending();
        const std::optional<Rect> countdown = mappedFrame(shown<ModeConfirmation>());
        ASSERT_TRUE(countdown);
        EXPECT_TRUE(main.contains(*countdown)) << countdown->minX() << "," << countdown->minY();
        EXPECT_NEAR(countdown->width(), ModeConfirmation::panelWidth * r, 1);
        EXPECT_NEAR(countdown->midY(), panelFrame->midY(), 2);
        delegate->c.finish(true);

        // Each badge centred on its display.
        delegate->c.identify(*delegate->c.screens);
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* badge = qobject_cast<IdentifyBadge*>(w);
            if (!badge || !badge->isVisible()) continue;
            const std::optional<Rect> frame = mappedFrame(badge, false);
            ASSERT_TRUE(frame);
            const Rect display = probe->output(badge->name()).rect;
            EXPECT_NEAR(frame->midX(), display.midX(), 2) << badge->name().toStdString();
            EXPECT_NEAR(frame->midY(), display.midY(), 2) << badge->name().toStdString();
            EXPECT_NEAR(frame->width(), IdentifyBadge::badgeWidth * ratioOf(badge->name()), 1);
        }
        delegate->toggle();
    }
}

// A press in the panel keeps it open, one outside closes it: pressed after a motion, tapped
// with the pointer moving on at once (the press's own place counts, not where the pointer
// is when the program hears of it), and outside; also while a popover is open, which takes
// every press of the pointer while it shows.
TEST_F(X11PanelTest, PressesInsideKeepThePanelAndPressesOutsideCloseIt)
{
    struct Case {
        const char* what;
        bool inside;
        bool movesOn; // the pointer leaves the press's place before the program looks
        bool staysOpen;
        bool popover = false; // the chart card's list is open at the press
    };
    const Case cases[] = {
        {"a click in the panel", true, false, true},
        {"a tap in the panel, the pointer moving on", true, true, true},
        {"a click outside", false, false, false},
        {"a tap outside, the pointer moving into the panel", false, true, false},
        {"a click in the panel, a popover open", true, false, true, true},
        {"a click outside, a popover open", false, false, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        openPanel();
        if (HasFatalFailure()) return;
        if (k.popover) {
            auto* card = delegate->panel.findChild<ChartCard*>();
            ASSERT_TRUE(card);
            card->setOpen(true);
            ASSERT_TRUE(waitUntil([&] { return card->list() && card->list()->isVisible(); }));
            settle();
        }
        // Near the panel's top edge, where no control sits; outside: well left of it.
        const QPoint in(int(panelFrame->midX()), int(panelFrame->minY() + 8 * ratioOf(QStringLiteral("DUMMY0"))));
        const QPoint out(int(panelFrame->minX()) - 300, in.y() + 200);
        const QPoint at = k.inside ? in : out;
        probe->move(at.x(), at.y());
        settle();
        probe->button(1, true);
        probe->button(1, false);
        if (k.movesOn) probe->move(k.inside ? out.x() : in.x(), k.inside ? out.y() : in.y());
        settle();
        settle(); // the backend's own connection hears of the press too
        clock.advance(0.3); // the moment the answer to a press waits
        settle();
        EXPECT_EQ(delegate->panel.isVisible(), k.staysOpen);
        if (delegate->panel.isVisible()) delegate->toggle();
    }
}

// The panel hidden and shown again at once, also while the window manager lags behind (held
// still here, as a loaded machine holds it up): the loss of the focus that the hiding caused
// is reported only after a moment in which the focus might come back, so it can arrive after
// the panel shows again and before the window manager has mapped it and handed it the
// focus. That report is no sign of the user leaving: the panel stays open. Going to another
// program's window afterwards still closes it, by the loss of the focus alone (the press's
// own answer waits for a clock that does not move here).
TEST_F(X11PanelTest, PanelShownAgainAtOnceStaysOpenUntilTheUserLeavesIt)
{
    const unsigned long other = probe->createClient(Rect(100, 100, 400, 300));
    ASSERT_NE(other, 0u) << "jwm did not manage the test window";
    for (const bool managerLags : {true, false}) {
        SCOPED_TRACE(managerLags ? "the window manager lagging behind" : "the window manager keeping pace");
        openPanel();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(waitUntil([&] { return delegate->panel.isActiveWindow(); })) << "the panel never got the focus";

        if (managerLags) {
            ASSERT_TRUE(probe->holdWindowManager(true)) << "no jwm to hold";
        }
        delegate->toggle();
        delegate->present();
        for (int i = 0; i < 10; ++i) { // well beyond the moment the focus is waited for
            QTest::qWait(50);
            clock.runPending();
        }
        const bool shownMeanwhile = delegate->panel.isVisible();
        if (managerLags) {
            ASSERT_TRUE(probe->holdWindowManager(false));
        }
        EXPECT_TRUE(shownMeanwhile) << "the late report of the focus the hiding took closed the panel";
        ASSERT_TRUE(mappedFrame(&delegate->panel)) << "the panel shown again was not mapped";
        settle();
        clock.runPending();
        EXPECT_TRUE(delegate->panel.isVisible());

        const std::optional<Rect> target = probe->frame(other);
        ASSERT_TRUE(target);
        probe->click(int(target->midX()), int(target->midY()));
        EXPECT_TRUE(waitUntil([&] {
            clock.runPending();
            return !delegate->panel.isVisible();
        })) << "going to another window left the panel open";
    }
}

// A mode change of the main display, its countdown and its answer leave the panel open where
// it was, also when the window manager hands the focus to another window meanwhile (as it may
// while it re-reads the outputs): long after the change while the countdown still waits;
// when the countdown closes on a keep, which changes no display, before a window manager
// that lags behind (held still here) can give the panel the focus back; and right after a
// change made without a countdown. The countdown of a mode change elsewhere sits on that
// display.
TEST_F(X11PanelTest, PanelStaysOpenThroughTheModeChangesItStarts)
{
    Control& c = delegate->c;
    const unsigned long other = probe->createClient(Rect(100, 100, 400, 300));
    ASSERT_NE(other, 0u) << "jwm did not manage the test window";
    openPanel();
    if (HasFatalFailure()) return;
    const Rect before = *panelFrame;


    changeTo(QStringLiteral("DUMMY0"), 1600);
    if (HasFatalFailure()) return;
    letTheWindowManagerCatchUp();
    EXPECT_TRUE(delegate->panel.isVisible()) << "the mode change closed the panel";
    // Long after the change, while the countdown waits, the focus goes to another window.
    ASSERT_TRUE(mappedFrame(shown<ModeConfirmation>()));
    clock.advance(10);
    focusGoesTo(other);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(delegate->panel.isVisible()) << "losing the focus while the countdown waits closed the panel";
    // The user answers with the countdown's "되돌리기" button.
    answerCountdown(QStringLiteral("되돌리기"));
    if (HasFatalFailure()) return;
    EXPECT_TRUE(delegate->panel.isVisible()) << "the revert closed the panel";
    ASSERT_EQ(probe->output(QStringLiteral("DUMMY0")).rect.width(), 1920);
    std::optional<Rect> after = mappedFrame(&delegate->panel);
    ASSERT_TRUE(after);
    EXPECT_EQ(*after, before) << "the panel moved";

    // The same change kept from the focused countdown long after the change, which changes
    // no display: the panel takes the focus back, and losing it right after is no leaving.
    clock.advance(4);
    changeTo(QStringLiteral("DUMMY0"), 1600);
    if (HasFatalFailure()) return;
    ModeConfirmation* prompt = shown<ModeConfirmation>();
    ASSERT_TRUE(mappedFrame(prompt));
    QPushButton* keep = button(prompt, QStringLiteral("유지"));
    ASSERT_TRUE(keep);
    prompt->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return prompt->isActiveWindow(); })) << "the countdown did not get the focus";
    clock.advance(10);
    keep->click();
    EXPECT_TRUE(waitUntil([&] { return delegate->panel.isActiveWindow(); })) << "the panel did not take the focus back";
    focusGoesTo(other);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(delegate->panel.isVisible()) << "losing the focus right after the countdown closed closed the panel";
    ASSERT_EQ(probe->output(QStringLiteral("DUMMY0")).rect.width(), 1600);

    // Back without a countdown; the focus goes elsewhere right after.
    clock.advance(4);
    c.confirmChanges = false;
    changeTo(QStringLiteral("DUMMY0"), 1920);
    c.confirmChanges = true;
    if (HasFatalFailure()) return;
    letTheWindowManagerCatchUp();
    ASSERT_EQ(probe->output(QStringLiteral("DUMMY0")).rect.width(), 1920);
    focusGoesTo(other);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(delegate->panel.isVisible()) << "losing the focus right after a display change closed the panel";
    after = mappedFrame(&delegate->panel);
    ASSERT_TRUE(after);
    EXPECT_EQ(*after, before) << "the panel is not back where it was";

    // A mode change of the middle display: its countdown is there, not over the panel.
    changeTo(QStringLiteral("DUMMY1"), 1600);
    if (HasFatalFailure()) return;
    const std::optional<Rect> countdown = mappedFrame(shown<ModeConfirmation>());
    ASSERT_TRUE(countdown);
    const Rect middle = probe->output(QStringLiteral("DUMMY1")).rect;
    EXPECT_TRUE(middle.contains(*countdown)) << countdown->minX() << "," << countdown->minY();
    EXPECT_NEAR(countdown->midX(), middle.midX(), 2);
    c.finish(false);
    letTheWindowManagerCatchUp();
    EXPECT_TRUE(delegate->panel.isVisible());
}

// The panel's top edge, to the pixel, through display changes it does not start and ones it
// does (a mode of the main display kept, then changed back), with a display below, above
// and left of the main one.
TEST_F(X11PanelTest, PanelTopEdgeStaysToThePixelThroughDisplayChanges)
{
    const QString d0 = QStringLiteral("DUMMY0"), d1 = QStringLiteral("DUMMY1"), d2 = QStringLiteral("DUMMY2");
    struct Case {
        const char* what;
        std::vector<std::pair<QString, QPoint>> positions;
        std::vector<std::pair<QString, QPoint>> moved; // the same with another display moved
    };
    const Case cases[] = {
        {"a display below", {{d0, {0, 0}}, {d1, {234, 1080}}, {d2, {3840, 0}}},
         {{d0, {0, 0}}, {d1, {600, 1080}}, {d2, {3840, 0}}}},
        {"a display above", {{d1, {0, 0}}, {d0, {234, 1080}}, {d2, {3840, 0}}},
         {{d1, {0, 0}}, {d0, {234, 1080}}, {d2, {3840, 200}}}},
        {"a display to the left", {{d1, {0, 0}}, {d0, {1920, 0}}, {d2, {3840, 0}}},
         {{d1, {0, 0}}, {d0, {1920, 0}}, {d2, {3840, 300}}}},
    };
    Control& c = delegate->c;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        arrange(k.positions);
        if (HasFatalFailure()) return;
        const double r = ratioOf(d0);
        openPanel();
        if (HasFatalFailure()) return;
        const double top = probe->output(d0).rect.minY() + 5 * r;
        EXPECT_EQ(panelFrame->minY(), top);

        arrange(k.moved);
        if (HasFatalFailure()) return;
        letTheWindowManagerCatchUp();
        std::optional<Rect> now = mappedFrame(&delegate->panel);
        ASSERT_TRUE(now);
        EXPECT_EQ(now->minY(), top) << "after another display moved";

        for (const int width : {1280, 1920}) {
            changeTo(d0, width);
            if (HasFatalFailure()) return;
            c.finish(true);
            letTheWindowManagerCatchUp();
            now = mappedFrame(&delegate->panel);
            ASSERT_TRUE(now);
            EXPECT_EQ(now->minY(), probe->output(d0).rect.minY() + 5 * r) << "after the mode " << width << " was kept";
        }
        EXPECT_EQ(now->minY(), top);
        delegate->toggle();
    }
}

// Dragging a display in the panel's arrangement view writes the new arrangement and starts
// the countdown; the panel stays open through it, also when the focus goes to another window
// long after the drag while the countdown waits, and right after the answer, whether it keeps
// the dragged arrangement or puts the earlier one back.
TEST_F(X11PanelTest, PanelStaysOpenThroughTheArrangementDragsItStarts)
{
    Control& c = delegate->c;
    const unsigned long other = probe->createClient(Rect(100, 100, 400, 300));
    ASSERT_NE(other, 0u) << "jwm did not manage the test window";
    openPanel();
    if (HasFatalFailure()) return;
    c.arranging = true;
    ArrangeView* view = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        clock.runPending();
        view = delegate->panel.findChild<ArrangeView*>();
        return view && view->isVisible();
    })) << "no arrangement view";
    QWidget* canvas = view->findChild<QWidget*>(QStringLiteral("ArrangeCanvas"));
    ASSERT_TRUE(canvas);
    settle();

    // Drags the display's tile with the pointer by a translation in display points.
    const auto drag = [&](const QString& output, Size by) {
        const ArrangeView::CanvasGeometry g = ArrangeView::canvasGeometry(
            view->model().frames, Size{double(canvas->width()), double(canvas->height())});
        const auto tile = g.tiles.find(id(output));
        ASSERT_NE(tile, g.tiles.end());
        const QPoint from = rootOf(&delegate->panel, *panelFrame, canvas->mapTo(&delegate->panel, tile->second.center()));
        const double r = panelFrame->width() / delegate->panel.width();
        probe->move(from.x(), from.y());
        settle();
        probe->button(1, true);
        settle();
        for (int step = 1; step <= 5; ++step) {
            probe->move(int(from.x() + by.width * g.scale * r * step / 5), int(from.y() + by.height * g.scale * r * step / 5));
            settle();
        }
        probe->button(1, false);
        settle();
        letTheWindowManagerCatchUp();
        ASSERT_TRUE(shown<ModeConfirmation>()) << "the drag started no countdown";
        EXPECT_TRUE(delegate->panel.isVisible()) << "the drag's arrangement change closed the panel";
    };
    const QString moved = QStringLiteral("DUMMY2");
    const Rect start = probe->output(moved).rect;

    // Below the middle display; long after the drag the focus goes elsewhere; kept.
    drag(moved, Size{-1920, 1080});
    if (HasFatalFailure()) return;
    const Rect dragged = probe->output(moved).rect;
    ASSERT_NE(dragged, start) << "the drag changed nothing";
    clock.advance(10);
    focusGoesTo(other);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(delegate->panel.isVisible()) << "losing the focus while the countdown waits closed the panel";
    answerCountdown(QStringLiteral("유지"));
    if (HasFatalFailure()) return;
    EXPECT_TRUE(delegate->panel.isVisible()) << "keeping the arrangement closed the panel";
    focusGoesTo(other);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(delegate->panel.isVisible()) << "losing the focus right after the keep closed the panel";
    EXPECT_EQ(probe->output(moved).rect, dragged);

    // Back up beside it, then reverted: the kept arrangement returns.
    clock.advance(4);
    drag(moved, Size{1920, -1080});
    if (HasFatalFailure()) return;
    EXPECT_NE(probe->output(moved).rect, dragged) << "the second drag changed nothing";
    answerCountdown(QStringLiteral("되돌리기"));
    if (HasFatalFailure()) return;
    EXPECT_TRUE(delegate->panel.isVisible()) << "the revert closed the panel";
    EXPECT_EQ(probe->output(moved).rect, dragged) << "the revert did not put the arrangement back";
    focusGoesTo(other);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(delegate->panel.isVisible()) << "losing the focus right after the revert closed the panel";
    const std::optional<Rect> after = mappedFrame(&delegate->panel);
    ASSERT_TRUE(after);
    EXPECT_EQ(*after, *panelFrame) << "the panel moved";
}

} // namespace

namespace {

// The countdown of a workspace look opens while the panel keeps the focus; jwm dims the
// windows it does not count as active, and under a compositor a dimmed countdown looks
// disabled. Both windows stay fully opaque.
TEST_F(X11PanelTest, CountdownIsFullyOpaqueWithoutTheFocus)
{
    QProcess manager;
    ASSERT_TRUE(startCompositor(manager)) << "xcompmgr is missing or did not start (scripts/install-deps.sh installs it)";
    settle();

    openPanel();
    if (HasFatalFailure()) return;
    delegate->c.workspaceDecision = [](bool) {};
    delegate->c.confirmMode(QStringLiteral("Test"), QStringLiteral("Test"));
    clock.runPending();
    ModeConfirmation* prompt = shown<ModeConfirmation>();
    ASSERT_TRUE(mappedFrame(prompt));
    delegate->panel.activateWindow(); // the focus goes back to the panel
    settle();
    for (QWidget* w : {static_cast<QWidget*>(prompt), static_cast<QWidget*>(&delegate->panel)}) {
        // On the client and on the frame, where a window manager that reparents puts it.
        for (unsigned long window : {static_cast<unsigned long>(w->winId()), probe->topLevel(w->winId())}) {
            const std::vector<unsigned long> opacity = probe->property(window, "_NET_WM_WINDOW_OPACITY");
            EXPECT_TRUE(opacity.empty() || opacity.front() == 0xFFFFFFFFUL)
                << w->metaObject()->className() << " at " << std::hex << opacity.front();
        }
    }
    manager.terminate();
    manager.waitForFinished();
}

} // namespace
