// The controller on the real server: its monitors, colour written to and restored from the
// CRTC gamma ramps, and a mode change with its revert, each read back through the second
// connection.

#include "X11PlatformTest.h"

#include "core/Tables.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// A ramp that is not the identity, so that "the original" differs from what a reset gives.
XProbe::Ramp bent(std::size_t size, double exponent)
{
    XProbe::Ramp r;
    for (std::size_t i = 0; i < size; ++i) {
        const double x = double(i) / double(size - 1);
        r.red.push_back(static_cast<unsigned short>(std::lround(65535.0 * std::pow(x, exponent))));
        r.green.push_back(static_cast<unsigned short>(std::lround(65535.0 * 0.97 * std::pow(x, exponent))));
        r.blue.push_back(static_cast<unsigned short>(std::lround(65535.0 * 0.93 * x)));
    }
    return r;
}

Curve curveOf(const XProbe::Ramp& ramp)
{
    Curve c;
    for (const auto* table : {&ramp.red, &ramp.green, &ramp.blue}) {
        std::vector<float> t;
        for (unsigned short v : *table) t.push_back(float(v) / 65535.0f);
        c.rgb.push_back(std::move(t));
    }
    return c;
}

} // namespace

TEST_F(X11PlatformTest, ControlListsTheThreeOutputsAsMonitorsWithTokensThatSurviveTheNextRun)
{
    std::map<DisplayID, QString> tokens;
    {
        const std::unique_ptr<Control> c = makeControl();
        ASSERT_EQ(c->screens->size(), 3u);
        std::set<DisplayID> ids;
        for (const Monitor& m : *c->screens) {
            ids.insert(m.id);
            EXPECT_EQ(probe->output(m.name).id, m.id) << m.name.toStdString();
            EXPECT_EQ(m.token, m.token.toUpper());
            EXPECT_FALSE(QUuid::fromString(m.token).isNull()) << m.token.toStdString();
            tokens[m.id] = m.token;
        }
        EXPECT_EQ(ids, (std::set<DisplayID>{id("DUMMY0"), id("DUMMY1"), id("DUMMY2")}));
        EXPECT_EQ(std::set<QString>({tokens[id("DUMMY0")], tokens[id("DUMMY1")], tokens[id("DUMMY2")]}).size(), 3u);
        EXPECT_EQ(*c->selected, c->screens->front().id);
    }

    // The next run: a new connection and a new controller find every output under its token.
    reopen();
    const std::unique_ptr<Control> next = makeControl();
    ASSERT_EQ(next->screens->size(), 3u);
    for (const Monitor& m : *next->screens) EXPECT_EQ(m.token, tokens[m.id]) << m.name.toStdString();
}

TEST_F(X11PlatformTest, SetWritesTheAdjustedOriginalRampAndRestoreAllWritesTheOriginalBack)
{
    const std::size_t size = ramp("DUMMY1").red.size();
    ASSERT_GT(size, 1u);
    const XProbe::Ramp original = bent(size, 1.2);
    probe->setGamma(probe->output("DUMMY1").crtc, original);
    const XProbe::Ramp left = ramp("DUMMY0");

    const std::unique_ptr<Control> c = makeControl();
    c->restoreOriginal = true;
    c->select(id("DUMMY1"));
    std::vector<double> v = neutral;
    v[0] = 80;  // brightness
    v[6] = 35;  // colour temperature
    v[8] = -20; // green gamma
    v[15] = 6;  // green lift
    c->set(v);
    EXPECT_EQ(c->status->toStdString(), "화면에 적용됨");

    const Curve wanted = curveOf(original).adjusted(v);
    const XProbe::Ramp written = ramp("DUMMY1");
    ASSERT_EQ(written.red.size(), size);
    int changed = 0;
    for (int ch = 0; ch < 3; ++ch) {
        const auto& table = ch == 0 ? written.red : ch == 1 ? written.green : written.blue;
        const auto& before = ch == 0 ? original.red : ch == 1 ? original.green : original.blue;
        ASSERT_EQ(wanted.rgb[std::size_t(ch)].size(), size);
        for (std::size_t i = 0; i < size; ++i) {
            const double expected = 65535.0 * std::clamp(double(wanted.rgb[std::size_t(ch)][i]), 0.0, 1.0);
            EXPECT_NEAR(double(table[i]), expected, 1.0) << "channel " << ch << " entry " << i;
            changed += table[i] != before[i];
        }
    }
    EXPECT_GT(changed, int(size)) << "the vector changed hardly anything";
    EXPECT_EQ(ramp("DUMMY0").red, left.red) << "another output was written";

    c->restoreAll();
    const XProbe::Ramp back = ramp("DUMMY1");
    EXPECT_EQ(back.red, original.red);
    EXPECT_EQ(back.green, original.green);
    EXPECT_EQ(back.blue, original.blue);
}

