// The shell on the offscreen platform: showing and hiding the panel, the tray click, clicks
// outside, its keys, idle wakeups, and the start and quit paths of a real process.

#include "SimFixture.h"
#include "core/AttachedPanel.h"
#include "core/Control.h"
#include "core/Delegate.h"
#include "platform/MouseMonitor.h"
#include "platform/Updater.h"

#include "ProgramEnvironment.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <csignal>

namespace {

// The desktop-wide mouse monitor: the test presses a button at the simulated cursor.
class PressMonitor : public MouseMonitor {
public:
    MouseMonitorID addMouseDownMonitor(std::function<void(int)> pressed) override
    {
        monitors[++last] = std::move(pressed);
        return last;
    }
    void removeMouseDownMonitor(MouseMonitorID id) override { monitors.erase(id); }
    void press(int button = 0)
    {
        const auto copy = monitors;
        for (const auto& [id, fn] : copy) fn(button);
    }

private:
    std::map<MouseMonitorID, std::function<void(int)>> monitors;
    MouseMonitorID last = 0;
};

class DelegateTest : public SimTest {
protected:
    DelegateTest()
    {
        setPlatform(&withMice);
        sim.loadDefaultScene();
        delegate = std::make_unique<Delegate>(updater);
        delegate->applicationDidFinishLaunching();
    }
    ~DelegateTest() override { delegate.reset(); }

    // The simulated cursor is in global display points; the offscreen screen's origin is
    // the root origin, so Qt positions are the same numbers.
    // A press the desktop-wide monitor hears of; `window` is the window of ours that Qt
    // delivers it to as well, none for a press elsewhere. The pointer is left where it
    // was: a press need not come with any motion. Then the moment an answer takes passes.
    void pressOn(QWidget* window, int button = 0)
    {
        if (window) QTest::mousePress(window, Qt::LeftButton, {}, QPoint(5, 5));
        mice.press(button);
        if (window) QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(5, 5));
        clock.advance(0.3);
    }
    void pressAt(QPoint at)
    {
        sim.cursor = Point{double(at.x()), double(at.y())};
        pressOn(nullptr);
    }
    void clickIconAt(QPoint at)
    {
        sim.cursor = Point{double(at.x()), double(at.y())};
        delegate->statusItemActivated();
    }

    PressMonitor mice;
    Platform withMice{[this] {
        Platform::Services s = platform.services();
        s.mouseMonitor = &mice;
        return s;
    }()};
    NoUpdater updater;
    std::unique_ptr<Delegate> delegate;
};

TEST_F(DelegateTest, ToggleShowsHidesAndFirstLeavesThePreferences)
{
    Control& c = delegate->c;
    AttachedPanel& panel = delegate->panel;
    EXPECT_FALSE(panel.isVisible());
    delegate->toggle();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.width(), 356);

    c.showPreferences();
    delegate->toggle(); // back to the main page, panel stays
    EXPECT_FALSE(c.showingPreferences);
    EXPECT_TRUE(panel.isVisible());

    c.chart = 0;
    c.resetTarget = c.screens->front();
    delegate->toggle();
    EXPECT_FALSE(panel.isVisible());
    EXPECT_FALSE(c.resetTarget->has_value()); // dismissal drops the reset prompt
}

TEST_F(DelegateTest, DismissalWaitsWhileAFileDialogIsOpen)
{
    Control& c = delegate->c;
    delegate->present();
    c.fileDialog = true;
    c.resetTarget = c.screens->front();
    delegate->toggle();
    EXPECT_TRUE(delegate->panel.isVisible());
    EXPECT_TRUE(c.resetTarget->has_value());
    c.fileDialog = false;
}

// The window system may report the loss of the activation and, right behind it, its return
// (the focus coming back to a panel hidden and shown again at once): by the time the loss is
// looked at the program is active again, and the panel stays open.
TEST_F(DelegateTest, ActivationTakenBackAtOnceKeepsThePanel)
{
    delegate->present();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&delegate->panel));
    ASSERT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);
    emit qApp->applicationStateChanged(Qt::ApplicationInactive); // and already active again
    clock.runPending();
    EXPECT_TRUE(delegate->panel.isVisible());
}

