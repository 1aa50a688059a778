// The shell on the offscreen platform: showing and hiding the panel, its keys, and the
// quit path of a real process.

#include "SimFixture.h"
#include "core/AttachedPanel.h"
#include "core/Control.h"
#include "core/Delegate.h"
#include "platform/Updater.h"

#include "ProgramEnvironment.h"

#include <QProcess>
#include <QTest>
#include <csignal>

namespace {

class DelegateTest : public SimTest {
protected:
    DelegateTest()
    {
        sim.loadDefaultScene();
        delegate = std::make_unique<Delegate>(updater);
        delegate->applicationDidFinishLaunching();
    }
    ~DelegateTest() override { delegate.reset(); }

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
    c.dragKey = QStringLiteral("x0");
    sim.mouseButtons = 1;
    clock.advance(0.45);
    EXPECT_TRUE(c.dragKey.has_value());
    sim.mouseButtons = 0;
    clock.advance(0.45);
    EXPECT_FALSE(c.dragKey.has_value());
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
