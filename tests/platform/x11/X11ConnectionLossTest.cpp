// A server that goes away while the program runs: Xlib's default handlers would end the
// process; the backend must instead report no displays and fail its calls.

#include "X11ServerTest.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

namespace {

// Polls a condition for up to 5 seconds, running the Qt event loop between checks so that signals
// depending on it can arrive. A plain sleep would block them.
bool waitFor(const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 5000) return false;
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    return true;
}

// True only if the script ends by itself within 60 seconds with exit code 0; a crash, a timeout or
// a failed start all count as failure.
bool runFixture(const QStringList& arguments)
{
    QProcess p;
    p.start(QStringLiteral(QUORVEL_X11_FIXTURE), arguments);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}

TEST(X11ConnectionLoss, ServerGoingAwayLeavesTheProgramRunningWithNoDisplays)
{
    // A server of its own, so the shared one stays up for the other tests.
    QTemporaryDir dir;
    const QString state = dir.filePath(QStringLiteral("state"));
    ASSERT_TRUE(runFixture({QStringLiteral("start"), state, dir.filePath(QStringLiteral("work"))}));
    QString reason;
    const QString display = displayFromState(state, &reason);
    if (display.isEmpty()) GTEST_SKIP() << reason.toStdString();

    std::unique_ptr<X11Desktop> desktop = X11Desktop::open(display);
    ASSERT_TRUE(desktop);
    ASSERT_EQ(desktop->onlineDisplayList().size(), 3u);
    // Taken while the list still has entries; it is empty after the loss, and the calls below need
    // an ID that was once valid.
    const DisplayID first = desktop->onlineDisplayList().front();
    // The spy must exist before the server stops, or the signal could be missed.
    QSignalSpy changed(&desktop->events(), &Events::screenParametersChanged);

    ASSERT_TRUE(runFixture({QStringLiteral("stop"), state}));
    EXPECT_TRUE(waitFor([&] { return changed.count() > 0; }));

    EXPECT_TRUE(desktop->onlineDisplayList().empty());
    EXPECT_TRUE(desktop->bounds(first).isNull());
    EXPECT_EQ(desktop->mainDisplayID(), 0u);
    EXPECT_TRUE(desktop->screens().empty());
    EXPECT_FALSE(desktop->windowList(0, 0));
    // Starts non-zero to show that a failing begin() resets the handle to 0.
    DisplayConfig config = 1;
    EXPECT_EQ(desktop->begin(config), DisplayError::InvalidConnection);
    EXPECT_EQ(config, 0u);
    const float ramp[2] = {0, 1};
    EXPECT_NE(desktop->write(first, 2, ramp, ramp, ramp), DisplayError::Success);
    EXPECT_NE(desktop->warpCursor({10, 10}), DisplayError::Success);
    HotKeyID key = 0;
    EXPECT_EQ(desktop->registerHotKey(Qt::Key_F9, 0, [] {}, key), HotKeyError::Failure);
    // Closing the desktop after its server has gone must not end the process either.
    desktop.reset();
}