TEST_F(DelegateTest, PanelKeys)
{
    Control& c = delegate->c;
    AttachedPanel& panel = delegate->panel;
    delegate->present();

    c.showPreferences();
    QTest::keyClick(&panel, Qt::Key_Escape, Qt::ShiftModifier); // passed on
    EXPECT_TRUE(c.showingPreferences);
    QTest::keyClick(&panel, Qt::Key_Escape);
    EXPECT_FALSE(c.showingPreferences);
    c.showPreferences();
    QTest::keyClick(&panel, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(c.showingPreferences);

    // Undo: one entry that reports success.
    int undone = 0;
    c.remember([&undone](Control&) {
        ++undone;
        return true;
    });
    QTest::keyClick(&panel, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undone, 1);
    EXPECT_TRUE(c.history->empty());
    QTest::keyClick(&panel, Qt::Key_Z, Qt::ControlModifier); // empty history: nothing
    EXPECT_EQ(undone, 1);
}

TEST_F(DelegateTest, TrackingEndsTheSliderDragOnceNoButtonIsDown)
{
    Control& c = delegate->c;
    delegate->present();
    c.dragKey = QStringLiteral("x0");
    sim.mouseButtons = 1;
    clock.advance(0.45);
    EXPECT_TRUE(c.dragKey.has_value());
    sim.mouseButtons = 0;
    clock.advance(0.45);
    EXPECT_FALSE(c.dragKey.has_value());

    // Hiding the panel ends a drag at once: no tick runs while it is hidden.
    c.dragKey = QStringLiteral("x0");
    sim.mouseButtons = 1;
    delegate->toggle();
    EXPECT_FALSE(delegate->panel.isVisible());
    EXPECT_FALSE(c.dragKey.has_value());
}

// The tracking timer polls the pointer; a hidden panel must cost nothing at all.
TEST_F(DelegateTest, HiddenPanelMakesNoWakeups)
{
    // The start-up's own one-off work (recovery passes, the status line's expiry) ends
    // within a few seconds; what follows is idle.
    clock.advance(10);
    EXPECT_EQ(clock.advance(30), 0) << "work ran while the program sat idle with the panel hidden";
    EXPECT_EQ(clock.pending(), 0);

    delegate->present();
    EXPECT_GE(clock.advance(30), int(30 / 0.45)) << "the panel is tracked while it is shown";

    delegate->toggle();
    clock.advance(10);
    EXPECT_EQ(clock.advance(30), 0) << "the tracking timer outlived the panel";
    EXPECT_EQ(clock.pending(), 0);
}

// A tray that reports no icon geometry: the panel hangs below the click, and a click on the
// icon that first reached the outside-click monitor still closes the panel.
TEST_F(DelegateTest, TrayClickTogglesWithoutIconGeometry)
{
    AttachedPanel& panel = delegate->panel;
    const QPoint icon(500, 60); // below the top of the visible frame
    clickIconAt(icon);
    ASSERT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.geometry().top(), icon.y() + 12 + 5); // 5 below an icon-sized square
    EXPECT_EQ(panel.geometry().left(), icon.x() - 178);   // centred under the click

    pressAt(icon); // the press reaches the monitor first and dismisses ...
    EXPECT_FALSE(panel.isVisible());
    clock.advance(0.2);
    clickIconAt(icon); // ... and the click it belongs to does not reopen
    EXPECT_FALSE(panel.isVisible());

    clock.advance(0.2);
    clickIconAt(icon); // the next click opens again
    EXPECT_TRUE(panel.isVisible());

    pressAt(QPoint(100, 500)); // a click elsewhere ...
    EXPECT_FALSE(panel.isVisible());
    clock.advance(0.2);
    clickIconAt(icon); // ... then one on the icon: a new click that opens
    EXPECT_TRUE(panel.isVisible());

    pressAt(icon);
    clock.advance(2);
    clickIconAt(icon); // too late to belong to the dismissing press
    EXPECT_TRUE(panel.isVisible());
}

