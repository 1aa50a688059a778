// Displays on the real server: the outputs, their tokens, bounds relative to the main
// display, modes, the direct mode set and change notifications.

#include "EdidBlock.h"
#include "X11ServerTest.h"

#include <QSignalSpy>
#include <algorithm>
#include <cmath>
#include <set>

namespace {
const QStringList outputs{QStringLiteral("DUMMY0"), QStringLiteral("DUMMY1"), QStringLiteral("DUMMY2")};
}

TEST_F(X11ServerTest, ListsTheThreeOutputsWithTokensThatSurviveReopening)
{
    std::vector<DisplayID> expected;
    for (const QString& name : outputs) expected.push_back(id(name));
    EXPECT_EQ(desktop->onlineDisplayList(), expected);

    std::vector<QUuid> tokens;
    for (DisplayID d : expected) {
        EXPECT_TRUE(desktop->isOnline(d));
        EXPECT_TRUE(desktop->isActive(d));
        EXPECT_FALSE(desktop->isBuiltin(d));
        const std::optional<QUuid> token = desktop->uuid(d);
        ASSERT_TRUE(token);
        EXPECT_EQ(token->version(), QUuid::Sha1);
        tokens.push_back(*token);
    }
    EXPECT_EQ(std::set<QUuid>(tokens.begin(), tokens.end()).size(), 3u);

    // A new connection (a new run of the program) finds the same tokens.
    desktop.reset();
    desktop = X11Desktop::open(display);
    ASSERT_TRUE(desktop);
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(desktop->uuid(expected[i]), tokens[i]);

    // Something that is no connected output is no display.
    const DisplayID disconnected = 0x7ffffff;
    EXPECT_FALSE(desktop->isOnline(disconnected));
    EXPECT_TRUE(desktop->bounds(disconnected).isNull());
    EXPECT_FALSE(desktop->uuid(disconnected));
}

TEST_F(X11ServerTest, MonitorWithAnEdidKeepsItsTokenOnAnotherConnector)
{
    const std::optional<QUuid> byConnector = desktop->uuid(id("DUMMY0"));
    probe->setEdid("DUMMY0", edidBlock());
    ASSERT_TRUE(waitUntil([&] { return desktop->uuid(id("DUMMY0")) != byConnector; }));
    const std::optional<QUuid> byEdid = desktop->uuid(id("DUMMY0"));
    ASSERT_TRUE(byEdid);
    EXPECT_EQ(desktop->screens().front().localizedName, QStringLiteral("U2720Q"));

    // The monitor moves to another connector: its token goes with it.
    probe->setEdid("DUMMY0", QByteArray());
    probe->setEdid("DUMMY1", edidBlock());
    ASSERT_TRUE(waitUntil([&] { return desktop->uuid(id("DUMMY1")) == byEdid; }));
    EXPECT_EQ(desktop->uuid(id("DUMMY0")), byConnector);

    // Another unit of the same model (another serial number) is another display.
    probe->setEdid("DUMMY2", edidBlock(0x0a0b0c0d));
    ASSERT_TRUE(waitUntil([&] { return desktop->uuid(id("DUMMY2")) != desktop->uuid(id("DUMMY1")); }));
    EXPECT_NE(desktop->uuid(id("DUMMY2")), byEdid);
}

TEST_F(X11ServerTest, BuiltInPanelIsKnownByItsConnectorType)
{
    EXPECT_FALSE(desktop->isBuiltin(id("DUMMY2")));
    probe->setConnectorType("DUMMY2", "Panel");
    EXPECT_TRUE(waitUntil([&] { return desktop->isBuiltin(id("DUMMY2")); }));
    EXPECT_FALSE(desktop->isBuiltin(id("DUMMY1")));
    probe->setConnectorType("DUMMY2", "DisplayPort");
    EXPECT_TRUE(waitUntil([&] { return !desktop->isBuiltin(id("DUMMY2")); }));
}

TEST_F(X11ServerTest, BoundsAreRelativeToTheMainDisplayAndFollowOtherClientsChanges)
{
    EXPECT_EQ(desktop->mainDisplayID(), id("DUMMY0"));
    EXPECT_EQ(desktop->bounds(id("DUMMY0")), Rect(0, 0, 1920, 1080));
    EXPECT_EQ(desktop->bounds(id("DUMMY1")), Rect(1920, 0, 1920, 1080));
    EXPECT_EQ(desktop->bounds(id("DUMMY2")), Rect(3840, 0, 1920, 1080));

    // Another program makes the middle output primary: it becomes the main display, the
    // notification arrives, and the bounds move with the origin.
    QSignalSpy changed(&desktop->events(), &Events::screenParametersChanged);
    ASSERT_TRUE(probe->xrandr({"--output", "DUMMY1", "--primary"}));
    EXPECT_EQ(desktop->mainDisplayID(), id("DUMMY1"));
    EXPECT_EQ(desktop->bounds(id("DUMMY0")), Rect(-1920, 0, 1920, 1080));
    EXPECT_EQ(desktop->bounds(id("DUMMY2")), Rect(1920, 0, 1920, 1080));
    EXPECT_TRUE(waitUntil([&] { return changed.count() > 0; }));

    // An output turned off stays online but inactive and takes no room.
    ASSERT_TRUE(probe->xrandr({"--output", "DUMMY2", "--off"}));
    EXPECT_TRUE(desktop->isOnline(id("DUMMY2")));
    EXPECT_FALSE(desktop->isActive(id("DUMMY2")));
    EXPECT_TRUE(desktop->bounds(id("DUMMY2")).isEmpty());
    EXPECT_FALSE(desktop->currentMode(id("DUMMY2")));
}

