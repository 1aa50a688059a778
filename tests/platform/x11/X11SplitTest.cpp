// The split on the real server: one output shown as two RandR monitors, read back through
// a second connection, the wide one primary for applications; a window maximised on a
// half; the release hot key; stop removing the monitors and putting the windows and the
// primary output back, and leaving an arrangement the user made meanwhile; a workspace
// that records the split.

#include "X11PlatformTest.h"

#include "DeskLook.h"

#include "split/Zones.h"

#include <QProcess>
#include <QThread>
#include <algorithm>
#include <unistd.h>

namespace {

std::vector<XProbe::Monitor> ours(XProbe& probe)
{
    std::vector<XProbe::Monitor> out;
    for (const XProbe::Monitor& m : probe.monitors())
        if (m.name.startsWith(QLatin1String("QUORVEL-"))) out.push_back(m);
    return out;
}

// The geometry of the screen a Qt application on `display` takes as its primary one.
Rect primaryScreenOf(const QString& display)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QT_ENABLE_HIGHDPI_SCALING"), QStringLiteral("0"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QUORVEL_PRIMARY_CHILD), {});
    if (!p.waitForFinished(10000) || p.exitCode() != 0) return Rect::null();
    const QStringList v = QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char(' '));
    if (v.size() != 4) return Rect::null();
    return Rect(v[0].toInt(), v[1].toInt(), v[2].toInt(), v[3].toInt());
}

} // namespace

class X11SplitTest : public X11PlatformTest {
protected:
    // Runs wmctrl on the fixture's server, as the user's tools would.
    bool wmctrl(const QString& window, const QStringList& action)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("wmctrl"), QStringList{QStringLiteral("-i"), QStringLiteral("-r"), window} + action);
        return p.waitForFinished(5000) && p.exitCode() == 0;
    }
    // Window managers that read the screens only when they start (jwm among them) learn of
    // the halves through a restart; the others follow the server's change notices.
    void restartWindowManager()
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("jwm"), {QStringLiteral("-restart")});
        p.waitForFinished(5000);
        QThread::msleep(300);
        settle();
    }
    void TearDown() override
    {
        Zones::shared().end();
        Zones::shared().terminate(0);
        X11PlatformTest::TearDown();
    }
};

TEST_F(X11SplitTest, OneOutputBecomesTwoMonitorsWithThePrimaryOnTheWideHalf)
{
    const std::unique_ptr<Control> c = makeControl();
    c->selected = id("DUMMY1"); // not the primary output
    const unsigned long before = probe->primary();
    ASSERT_EQ(before, probe->output("DUMMY0").id);
    ASSERT_EQ(primaryScreenOf(display), Rect(0, 0, 1920, 1080));
    struct Case {
        int percent;
        double left;
        int wide; // 0 left, 1 right
    };
    for (const Case k : {Case{70, 1344, 0}, Case{75, 1440, 0}, Case{25, 480, 1}, Case{30, 576, 1},
                         Case{50, 960, 0}}) {
        SCOPED_TRACE(k.percent);
        Zones::shared().choose(*c, k.percent);
        ASSERT_TRUE(Zones::shared().active) << c->status->toStdString();
        EXPECT_EQ(c->status->toStdString(),
                  QStringLiteral("독립 화면 사용 중 · %1 + %2 × 1080").arg(k.left).arg(1920 - k.left).toStdString());
        const std::vector<XProbe::Monitor> halves = ours(*probe);
        ASSERT_EQ(halves.size(), 2u);
        const XProbe::Monitor& left = halves[0].name == "QUORVEL-LEFT" ? halves[0] : halves[1];
        const XProbe::Monitor& right = halves[0].name == "QUORVEL-LEFT" ? halves[1] : halves[0];
        EXPECT_EQ(left.rect, Rect(1920, 0, k.left, 1080));
        EXPECT_EQ(right.rect, Rect(1920 + k.left, 0, 1920 - k.left, 1080));
        // The output belongs to the wide half, which alone is primary.
        const XProbe::Monitor& wide = k.wide == 0 ? left : right;
        const XProbe::Monitor& narrow = k.wide == 0 ? right : left;
        EXPECT_EQ(wide.outputs, std::vector<unsigned long>{probe->output("DUMMY1").id});
        EXPECT_TRUE(narrow.outputs.empty());
        EXPECT_TRUE(wide.primary);
        int primaries = 0;
        for (const XProbe::Monitor& m : probe->monitors()) primaries += m.primary ? 1 : 0;
        EXPECT_EQ(primaries, 1);
        EXPECT_EQ(probe->primary(), probe->output("DUMMY1").id);
        // What an application takes as its main screen.
        EXPECT_EQ(primaryScreenOf(display), wide.rect);
        // The output's own monitor gives way to the halves.
        for (const XProbe::Monitor& m : probe->monitors()) EXPECT_NE(m.rect, Rect(1920, 0, 1920, 1080));

        Zones::shared().end();
        EXPECT_TRUE(ours(*probe).empty());
        EXPECT_EQ(probe->primary(), before);
        clock.advance(1.5);
    }
    EXPECT_EQ(primaryScreenOf(display), Rect(0, 0, 1920, 1080));
}