// Recovery passes fetch the ramps and look at the compared entries only: a ramp another
// client wrote back unchanged is left alone, one it changed at a single compared entry
// gets the adjusted ramp back.
TEST_F(X11PlatformTest, RecoveryPutsBackARampAnotherClientChangedAtOneComparedEntry)
{
    const unsigned long crtc = probe->output("DUMMY1").crtc;
    const std::unique_ptr<Control> c = makeControl();
    c->select(id("DUMMY1"));
    std::vector<double> v = neutral;
    v[0] = 80; // brightness
    v[6] = 35; // colour temperature
    c->set(v);
    ASSERT_EQ(c->status->toStdString(), "화면에 적용됨");
    c->select(id("DUMMY0")); // so that only recovery writes the middle's ramp
    const XProbe::Ramp adjusted = ramp("DUMMY1");
    const std::size_t size = adjusted.green.size();
    ASSERT_GT(size, 16u);

    XProbe::Ramp other = adjusted;
    other.green[9 * (size - 1) / 16] -= 4000;
    probe->setGamma(crtc, other);
    c->refresh();
    EXPECT_EQ(ramp("DUMMY1").green, adjusted.green);

    // Another entry changed by less than the tolerance, as before: nothing is rewritten.
    other = adjusted;
    other.green[9 * (size - 1) / 16] -= 500;
    probe->setGamma(crtc, other);
    c->refresh();
    EXPECT_EQ(ramp("DUMMY1").green, other.green);
    c->restoreAll();
}

TEST_F(X11PlatformTest, ModeChangeOfTheMiddleKeepsTheRightNeighbourAdjacentAndRevertPutsBothBack)
{
    const std::vector<XProbe::Output> before = probe->connectedOutputs();
    const std::unique_ptr<Control> c = makeControl();
    c->confirmChanges = true;
    c->select(id("DUMMY1"));
    const auto smaller = std::find_if(c->modes->begin(), c->modes->end(),
                                      [](const DisplayMode& m) { return m.width == 1600 && m.height == 900; });
    ASSERT_NE(smaller, c->modes->end());

    c->change(*smaller);
    clock.advance(3.5); // the settle passes; the countdown still runs
    ASSERT_TRUE(c->previous);
    EXPECT_GT(*c->seconds, 0);

    const XProbe::Output middle = probe->output("DUMMY1");
    const XProbe::Output right = probe->output("DUMMY2");
    EXPECT_EQ(middle.rect, Rect(1920, 0, 1600, 900));
    EXPECT_EQ(right.rect.minX(), middle.rect.maxX());
    EXPECT_EQ(right.rect.size, (Size{1920, 1080}));
    EXPECT_LT(right.rect.minY(), middle.rect.maxY()); // still sharing an edge
    EXPECT_EQ(probe->output("DUMMY0").rect, Rect(0, 0, 1920, 1080));

    c->finish(false);
    clock.advance(3.5);
    EXPECT_FALSE(c->previous);
    const std::vector<XProbe::Output> after = probe->connectedOutputs();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].rect, before[i].rect) << before[i].name.toStdString();
        EXPECT_EQ(after[i].mode, before[i].mode) << before[i].name.toStdString();
    }
    EXPECT_EQ(probe->primary(), probe->output("DUMMY0").id);
}