// Presses in this program's own windows are not outside the panel; a window that lets
// clicks through (an identify badge) does not count.
TEST_F(DelegateTest, PressesInOwnWindowsKeepThePanel)
{
    AttachedPanel& panel = delegate->panel;
    QWidget own(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    own.setGeometry(10, 10, 100, 100);
    own.show();
    QWidget clickThrough(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
    clickThrough.setGeometry(10, 200, 100, 100);
    clickThrough.show();

    struct Case {
        const char* what;
        QWidget* qtTarget; // the window Qt delivers the press to; none: it went elsewhere
        bool staysOpen;
    };
    const Case cases[] = {
        {"in the panel", &panel, true},
        {"in another window of ours", &own, true},
        {"in a window that lets clicks through (Qt gets none)", nullptr, false},
        {"on nothing of ours", nullptr, false},
    };
    for (const Case& k : cases) {
        delegate->present();
        ASSERT_TRUE(panel.isVisible());
        // The desktop says the pointer is far from the panel, as after a tap with no
        // motion before it, or a pointer that moved on: the press's own window counts.
        sim.cursor = Point{-500, -500};
        pressOn(k.qtTarget);
        EXPECT_EQ(panel.isVisible(), k.staysOpen) << k.what;
    }

    // Qt may hear of the press after the desktop-wide monitor does.
    delegate->present();
    mice.press();
    clock.advance(0.1);
    QTest::mousePress(&panel, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&panel, Qt::LeftButton, {}, QPoint(5, 5));
    clock.advance(0.3);
    EXPECT_TRUE(panel.isVisible()) << "a press in the panel that Qt delivered late";

    // One press in the panel answers for itself only: a press elsewhere right after closes.
    pressOn(&panel);
    ASSERT_TRUE(panel.isVisible());
    QTest::mousePress(&panel, Qt::LeftButton, {}, QPoint(5, 5));
    mice.press();
    mice.press();
    clock.advance(0.3);
    EXPECT_FALSE(panel.isVisible()) << "a second press outside, right after one in the panel";
}

// The tray menu's undo. On a tray without icon geometry the right-click that opens the
// menu reaches the outside-click monitor first and closes the panel; the menu still
// answers for the panel as it was, with the Edit menu's rules.
TEST_F(DelegateTest, TrayMenuUndoWorksAfterItsOwnRightClickClosedThePanel)
{
    Control& c = delegate->c;
    AttachedPanel& panel = delegate->panel;
    QAction* undo = nullptr;
    for (QAction* a : delegate->menu()->findChildren<QAction*>())
        if (a->text() == QStringLiteral("실행 취소")) undo = a;
    ASSERT_TRUE(undo);
    int undone = 0;
    const auto record = [&] {
        c.remember([&undone](Control&) {
            ++undone;
            return true;
        });
    };
    // The icon, where the tray cannot say: left of the panel, which hangs top right.
    const auto icon = [&] {
        const QRect g = panel.geometry();
        return Point{double(g.left() - 100), double(g.top() + 10)};
    };
    const auto rightClickOnIcon = [&] {
        sim.cursor = icon();
        mice.press(1);
        emit delegate->menu()->aboutToShow();
    };

    struct Case {
        const char* what;
        bool preferences;   // the panel showed its preferences page
        double menuLatency; // seconds between the press and the menu
        bool staysOpen;     // the menu came before the press's answer: the panel stays
        bool undoes;
    };
    const Case cases[] = {
        {"the menu at once", false, 0.1, true, true},
        {"the menu after the panel closed", false, 0.6, false, true},
        {"the preferences page", true, 0.6, false, false},
        {"a menu long after the panel closed", false, 3, false, false},
    };
    for (const Case& k : cases) {
        undone = 0;
        record();
        delegate->present();
        if (k.preferences) c.showPreferences();
        sim.cursor = icon();
        mice.press(1);
        clock.advance(k.menuLatency);
        emit delegate->menu()->aboutToShow();
        clock.advance(0.3);
        EXPECT_EQ(panel.isVisible(), k.staysOpen) << k.what;
        undo->trigger();
        EXPECT_EQ(undone, k.undoes ? 1 : 0) << k.what;
        c.history = {};
    }

    // With the panel open (a tray that reports its icon) the menu undoes as before, and
    // with the panel closed by other means it does nothing.
    undone = 0;
    record();
    delegate->present();
    emit delegate->menu()->aboutToShow();
    undo->trigger();
    EXPECT_EQ(undone, 1);
    record();
    delegate->toggle();
    rightClickOnIcon();
    undo->trigger();
    EXPECT_EQ(undone, 1);
}

// The keys work wherever the focus is in the program, not only in the panel.
TEST_F(DelegateTest, PanelKeysWorkFromOtherWindows)
{
    Control& c = delegate->c;
    delegate->present();
    QWidget popover(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    popover.show();

    c.showPreferences();
    QTest::keyClick(&popover, Qt::Key_Escape);
    EXPECT_FALSE(c.showingPreferences);

    int undone = 0;
    c.remember([&undone](Control&) {
        ++undone;
        return true;
    });
    QTest::keyClick(&popover, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undone, 1);
}

// SIGTERM takes the normal quit path: the session memory is written on the way out.
TEST(ShellProcess, TerminationSignalSavesTheSessionAndExitsCleanly)
{
    QTemporaryDir config;
    QProcess p;
    p.setProcessEnvironment(programEnvironment(config.path()));
    p.start(QStringLiteral(QUORVEL_BINARY), {});
    ASSERT_TRUE(p.waitForStarted());
    QTest::qWait(1500);
    const qint64 pid = p.processId();
    ASSERT_GT(pid, 0) << "the program ended before it was signalled";
    ::kill(pid_t(pid), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(QFile::exists(config.filePath(QStringLiteral("Quorvel/Quorvel.plist"))));
}

} // namespace

namespace {

// Without an X display the program says in one line how to start it, instead of aborting.
TEST(ShellProcess, WithoutADisplayOneLineSaysHowToStart)
{
    QTemporaryDir config;
    for (const QString& display : {QString(), QStringLiteral(":1999")}) {
        QProcessEnvironment env = programEnvironment(config.path());
        env.remove(QStringLiteral("QT_QPA_PLATFORM")); // Qt's own choice: X11
        env.remove(QStringLiteral("QUORVEL_PLATFORM"));
        if (display.isEmpty()) env.remove(QStringLiteral("DISPLAY"));
        else env.insert(QStringLiteral("DISPLAY"), display);
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(QUORVEL_BINARY), {});
        ASSERT_TRUE(p.waitForFinished(10000)) << display.toStdString();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << display.toStdString();
        EXPECT_EQ(p.exitCode(), 1) << display.toStdString();
        const QStringList lines = QString::fromLocal8Bit(p.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines.front().contains(QStringLiteral("scripts/run.sh"))) << lines.front().toStdString();
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
    }
}

// The start-up log names the backend, why it was chosen, and every display it found.
TEST(ShellProcess, StartLogsThePlatformChoiceAndTheDisplays)
{
    QTemporaryDir config;
    QProcess p;
    p.setProcessEnvironment(programEnvironment(config.path()));
    p.start(QStringLiteral(QUORVEL_BINARY), {});
    ASSERT_TRUE(p.waitForStarted());
    QString log;
    QDeadlineTimer deadline(10000);
    while (p.state() == QProcess::Running && log.count(QStringLiteral("screen \"")) < 3 && !deadline.hasExpired()) {
        p.waitForReadyRead(100);
        log += QString::fromLocal8Bit(p.readAllStandardError());
    }
    p.terminate();
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_TRUE(log.contains(QStringLiteral("platform sim chosen: QUORVEL_PLATFORM is sim"))) << log.toStdString();
    // The built-in scene: three displays, the first of them the main one.
    EXPECT_TRUE(log.contains(QStringLiteral("display 1: 1512x982 at (0, 0), main"))) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("display ")), 3) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("screen \"")), 3) << log.toStdString();
}

} // namespace