TEST_F(X11SplitTest, AnArrangementTheUserMadeDuringTheSplitIsKept)
{
    const std::unique_ptr<Control> c = makeControl();
    c->selected = id("DUMMY1");
    Zones::shared().choose(*c, 70);
    ASSERT_TRUE(Zones::shared().active) << c->status->toStdString();
    ASSERT_TRUE(probe->xrandr({"--output", "DUMMY1", "--pos", "1920x100"}));
    // The watchdog ends the split; its restore must not move the output back.
    ASSERT_TRUE(waitUntil([&] {
        clock.advance(0.1);
        return !Zones::shared().active;
    }));
    EXPECT_EQ(c->status->toStdString(), "화면 배치 변경으로 분할 해제");
    for (int i = 0; i < 40; ++i) clock.advance(0.1);
    settle();
    EXPECT_EQ(probe->output("DUMMY1").rect, Rect(1920, 100, 1920, 1080));
    EXPECT_EQ(probe->output("DUMMY0").rect, Rect(0, 0, 1920, 1080));
    EXPECT_EQ(probe->primary(), probe->output("DUMMY0").id);
}

TEST_F(X11SplitTest, TheDividerIsALineAboveAllWindowsAtTheBoundaryThatClicksPassThrough)
{
    // Strips of one pixel, thin enough to be told from anything else on the server.
    const auto strips = [&]() {
        std::vector<XProbe::Unmanaged> out;
        for (const XProbe::Unmanaged& u : probe->unmanaged())
            if (u.rect.width() == 1) out.push_back(u);
        return out;
    };
    // Both strips shown, over every window given, once the server has what the program and
    // the window manager sent it so far.
    const auto above = [&](const std::vector<unsigned long>& windows) {
        return waitUntil([&] {
            probe->sync();
            const std::vector<XProbe::Unmanaged> line = strips();
            if (line.size() != 2) return false;
            for (const unsigned long w : windows)
                for (const XProbe::Unmanaged& u : line)
                    if (u.stackPosition < probe->stackPosition(w)) return false;
            return true;
        });
    };
    const pid_t owner = ::getppid();
    const unsigned long window = probe->createClient(Rect(2200, 300, 1400, 500), owner);
    ASSERT_NE(window, 0u);
    const std::unique_ptr<Control> c = makeControl();
    c->selected = id("DUMMY1");
    Zones& zones = Zones::shared();
    zones.divider = true;
    for (const auto& [percent, boundary] : {std::pair{70, 1920 + 1344}, std::pair{25, 1920 + 480}}) {
        SCOPED_TRACE(percent);
        zones.choose(*c, percent);
        ASSERT_TRUE(zones.active) << c->status->toStdString();
        // The window manager may restack its windows on learning of the new screens.
        ASSERT_TRUE(probe->syncWithWindowManager());
        EXPECT_TRUE(above({window}));
        std::vector<XProbe::Unmanaged> line = strips();
        ASSERT_EQ(line.size(), 2u);
        std::sort(line.begin(), line.end(), [](const auto& a, const auto& b) { return a.rect.minX() < b.rect.minX(); });
        // The left half's last column dark, the right half's first light, over the output.
        EXPECT_EQ(line[0].rect, Rect(boundary - 1, 0, 1, 1080));
        EXPECT_EQ(line[1].rect, Rect(boundary, 0, 1, 1080));
        for (const int shift : {0, 8, 16}) {
            EXPECT_NEAR(int((line[0].colour >> shift) & 0xff), 31, 2);  // 12 % grey
            EXPECT_NEAR(int((line[1].colour >> shift) & 0xff), 199, 2); // 78 % grey
        }
        for (const XProbe::Unmanaged& u : line) EXPECT_FALSE(u.takesInput);
        // A window the window manager raises late, after a watchdog tick (as on a loaded
        // machine), goes under the divider again without waiting for the next tick.
        ASSERT_TRUE(probe->holdWindowManager(true));
        probe->raise(window);
        clock.advance(0.8);
        ASSERT_TRUE(probe->holdWindowManager(false));
        ASSERT_TRUE(probe->syncWithWindowManager());
        EXPECT_TRUE(above({window}));
        // So does a window that comes up after the divider.
        const unsigned long later = probe->createClient(Rect(boundary - 300, 400, 600, 300), owner);
        ASSERT_NE(later, 0u);
        EXPECT_TRUE(above({window, later}));
        probe->destroy(later);
        // The menu's setting takes it away and brings it back at once.
        zones.divider = false;
        probe->sync();
        EXPECT_TRUE(strips().empty());
        zones.divider = true;
        probe->sync();
        EXPECT_EQ(strips().size(), 2u);
        zones.end();
        probe->sync();
        EXPECT_TRUE(strips().empty());
        clock.advance(1.5);
    }
    probe->destroy(window);
}

