/*
 * Checks the simulated displays outside of transactions: lookups, mode lists, direct mode changes,
 * the choice of the main display, and plugging and unplugging. Tests often set fields of a display
 * directly through sim.find and then ask sim what follows from them. Changes to the screens are
 * announced later, when the clock runs its pending work, so tests of the signal must run the clock
 * before they count.
 */
#include "SimFixture.h"

#include <QSignalSpy>

namespace {

class SimDisplays : public SimTest {
protected:
    // Running the pending work delivers the announcement caused by loading the scene, so a spy set
    // up in a test starts from a quiet state.
    SimDisplays() { sim.loadDefaultScene(); clock.runPending(); }
};

TEST_F(SimDisplays, DefaultSceneDescribesItsDisplays)
{
    EXPECT_EQ(sim.onlineDisplayList(), (std::vector<DisplayID>{1, 2, 3}));
    EXPECT_EQ(sim.mainDisplayID(), 1u);
    EXPECT_EQ(sim.bounds(1), Rect(0, 0, 1512, 982));
    EXPECT_EQ(sim.bounds(2), Rect(1512, 0, 3440, 1440));
    EXPECT_TRUE(sim.isBuiltin(1));
    EXPECT_FALSE(sim.isBuiltin(2));
    EXPECT_TRUE(sim.isActive(3));
    EXPECT_EQ(sim.uuid(1), QUuid::fromString(u"37D8832A-2D66-02CA-B9F7-8F30A301B230"));
    const DisplayMode current = *sim.currentMode(1);
    EXPECT_GT(current.pixelWidth, current.width); // a HiDPI mode
    EXPECT_TRUE(sim.find(3)->name.contains(QLatin1String("Sidecar")));
}

TEST_F(SimDisplays, UnknownDisplaysGiveNothing)
{
    // Each lookup has its own way to say nothing: a null rectangle, false, display 0 or an empty
    // optional.
    EXPECT_TRUE(sim.bounds(99).isNull());
    EXPECT_FALSE(sim.isOnline(99));
    EXPECT_FALSE(sim.isActive(99));
    EXPECT_FALSE(sim.isInMirrorSet(99));
    EXPECT_EQ(sim.mirrorsDisplay(99), 0u);
    EXPECT_FALSE(sim.uuid(99));
    EXPECT_FALSE(sim.currentMode(99));
    EXPECT_FALSE(sim.allModes(99, true));
    EXPECT_NE(sim.setDisplayMode(99, DisplayMode{}), DisplayError::Success);
}

TEST_F(SimDisplays, LowResolutionTwinsAreListedOnlyOnRequest)
{
    const auto plain = sim.allModes(1, false);
    const auto all = sim.allModes(1, true);
    ASSERT_TRUE(plain && all);
    EXPECT_EQ(*plain, sim.find(1)->modes);
    // The two twins come after the regular modes. The last one, number 102, has as many pixels as
    // points, which marks it as low resolution.
    ASSERT_EQ(all->size(), plain->size() + 2);
    EXPECT_EQ(all->back().ioModeID, 102);
    EXPECT_EQ(all->back().pixelWidth, all->back().width);
}

TEST_F(SimDisplays, DisplayWithoutUuid)
{
    sim.find(2)->uuid.reset();
    EXPECT_FALSE(sim.uuid(2).has_value());
}

TEST_F(SimDisplays, DirectModeSetTakesTheDisplaysOwnModeByNumber)
{
    DisplayMode request = sim.find(2)->modes[3]; // 1920 x 1080
    request.width = 5; // the system goes by the mode number, not by the caller's copy
    ASSERT_EQ(sim.setDisplayMode(2, request), DisplayError::Success);
    EXPECT_EQ(sim.bounds(2), Rect(1512, 0, 1920, 1080));
    EXPECT_EQ(sim.currentMode(2)->width, 1920u);

    DisplayMode foreign = sim.find(1)->modes[0];
    // Display 2 offers no mode 999, so the request is refused by its number.
    foreign.ioModeID = 999;
    EXPECT_NE(sim.setDisplayMode(2, foreign), DisplayError::Success);
    // The mode requested next is one display 2 does offer, so the refusal comes from the fault.
    sim.faults.setDisplayMode = true;
    EXPECT_NE(sim.setDisplayMode(2, sim.find(2)->modes[0]), DisplayError::Success);
    EXPECT_EQ(sim.currentMode(2)->width, 1920u);
    // Refused requests are recorded too: one success and two refusals make three.
    EXPECT_EQ(sim.directModeSets.size(), 3u);
    EXPECT_EQ(sim.directModeSets[0].first, 2u);
}

TEST_F(SimDisplays, MainIsTheDrawingDisplayAtTheOriginElseTheFirstDrawingOne)
{
    // An inactive display at the origin is not the main one.
    sim.find(1)->active = false;
    EXPECT_EQ(sim.mainDisplayID(), 2u);
    sim.find(1)->active = true;
    // With nobody at (0, 0) the first active display is chosen, which is display 1 again.
    sim.find(1)->origin = Point{10, 0};
    EXPECT_EQ(sim.mainDisplayID(), 1u);
    sim.displays.clear();
    EXPECT_EQ(sim.mainDisplayID(), 0u);
}

TEST_F(SimDisplays, UnplugAndPlug)
{
    // A flat table of 0.5 is easy to tell from an identity table, which ends at 1.
    std::vector<float> dark(1024, 0.5f);
    ASSERT_EQ(sim.write(1, 1024, dark.data(), dark.data(), dark.data()), DisplayError::Success);

    sim.unplug(1);
    EXPECT_FALSE(sim.isOnline(1));
    EXPECT_EQ(sim.onlineDisplayList(), (std::vector<DisplayID>{2, 3}));
    // The system keeps a display at the origin: the first remaining one moves there.
    EXPECT_EQ(sim.mainDisplayID(), 2u);
    EXPECT_EQ(sim.bounds(2).origin, (Point{0, 0}));
    // Display 2 moved from 1512 to 0, and display 3 moves along by the same amount: -1366 - 1512 =
    // -2878.
    EXPECT_EQ(sim.bounds(3).origin, (Point{-2878, 0}));
    EXPECT_EQ(sim.screens().size(), 2u);

    sim.plug(1);
    EXPECT_TRUE(sim.isOnline(1));
    EXPECT_EQ(sim.screens().size(), 3u);
    // A display that comes back has its hardware's identity tables again.
    std::vector<float> r(1024), g(1024), b(1024);
    quint32 n = 0;
    ASSERT_EQ(sim.read(1, 1024, r.data(), g.data(), b.data(), &n), DisplayError::Success);
    // This would read 0.5 if the table written before unplugging had survived.
    EXPECT_FLOAT_EQ(r[1023], 1.0f);
}

TEST_F(SimDisplays, UnpluggingAMasterEndsMirroringOntoIt)
{
    // Sets the mirroring directly, without a transaction, as just its end is tested here.
    sim.find(3)->mirrorOf = 2;
    EXPECT_TRUE(sim.isInMirrorSet(2));
    sim.unplug(2);
    EXPECT_EQ(sim.mirrorsDisplay(3), 0u);
    EXPECT_FALSE(sim.isInMirrorSet(3));
    EXPECT_EQ(sim.screens().size(), 2u); // display 3 shows its own picture again
}

TEST_F(SimDisplays, ScreenChangeIsPostedOncePerTurn)
{
    QSignalSpy spy(&sim.events(), &Events::screenParametersChanged);
    // The mode change, the completed transaction and the unplugging all happen in one turn and
    // must give a single signal.
    ASSERT_EQ(sim.setDisplayMode(2, sim.find(2)->modes[2]), DisplayError::Success);
    DisplayConfig config = 0;
    ASSERT_EQ(sim.begin(config), DisplayError::Success);
    ASSERT_EQ(sim.configureOrigin(config, 3, -1366, 100), DisplayError::Success);
    ASSERT_EQ(sim.complete(config, ConfigureOption::ForSession), DisplayError::Success);
    sim.unplug(3);
    EXPECT_EQ(spy.count(), 0); // not before the next turn
    clock.runPending();
    EXPECT_EQ(spy.count(), 1);

    // Gamma writes and changes that change nothing post nothing.
    std::vector<float> t(256, 0.7f);
    ASSERT_EQ(sim.write(2, 256, t.data(), t.data(), t.data()), DisplayError::Success);
    // Mode 2 in the list is already current, and the origin (1512, 0) below is where display 2
    // already stands.
    ASSERT_EQ(sim.setDisplayMode(2, sim.find(2)->modes[2]), DisplayError::Success);
    ASSERT_EQ(sim.begin(config), DisplayError::Success);
    ASSERT_EQ(sim.configureOrigin(config, 2, 1512, 0), DisplayError::Success);
    ASSERT_EQ(sim.complete(config, ConfigureOption::ForSession), DisplayError::Success);
    clock.runPending();
    EXPECT_EQ(spy.count(), 1);

    sim.plug(3);
    clock.runPending();
    EXPECT_EQ(spy.count(), 2);
}

} // namespace
