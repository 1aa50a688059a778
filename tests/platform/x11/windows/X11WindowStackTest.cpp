// The countdown and the panel as the window manager sees them: where the countdown lands
// when the main display is not at the root origin, and that it stays above the panel, on
// every virtual desktop, even after a click on the panel.

#include "X11PlatformTest.h"

#include "core/AttachedPanel.h"
#include "core/Control.h"
#include "core/Delegate.h"
#include "core/ModeConfirmation.h"
#include "platform/Updater.h"

#include <QApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace {

class X11WindowTest : public X11PlatformTest {
protected:
    static QWidget* countdown()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && qobject_cast<ModeConfirmation*>(w)) return w;
        return nullptr;
    }
    bool managed(QWidget* w)
    {
        return waitUntil([&] { return probe->managed(w->winId()); });
    }
    // The open countdown's frame once the window manager has taken it; none without one.
    std::optional<Rect> countdownFrame()
    {
        QWidget* prompt = countdown();
        if (!prompt || !managed(prompt)) return std::nullopt;
        return probe->frame(prompt->winId());
    }
    // The window's place from the bottom of the server's stack.
    int stackIndex(QWidget* w) { return probe->stackPosition(w->winId()); }
    // Makes DUMMY1, the middle output at root x 1920, the primary one, and waits until Qt
    // and a fresh backend connection both see it.
    void middlePrimary()
    {
        ASSERT_TRUE(probe->xrandr({QStringLiteral("--output"), QStringLiteral("DUMMY1"), QStringLiteral("--primary")}));
        ASSERT_TRUE(waitUntil([] {
            const QScreen* s = QGuiApplication::primaryScreen();
            return s && s->geometry().x() == 1920;
        })) << "Qt did not follow the primary output";
        reopen();
    }
};

TEST_F(X11WindowTest, CountdownLandsOnTheMainDisplayAwayFromTheRootOrigin)
{
    middlePrimary();
    if (HasFatalFailure()) return;
    const std::unique_ptr<Control> c = makeControl();
    const Rect middle = probe->output(QStringLiteral("DUMMY1")).rect;
    const Rect right = probe->output(QStringLiteral("DUMMY2")).rect;

    // No panel: centred on the main display.
    c->confirmMode(QStringLiteral("Test"), QStringLiteral("Test"));
    clock.runPending();
    std::optional<Rect> frame = countdownFrame();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(middle.contains(*frame)) << frame->minX() << "," << frame->minY();
    EXPECT_NEAR(frame->midX(), middle.midX(), 1);
    c->finish(true);

    // Over a panel on the right-hand output: centred over the panel, on that output.
    AttachedPanel panel;
    panel.resize(356, 400); // fits the display's height at ratio 2 too
    panel.move(int(right.minX()) + 400, 100);
    panel.show();
    ASSERT_TRUE(managed(&panel));
    const std::optional<Rect> panelFrame = probe->frame(panel.winId());
    ASSERT_TRUE(panelFrame && right.contains(*panelFrame));
    c->confirmMode(QStringLiteral("Test"), QStringLiteral("Test"));
    clock.runPending();
    frame = countdownFrame();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(right.contains(*frame)) << frame->minX() << "," << frame->minY();
    EXPECT_NEAR(frame->midX(), panelFrame->midX(), 1);
    EXPECT_NEAR(frame->midY(), panelFrame->midY(), 1);
    c->finish(true);
    panel.hide();

    // A narrower left-hand display moves the main one left; the countdown that asks about
    // the left-hand display's mode lands on that display as it is now, whatever Qt has
    // heard so far.
    c->select(id(QStringLiteral("DUMMY0")));
    const auto smaller = std::find_if(c->modes->begin(), c->modes->end(),
                                      [](const DisplayMode& m) { return m.width == 1280 && m.height == 720; });
    ASSERT_NE(smaller, c->modes->end());
    c->change(*smaller);
    clock.runPending();
    ASSERT_EQ(probe->output(QStringLiteral("DUMMY1")).rect.minX(), 1280) << "the re-flow did not move the main display";
    const Rect changed = probe->output(QStringLiteral("DUMMY0")).rect;
    frame = countdownFrame();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(changed.contains(*frame)) << frame->minX() << "," << frame->minY();
    EXPECT_NEAR(frame->midX(), changed.midX(), 1);
    c->finish(false);
}

TEST_F(X11WindowTest, CountdownStaysAboveThePanelOnEveryDesktop)
{
    NoUpdater updater;
    Delegate delegate(updater);
    delegate.applicationDidFinishLaunching();
    clock.runPending();
    AttachedPanel& panel = delegate.panel;
    delegate.present();
    ASSERT_TRUE(managed(&panel));

    delegate.c.confirmMode(QStringLiteral("Test"), QStringLiteral("Test"));
    clock.runPending();
    QWidget* prompt = countdown();
    ASSERT_TRUE(prompt);
    ASSERT_TRUE(managed(prompt));
    ASSERT_GE(stackIndex(&panel), 0);
    EXPECT_GT(stackIndex(prompt), stackIndex(&panel));
    EXPECT_EQ(probe->property(prompt->winId(), "WM_TRANSIENT_FOR"),
              std::vector<unsigned long>{static_cast<unsigned long>(panel.winId())});

    // Both on every virtual desktop.
    for (QWidget* w : {static_cast<QWidget*>(&panel), prompt}) {
        EXPECT_EQ(probe->property(w->winId(), "_NET_WM_DESKTOP"), std::vector<unsigned long>{0xFFFFFFFFUL})
            << w->metaObject()->className();
        const std::vector<unsigned long> states = probe->property(w->winId(), "_NET_WM_STATE");
        EXPECT_NE(std::find(states.begin(), states.end(), probe->internAtom("_NET_WM_STATE_STICKY")), states.end())
            << w->metaObject()->className();
    }

    // A click on the panel, where the countdown does not cover it, raises the panel; the
    // countdown comes back above it.
    const std::optional<Rect> panelFrame = probe->frame(panel.winId());
    ASSERT_TRUE(panelFrame);
    probe->click(int(panelFrame->midX()), int(panelFrame->minY()) + 20);
    settle();
    EXPECT_TRUE(waitUntil([&] { return stackIndex(prompt) > stackIndex(&panel); }))
        << "the countdown stays below the panel after a click on the panel";
    EXPECT_TRUE(panel.isVisible());

    // The panel moves to another screen while the countdown runs: the countdown follows.
    const std::optional<Rect> before = probe->frame(panel.winId());
    middlePrimary();
    if (HasFatalFailure()) return;
    clock.advance(0.5); // the tracking tick re-anchors the panel
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<Rect> now = probe->frame(panel.winId());
        return now && before && now->minX() != before->minX();
    })) << "the panel did not move to the new primary screen";
    EXPECT_TRUE(waitUntil([&] {
        const std::optional<Rect> p = probe->frame(panel.winId());
        const std::optional<Rect> f = probe->frame(prompt->winId());
        return p && f && std::abs(f->midX() - p->midX()) <= 1 && std::abs(f->midY() - p->midY()) <= 1;
    })) << "the countdown stayed where the panel was";

    delegate.c.finish(true);
}

} // namespace