TEST_F(X11SplitTest, TheDividerGivesWayToAProgramThatKeepsItsOwnWindowOnTop)
{
    const std::unique_ptr<Control> c = makeControl();
    c->selected = id("DUMMY1");
    Zones& zones = Zones::shared();
    zones.divider = true;
    zones.choose(*c, 70);
    ASSERT_TRUE(zones.active) << c->status->toStdString();
    // The two would take turns on top without end; the divider stops rising by itself
    // after a few turns, until the watchdog shows it again.
    const int raises = probe->keepOnTop(Rect(1920 + 1200, 200, 300, 300), 1.5);
    EXPECT_GT(raises, 0);
    EXPECT_LE(raises, 25);
    zones.end();
}

TEST_F(X11SplitTest, QuittingPutsThePrimaryOutputBack)
{
    const std::unique_ptr<Control> c = makeControl();
    c->selected = id("DUMMY2");
    Zones::shared().choose(*c, 30);
    ASSERT_TRUE(Zones::shared().active) << c->status->toStdString();
    ASSERT_EQ(probe->primary(), probe->output("DUMMY2").id);
    Zones::shared().terminate(0);
    EXPECT_TRUE(ours(*probe).empty());
    EXPECT_EQ(probe->primary(), probe->output("DUMMY0").id);
}

TEST_F(X11SplitTest, AWindowMaximisesOnAHalfAndComesBackWhenTheSplitEnds)
{
    const pid_t owner = ::getppid();
    const unsigned long window = probe->createClient(Rect(300, 200, 600, 400), owner);
    ASSERT_NE(window, 0u) << "jwm did not manage the test window";
    const Rect before = *probe->frame(window);
    const std::unique_ptr<Control> c = makeControl();
    c->selected = id("DUMMY0");
    Zones::shared().choose(*c, 70);
    ASSERT_TRUE(Zones::shared().active) << c->status->toStdString();
    restartWindowManager();
    ASSERT_TRUE(waitUntil([&] { return probe->managed(window); }));

    const QString w = QString::number(window);
    ASSERT_TRUE(wmctrl(w, {QStringLiteral("-b"), QStringLiteral("add,maximized_vert,maximized_horz")}));
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<Rect> f = probe->frame(window);
        return f && f->width() > 1000;
    }));
    const Rect maximised = *probe->frame(window);
    EXPECT_EQ(maximised.minX(), 0);
    EXPECT_EQ(maximised.maxX(), 1344); // the left half, not the whole output
    ASSERT_TRUE(wmctrl(w, {QStringLiteral("-b"), QStringLiteral("remove,maximized_vert,maximized_horz")}));
    ASSERT_TRUE(waitUntil([&] { return probe->frame(window)->width() < 1000; }));
    // Somewhere else on the left half before the split ends.
    ASSERT_TRUE(wmctrl(w, {QStringLiteral("-e"), QStringLiteral("0,700,500,600,400")}));
    ASSERT_TRUE(waitUntil([&] { return probe->frame(window)->minX() != before.minX(); }));

    // The release hot key, typed through XTest, ends the split whatever has the focus.
    probe->typeChord({QStringLiteral("Control_L"), QStringLiteral("Alt_L"), QStringLiteral("Super_L"),
                      QStringLiteral("s")});
    ASSERT_TRUE(waitUntil([&] {
        clock.runPending();
        return !Zones::shared().active;
    }));
    EXPECT_EQ(c->status->toStdString(), "분할 해제됨");
    EXPECT_TRUE(ours(*probe).empty());
    restartWindowManager();
    // The restore puts the window back where it was when the split began.
    clock.advance(1);
    ASSERT_TRUE(waitUntil([&] { return probe->frame(window) == before; }));
    EXPECT_EQ(*probe->frame(window), before);
    probe->destroy(window);
}

