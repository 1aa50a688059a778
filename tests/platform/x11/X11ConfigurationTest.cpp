// Configuration transactions on the real server: arrangements committed at once, the
// display at (0, 0) becoming primary, mirroring, and failures that leave the previous
// configuration in place.

#include "X11ServerTest.h"

#include <QProcess>
#include <QRegularExpression>
#include <cmath>

namespace {

// Everything a transaction may change, as the second connection sees it.
struct Snapshot {
    std::vector<XProbe::Output> outputs;
    Size screen;
    unsigned long primary = 0;

    static Snapshot of(XProbe& p) { return {p.connectedOutputs(), p.screenSize(), p.primary()}; }
    friend bool operator==(const Snapshot& a, const Snapshot& b)
    {
        if (a.outputs.size() != b.outputs.size() || !(a.screen == b.screen) || a.primary != b.primary) return false;
        for (std::size_t i = 0; i < a.outputs.size(); ++i)
            if (a.outputs[i].id != b.outputs[i].id || !(a.outputs[i].rect == b.outputs[i].rect)
                || a.outputs[i].mode != b.outputs[i].mode)
                return false;
        return true;
    }
};

DisplayMode modeOf(X11Desktop& desktop, DisplayID id, std::size_t w, std::size_t h)
{
    for (const DisplayMode& m : desktop.allModes(id, false).value_or(std::vector<DisplayMode>{}))
        if (m.width == w && m.height == h && std::fabs(m.refreshRate - 60) < 0.1) return m;
    return {};
}

}

TEST_F(X11ServerTest, TransactionAppliesADraggedArrangementAtCompletionOnly)
{
    DisplayConfig config = 0;
    ASSERT_EQ(desktop->begin(config), DisplayError::Success);
    ASSERT_NE(config, 0u);
    // The right-hand display goes below the left one.
    ASSERT_EQ(desktop->configureOrigin(config, id("DUMMY0"), 0, 0), DisplayError::Success);
    ASSERT_EQ(desktop->configureOrigin(config, id("DUMMY1"), 1920, 0), DisplayError::Success);
    ASSERT_EQ(desktop->configureOrigin(config, id("DUMMY2"), 0, 1080), DisplayError::Success);
    // Staged only: the server still shows the old arrangement.
    EXPECT_EQ(probe->output("DUMMY2").rect, Rect(3840, 0, 1920, 1080));

    ASSERT_EQ(desktop->complete(config, ConfigureOption::Permanently), DisplayError::Success);
    EXPECT_EQ(probe->output("DUMMY0").rect, Rect(0, 0, 1920, 1080));
    EXPECT_EQ(probe->output("DUMMY1").rect, Rect(1920, 0, 1920, 1080));
    EXPECT_EQ(probe->output("DUMMY2").rect, Rect(0, 1080, 1920, 1080));
    EXPECT_EQ(probe->screenSize(), (Size{3840, 2160}));
    EXPECT_EQ(probe->primary(), probe->output("DUMMY0").id);
    EXPECT_EQ(desktop->bounds(id("DUMMY2")), Rect(0, 1080, 1920, 1080));

    // A handle is used up by completing it.
    EXPECT_EQ(desktop->complete(config, ConfigureOption::ForSession), DisplayError::IllegalArgument);

    // Cancelling drops what was staged.
    ASSERT_EQ(desktop->begin(config), DisplayError::Success);
    ASSERT_EQ(desktop->configureOrigin(config, id("DUMMY2"), 3840, 0), DisplayError::Success);
    ASSERT_EQ(desktop->cancel(config), DisplayError::Success);
    EXPECT_EQ(probe->output("DUMMY2").rect, Rect(0, 1080, 1920, 1080));
    EXPECT_EQ(desktop->configureOrigin(config, id("DUMMY2"), 3840, 0), DisplayError::IllegalArgument);
}