// Displays stacked below or above the main one, or left of it, on the real server: a mode
// change of the main display or of another goes through with the stack kept (root pixels,
// so a display above the main one is at the top of the root window), the settle passes
// leave it so, and the countdown's answer keeps it or puts every display back.
TEST_F(X11PlatformTest, ModeChangeInAStackOrOnTheLeftKeepsTheArrangementAndItsAnswerHolds)
{
    struct Case {
        const char* name;
        QStringList layout; // the xrandr arguments that make the arrangement
        const char* changed;
        Rect dummy0, dummy1, dummy2; // after the change to 1600 × 900
        bool keep;
    };
    const QStringList below{"--output", "DUMMY1", "--pos", "0x1080", "--output", "DUMMY2", "--pos", "0x2160"};
    const QStringList above{"--output", "DUMMY1", "--pos", "0x0",    "--output", "DUMMY0",
                            "--pos",    "0x1080", "--output", "DUMMY2", "--pos", "0x2160"};
    const QStringList left{"--output", "DUMMY1", "--pos",    "0x0",    "--output",
                           "DUMMY0",   "--pos",  "1920x0", "--output", "DUMMY2", "--pos", "3840x0"};
    const Case cases[] = {
        {"below, main", below, "DUMMY0", Rect(0, 0, 1600, 900), Rect(0, 900, 1920, 1080), Rect(0, 1980, 1920, 1080), true},
        {"below, other", below, "DUMMY1", Rect(0, 0, 1920, 1080), Rect(0, 1080, 1600, 900), Rect(0, 1980, 1920, 1080), false},
        {"above, main", above, "DUMMY0", Rect(0, 1080, 1600, 900), Rect(0, 0, 1920, 1080), Rect(0, 1980, 1920, 1080), false},
        {"above, other", above, "DUMMY1", Rect(0, 900, 1920, 1080), Rect(0, 0, 1600, 900), Rect(0, 1980, 1920, 1080), true},
        {"left, main", left, "DUMMY0", Rect(1920, 0, 1600, 900), Rect(0, 0, 1920, 1080), Rect(3520, 0, 1920, 1080), true},
        {"left, other", left, "DUMMY1", Rect(1600, 0, 1920, 1080), Rect(0, 0, 1600, 900), Rect(3520, 0, 1920, 1080), false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(probe->resetLayout());
        ASSERT_TRUE(probe->xrandr(k.layout));
        const std::vector<XProbe::Output> before = probe->connectedOutputs();
        const std::unique_ptr<Control> c = makeControl();
        c->confirmChanges = true;
        c->select(id(k.changed));
        const auto smaller = std::find_if(c->modes->begin(), c->modes->end(),
                                          [](const DisplayMode& m) { return m.width == 1600 && m.height == 900; });
        ASSERT_NE(smaller, c->modes->end());

        c->change(*smaller);
        EXPECT_EQ(*c->status, QString());
        ASSERT_TRUE(c->previous);
        clock.advance(3.5); // the settle passes; the countdown still runs
        EXPECT_GT(*c->seconds, 0);
        EXPECT_EQ(probe->output("DUMMY0").rect, k.dummy0);
        EXPECT_EQ(probe->output("DUMMY1").rect, k.dummy1);
        EXPECT_EQ(probe->output("DUMMY2").rect, k.dummy2);
        EXPECT_EQ(probe->primary(), probe->output("DUMMY0").id);

        if (k.keep) {
            c->finish(true);
            clock.advance(3.5);
            EXPECT_EQ(probe->output("DUMMY0").rect, k.dummy0);
            EXPECT_EQ(probe->output("DUMMY1").rect, k.dummy1);
            EXPECT_EQ(probe->output("DUMMY2").rect, k.dummy2);
        } else {
            clock.advance(12); // the countdown runs out
            EXPECT_FALSE(c->previous);
            clock.advance(3.5);
            const std::vector<XProbe::Output> after = probe->connectedOutputs();
            ASSERT_EQ(after.size(), before.size());
            for (std::size_t i = 0; i < before.size(); ++i) {
                EXPECT_EQ(after[i].rect, before[i].rect) << before[i].name.toStdString();
                EXPECT_EQ(after[i].mode, before[i].mode) << before[i].name.toStdString();
            }
        }
        EXPECT_EQ(*c->status, QString());
    }
}

// Moving only the middle output below the left one leaves the right one at (3840, 0),
// touching nothing: no re-flow can say where it goes, so the change is refused and the
// server is left as it was.
TEST_F(X11PlatformTest, ModeChangeWithAnOutputTouchingNothingIsRefusedAndChangesNothing)
{
    ASSERT_TRUE(probe->xrandr({"--output", "DUMMY1", "--pos", "0x1080"}));
    const std::vector<XProbe::Output> before = probe->connectedOutputs();
    const std::unique_ptr<Control> c = makeControl();
    c->confirmChanges = true;
    for (const char* name : {"DUMMY0", "DUMMY1"}) {
        c->select(id(name));
        const auto smaller = std::find_if(c->modes->begin(), c->modes->end(),
                                          [](const DisplayMode& m) { return m.width == 1600 && m.height == 900; });
        ASSERT_NE(smaller, c->modes->end());
        c->change(*smaller);
        EXPECT_EQ(*c->status, QStringLiteral("배치를 유지할 수 없어 전환하지 않았습니다.")) << name;
        EXPECT_FALSE(c->previous) << name;
        const std::vector<XProbe::Output> after = probe->connectedOutputs();
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(after[i].rect, before[i].rect) << before[i].name.toStdString();
            EXPECT_EQ(after[i].mode, before[i].mode) << before[i].name.toStdString();
        }
    }
}