TEST_F(X11SplitTest, QuittingDuringASplitRemovesTheMonitorsBeforeReturning)
{
    const std::unique_ptr<Control> c = makeControl();
    c->selected = id("DUMMY0");
    Zones::shared().choose(*c, 75);
    ASSERT_EQ(ours(*probe).size(), 2u);
    Zones::shared().terminate(0);
    EXPECT_TRUE(ours(*probe).empty());
}

TEST_F(X11SplitTest, LeftoverMonitorsOfAKilledRunAreRemoved)
{
    ASSERT_TRUE(probe->addMonitor(QStringLiteral("QUORVEL-LEFT"), Rect(0, 0, 1344, 1080), probe->output("DUMMY0").id));
    ASSERT_TRUE(probe->addMonitor(QStringLiteral("QUORVEL-RIGHT"), Rect(1344, 0, 576, 1080), 0));
    ASSERT_TRUE(probe->addMonitor(QStringLiteral("OTHER-CLIENT"), Rect(3840, 0, 960, 1080), 0));
    ASSERT_EQ(ours(*probe).size(), 2u);
    Zones::removeLeftovers();
    EXPECT_TRUE(ours(*probe).empty());
    EXPECT_EQ(probe->primary(), probe->output("DUMMY0").id); // no record: the primary stays
    bool other = false;
    for (const XProbe::Monitor& m : probe->monitors()) other = other || m.name == "OTHER-CLIENT";
    EXPECT_TRUE(other); // another client's monitor is not ours to remove
    QProcess::execute(QStringLiteral("xrandr"), {QStringLiteral("-display"), display, QStringLiteral("--delmonitor"),
                                                 QStringLiteral("OTHER-CLIENT")});
}

TEST_F(X11SplitTest, AWorkspaceCapturedDuringASplitBringsTheSplitBack)
{
    const std::unique_ptr<Control> c = makeControl();
    c->confirmChanges = false;
    c->select(id("DUMMY1"));
    Zones& zones = Zones::shared();
    zones.choose(*c, 70);
    ASSERT_TRUE(zones.active) << c->status->toStdString();

    const Look desk = saveDeskLook(*c, QStringLiteral("분할 책상"));
    ASSERT_TRUE(desk.workspace);
    ASSERT_EQ(desk.workspace->displays.size(), 3u);
    EXPECT_EQ(desk.workspace->percent, std::optional<qint64>(70));
    const auto host = std::find_if(c->screens->begin(), c->screens->end(),
                                   [&](const Monitor& m) { return m.id == id("DUMMY1"); });
    ASSERT_NE(host, c->screens->end());
    EXPECT_EQ(desk.workspace->host, std::optional<QString>(host->token));

    const auto expectSplitOfDummy1 = [&]() {
        EXPECT_EQ(zones.activePercent.get(), std::optional<int>(70));
        EXPECT_EQ(zones.target(*c), id("DUMMY1"));
        const std::vector<XProbe::Monitor> halves = ours(*probe);
        ASSERT_EQ(halves.size(), 2u);
        const XProbe::Monitor& left = halves[0].name == "QUORVEL-LEFT" ? halves[0] : halves[1];
        EXPECT_EQ(left.rect, Rect(1920, 0, 1344, 1080));
    };

    // Loaded while the split runs: the split ends, the unchanged desk is planned once its
    // monitors are gone, and the workspace's split comes back.
    c->load(desk);
    EXPECT_FALSE(zones.active);
    EXPECT_TRUE(ours(*probe).empty());
    ASSERT_TRUE(waitUntil([&] {
        clock.advance(0.1);
        return zones.active.get();
    }));
    expectSplitOfDummy1();

    // Loaded on a desk without a split, after the middle output changed its mode: the mode
    // comes back and the split starts on it.
    zones.end();
    clock.advance(1.5);
    ASSERT_NO_FATAL_FAILURE(middleOutputSmaller(*c));
    c->load(desk);
    EXPECT_EQ(probe->output("DUMMY1").rect, Rect(1920, 0, 1920, 1080));
    ASSERT_TRUE(zones.active) << c->status->toStdString();
    expectSplitOfDummy1();
}