TEST_F(X11ServerTest, DisplayPutAtTheOriginBecomesPrimaryAndEverythingShiftsOntoTheRoot)
{
    DisplayConfig config = 0;
    ASSERT_EQ(desktop->begin(config), DisplayError::Success);
    // The middle display becomes the main one, the old main goes to its left.
    ASSERT_EQ(desktop->configureOrigin(config, id("DUMMY1"), 0, 0), DisplayError::Success);
    ASSERT_EQ(desktop->configureOrigin(config, id("DUMMY0"), -1920, 0), DisplayError::Success);
    ASSERT_EQ(desktop->configureOrigin(config, id("DUMMY2"), 1920, 200), DisplayError::Success);
    ASSERT_EQ(desktop->complete(config, ConfigureOption::ForSession), DisplayError::Success);

    EXPECT_EQ(probe->primary(), probe->output("DUMMY1").id);
    EXPECT_EQ(probe->output("DUMMY0").rect, Rect(0, 0, 1920, 1080));
    EXPECT_EQ(probe->output("DUMMY1").rect, Rect(1920, 0, 1920, 1080));
    EXPECT_EQ(probe->output("DUMMY2").rect, Rect(3840, 200, 1920, 1080));
    EXPECT_EQ(probe->screenSize(), (Size{5760, 1280}));

    EXPECT_EQ(desktop->mainDisplayID(), id("DUMMY1"));
    EXPECT_EQ(desktop->bounds(id("DUMMY1")), Rect(0, 0, 1920, 1080));
    EXPECT_EQ(desktop->bounds(id("DUMMY0")), Rect(-1920, 0, 1920, 1080));
    EXPECT_EQ(desktop->bounds(id("DUMMY2")), Rect(1920, 200, 1920, 1080));
}

TEST_F(X11ServerTest, MirroringPutsTheDisplayOverItsMasterAndEndingItMovesItOut)
{
    DisplayConfig config = 0;
    ASSERT_EQ(desktop->begin(config), DisplayError::Success);
    ASSERT_EQ(desktop->configureMirror(config, id("DUMMY2"), id("DUMMY0")), DisplayError::Success);
    ASSERT_EQ(desktop->complete(config, ConfigureOption::ForSession), DisplayError::Success);
    EXPECT_EQ(probe->output("DUMMY2").rect, probe->output("DUMMY0").rect);
    EXPECT_EQ(probe->screenSize(), (Size{3840, 1080}));
    EXPECT_TRUE(desktop->isInMirrorSet(id("DUMMY2")));
    EXPECT_TRUE(desktop->isInMirrorSet(id("DUMMY0")));
    EXPECT_FALSE(desktop->isInMirrorSet(id("DUMMY1")));
    EXPECT_EQ(desktop->mirrorsDisplay(id("DUMMY2")), id("DUMMY0"));
    EXPECT_EQ(desktop->mirrorsDisplay(id("DUMMY0")), 0u);
    EXPECT_EQ(desktop->screens().size(), 2u); // the set shows as one screen

    ASSERT_EQ(desktop->begin(config), DisplayError::Success);
    ASSERT_EQ(desktop->configureMirror(config, id("DUMMY2"), 0), DisplayError::Success);
    ASSERT_EQ(desktop->complete(config, ConfigureOption::ForSession), DisplayError::Success);
    EXPECT_EQ(probe->output("DUMMY2").rect, Rect(3840, 0, 1920, 1080));
    EXPECT_FALSE(desktop->isInMirrorSet(id("DUMMY2")));

    // Mirroring onto itself or an unknown display is refused when staged.
    ASSERT_EQ(desktop->begin(config), DisplayError::Success);
    EXPECT_EQ(desktop->configureMirror(config, id("DUMMY2"), id("DUMMY2")), DisplayError::IllegalArgument);
    EXPECT_EQ(desktop->configureMirror(config, id("DUMMY2"), 0x7ffffff), DisplayError::IllegalArgument);
    desktop->cancel(config);
}

