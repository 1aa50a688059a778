// A workspace look on the real server: captured with modes and arrangement, the arrangement
// changed, and loading the workspace puts every mode and origin back, read back through the
// second connection.

#include "X11PlatformTest.h"

#include "DeskLook.h"

#include "core/DisplayModeText.h"

TEST_F(X11PlatformTest, WorkspaceLookPutsModesAndOriginsBack)
{
    const std::vector<XProbe::Output> before = probe->connectedOutputs();
    const std::unique_ptr<Control> c = makeControl();
    c->confirmChanges = false;
    c->select(id("DUMMY0"));

    // Saved through the editor's confirm, with modes and arrangement.
    const Look desk = saveDeskLook(*c, QStringLiteral("책상"), true, true, false);
    ASSERT_TRUE(desk.workspace);
    ASSERT_EQ(desk.workspace->displays.size(), 3u);

    // Another arrangement: the middle output smaller, which moves its right neighbour.
    ASSERT_NO_FATAL_FAILURE(middleOutputSmaller(*c));
    ASSERT_NE(probe->output("DUMMY2").rect, before[2].rect);

    c->load(desk);
    // Kept at once (no confirmation asked), so the colours follow in the same call.
    EXPECT_EQ(*c->status, QStringLiteral("책상 · 3/3대 적용"));
    clock.advance(3.5);
    EXPECT_EQ(*c->seconds, 0);
    const std::vector<XProbe::Output> after = probe->connectedOutputs();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].rect, before[i].rect) << before[i].name.toStdString();
        EXPECT_EQ(after[i].mode, before[i].mode) << before[i].name.toStdString();
    }
}
