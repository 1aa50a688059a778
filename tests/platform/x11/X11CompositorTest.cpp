// Whether a compositing manager runs, as the rounded windows ask it on the real server:
// no on the fixture's plain server, yes while xcompmgr runs, no again once it has ended.

#include "X11ServerTest.h"
#include "panel/RoundedShape.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

class X11CompositorTest : public X11ServerTest {};

TEST_F(X11CompositorTest, FollowsTheCompositingManager)
{
    EXPECT_FALSE(RoundedShape::compositorRuns(probe->connection())) << "the fixture runs no compositor";

    QProcess manager;
    ASSERT_TRUE(startCompositor(manager)) << "xcompmgr is missing or did not start (scripts/install-deps.sh installs it)";
    EXPECT_TRUE(waitUntil([this]() { return RoundedShape::compositorRuns(probe->connection()); }));

    manager.terminate();
    ASSERT_TRUE(manager.waitForFinished());
    EXPECT_TRUE(waitUntil([this]() { return !RoundedShape::compositorRuns(probe->connection()); }));
}

} // namespace