TEST_F(X11ServerTest, TransactionThatFailsLeavesThePreviousConfigurationInPlace)
{
    const Snapshot before = Snapshot::of(*probe);

    // An origin so far out that the screen would exceed the server's limit.
    DisplayConfig config = 0;
    ASSERT_EQ(desktop->begin(config), DisplayError::Success);
    ASSERT_EQ(desktop->configureOrigin(config, id("DUMMY1"), 1920, 0), DisplayError::Success);
    ASSERT_EQ(desktop->configureOrigin(config, id("DUMMY2"), 40000, 0), DisplayError::Success);
    EXPECT_NE(desktop->complete(config, ConfigureOption::ForSession), DisplayError::Success);
    EXPECT_TRUE(Snapshot::of(*probe) == before);

    // Half-way: the left display's new mode is set, then the server refuses the middle
    // display's mode, which another program took away from it after it was staged. The
    // left display must get its old mode back.
    ASSERT_TRUE(probe->xrandr({"--newmode", "test-1152x648", "62.00", "1152", "1208", "1328", "1504", "648", "651",
                               "656", "688", "-hsync", "+vsync"}));
    ASSERT_TRUE(probe->xrandr({"--addmode", "DUMMY1", "test-1152x648"}));
    const DisplayMode added = modeOf(*desktop, id("DUMMY1"), 1152, 648);
    ASSERT_NE(added.ioModeID, 0);
    const DisplayMode small = modeOf(*desktop, id("DUMMY0"), 1280, 720);
    ASSERT_NE(small.ioModeID, 0);
    const Snapshot withMode = Snapshot::of(*probe);

    ASSERT_EQ(desktop->begin(config), DisplayError::Success);
    ASSERT_EQ(desktop->configureMode(config, id("DUMMY0"), small), DisplayError::Success);
    ASSERT_EQ(desktop->configureMode(config, id("DUMMY1"), added), DisplayError::Success);
    ASSERT_TRUE(probe->xrandr({"--delmode", "DUMMY1", "test-1152x648"}));
    probe->watchCrtcChanges();
    EXPECT_EQ(desktop->complete(config, ConfigureOption::ForSession), DisplayError::Failure);
    EXPECT_TRUE(Snapshot::of(*probe) == withMode);
    // The left display's CRTC really changed and changed back.
    EXPECT_GE(probe->crtcChanges(probe->output("DUMMY0").crtc), 2);
    EXPECT_EQ(desktop->currentMode(id("DUMMY0"))->width, 1920u);

    // A mode of another output is refused when staged.
    DisplayMode foreign;
    for (const XProbe::Mode& m : probe->modesOf("DUMMY2"))
        if (m.name == QLatin1String("1440x810")) foreign = {qint32(m.id), 1440, 810, 1440, 810, m.refresh};
    ASSERT_EQ(desktop->begin(config), DisplayError::Success);
    EXPECT_EQ(desktop->configureMode(config, id("DUMMY0"), foreign), DisplayError::IllegalArgument);
    EXPECT_EQ(desktop->complete(config, ConfigureOption::ForSession), DisplayError::Success);
    EXPECT_TRUE(Snapshot::of(*probe) == withMode);
}

// The screen's physical size as a new client hears it (xdpyinfo), in millimetres per 1000
// pixels across and down.
static std::pair<long, long> millimetresPerThousandPixels(const QString& display)
{
    QProcess p;
    p.start(QStringLiteral("xdpyinfo"), {QStringLiteral("-display"), display});
    if (!p.waitForFinished(10000)) return {0, 0};
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    const QRegularExpression re(QStringLiteral("dimensions:\\s+(\\d+)x(\\d+) pixels \\((\\d+)x(\\d+) millimeters\\)"));
    const auto m = re.match(out);
    if (!m.hasMatch()) return {0, 0};
    return {std::lround(1000.0 * m.captured(3).toDouble() / m.captured(1).toDouble()),
            std::lround(1000.0 * m.captured(4).toDouble() / m.captured(2).toDouble())};
}

TEST_F(X11ServerTest, TransactionsThatResizeTheScreenKeepItsDensity)
{
    const auto before = millimetresPerThousandPixels(display);
    ASSERT_GT(before.first, 0) << "xdpyinfo gave no physical size";
    // Back and forth between a row and a stack, several times, without the desktop hearing
    // of the screen's change in between: each resize must keep the screen's density.
    for (int round = 0; round < 3; ++round) {
        for (const bool stacked : {true, false}) {
            DisplayConfig config = 0;
            ASSERT_EQ(desktop->begin(config), DisplayError::Success);
            ASSERT_EQ(desktop->configureOrigin(config, id("DUMMY0"), 0, 0), DisplayError::Success);
            ASSERT_EQ(desktop->configureOrigin(config, id("DUMMY1"), 1920, 0), DisplayError::Success);
            ASSERT_EQ(desktop->configureOrigin(config, id("DUMMY2"), stacked ? 0 : 3840, stacked ? 1080 : 0),
                      DisplayError::Success);
            ASSERT_EQ(desktop->complete(config, ConfigureOption::Permanently), DisplayError::Success);
            const auto now = millimetresPerThousandPixels(display);
            EXPECT_NEAR(now.first, before.first, 2) << "round " << round << (stacked ? ", stacked" : ", row");
            EXPECT_NEAR(now.second, before.second, 2) << "round " << round << (stacked ? ", stacked" : ", row");
        }
    }
}