TEST_F(X11ServerTest, ModesCarryTheirTimingsRefreshRates)
{
    for (const QString& name : outputs) {
        const DisplayID d = id(name);
        const std::optional<std::vector<DisplayMode>> modes = desktop->allModes(d, true);
        ASSERT_TRUE(modes);
        const std::vector<XProbe::Mode> server = probe->modesOf(name);
        ASSERT_GE(modes->size(), 4u);
        for (const DisplayMode& m : *modes) {
            // Every mode is one of the output's, named by its XID, with dot clock /
            // (htotal x vtotal) as refresh and points equal to pixels.
            const auto it = std::find_if(server.begin(), server.end(),
                                         [&m](const XProbe::Mode& s) { return qint32(s.id) == m.ioModeID; });
            ASSERT_NE(it, server.end()) << name.toStdString() << " mode " << m.ioModeID;
            EXPECT_EQ(m.width, it->width);
            EXPECT_EQ(m.height, it->height);
            EXPECT_EQ(m.pixelWidth, m.width);
            EXPECT_EQ(m.pixelHeight, m.height);
            EXPECT_NEAR(m.refreshRate, it->refresh, 1e-9);
            // Timings the server lists twice appear once.
            EXPECT_EQ(std::count_if(modes->begin(), modes->end(),
                                    [&m](const DisplayMode& o) {
                                        return o.width == m.width && o.height == m.height
                                            && std::fabs(o.refreshRate - m.refreshRate) < 0.005;
                                    }),
                      1);
        }
        const std::optional<DisplayMode> current = desktop->currentMode(d);
        ASSERT_TRUE(current);
        EXPECT_EQ(current->ioModeID, qint32(probe->output(name).mode));
        EXPECT_EQ(std::count(modes->begin(), modes->end(), *current), 1);
    }
    // The configured 50 Hz twin of 1920x1080 is there beside the 60 Hz mode.
    const auto modes = *desktop->allModes(id("DUMMY1"), false);
    auto has = [&modes](std::size_t w, std::size_t h, double hz) {
        return std::any_of(modes.begin(), modes.end(), [&](const DisplayMode& m) {
            return m.width == w && m.height == h && std::fabs(m.refreshRate - hz) < 0.01;
        });
    };
    EXPECT_TRUE(has(1920, 1080, 60.0));
    EXPECT_TRUE(has(1920, 1080, 50.0));
    EXPECT_TRUE(has(1600, 900, 60.0));
}

TEST_F(X11ServerTest, DirectModeSetKeepsTheRightHandNeighbourAdjacent)
{
    const DisplayID middle = id("DUMMY1");
    const std::optional<DisplayMode> original = desktop->currentMode(middle);
    ASSERT_TRUE(original);
    const auto modes = *desktop->allModes(middle, false);
    const auto small = std::find_if(modes.begin(), modes.end(), [](const DisplayMode& m) {
        return m.width == 1280 && m.height == 720 && std::fabs(m.refreshRate - 60) < 0.01;
    });
    ASSERT_NE(small, modes.end());

    ASSERT_EQ(desktop->setDisplayMode(middle, *small), DisplayError::Success);
    EXPECT_EQ(probe->output("DUMMY1").rect, Rect(1920, 0, 1280, 720));
    EXPECT_EQ(probe->output("DUMMY2").rect, Rect(3200, 0, 1920, 1080));
    EXPECT_EQ(probe->output("DUMMY0").rect, Rect(0, 0, 1920, 1080));
    EXPECT_EQ(probe->screenSize(), (Size{5120, 1080}));
    EXPECT_EQ(desktop->currentMode(middle), *small);

    ASSERT_EQ(desktop->setDisplayMode(middle, *original), DisplayError::Success);
    EXPECT_EQ(probe->output("DUMMY1").rect, Rect(1920, 0, 1920, 1080));
    EXPECT_EQ(probe->output("DUMMY2").rect, Rect(3840, 0, 1920, 1080));
    EXPECT_EQ(probe->screenSize(), (Size{5760, 1080}));

    // A mode this output does not offer is refused before anything changes.
    DisplayMode foreign;
    for (const XProbe::Mode& m : probe->modesOf("DUMMY2"))
        if (m.name == QLatin1String("1440x810")) foreign = {qint32(m.id), 1440, 810, 1440, 810, m.refresh};
    ASSERT_NE(foreign.ioModeID, 0);
    EXPECT_EQ(desktop->setDisplayMode(middle, foreign), DisplayError::IllegalArgument);
    EXPECT_EQ(probe->output("DUMMY1").rect, Rect(1920, 0, 1920, 1080));
}
