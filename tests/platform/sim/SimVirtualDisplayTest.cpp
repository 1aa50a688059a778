/*
 * Exercises the life of a virtual display in the simulator: creating an object, applying settings
 * to bring its display online, and destroying the object to take the display away. The display and
 * its screen are separate steps, since the screen can lag behind or never come. Time moves only
 * through the manual clock, so the tests advance it to release delayed screens and change signals.
 */
#include "SimFixture.h"

#include <QSignalSpy>

namespace {

class SimVirtual : public SimTest {
protected:
    SimVirtual()
    {
        sim.loadDefaultScene();
        // Work left on the clock by loading the scene runs here, so a spy made later counts only
        // signals from the test's own steps.
        clock.runPending();
    }

    static VirtualDisplayDescriptor descriptor(quint32 serial = 2)
    {
        VirtualDisplayDescriptor d;
        d.name = QStringLiteral("쿼르벨 HiDPI");
        // The limits are in pixels, so they are twice the 1512x982 points of the mode in
        // settings() to leave room for its 3024x1964 HiDPI form.
        d.maxPixelsWide = 2 * 1512;
        d.maxPixelsHigh = 2 * 982;
        d.vendorID = 0x5156;
        d.productID = 0x1001;
        d.serialNum = serial;
        return d;
    }
    static VirtualDisplaySettings settings(bool hiDPI = true)
    {
        return VirtualDisplaySettings{hiDPI, {VirtualDisplayMode{1512, 982, 60}}};
    }
    bool listed(DisplayID id) const
    {
        for (const Screen& s : sim.screens())
            if (s.screenNumber.toUInt() == id) return true;
        return false;
    }
};

TEST_F(SimVirtual, AppliedSettingsAddAHiDPIDisplayRightOfTheOthers)
{
    std::unique_ptr<VirtualDisplay> v = sim.create(descriptor());
    ASSERT_TRUE(v);
    // Creating the object brings nothing online: the ID stays 0 and the scene keeps its three
    // displays until settings are applied.
    EXPECT_EQ(v->displayID(), 0u);
    EXPECT_EQ(sim.onlineDisplayList().size(), 3u);
    ASSERT_TRUE(v->applySettings(settings()));

    const DisplayID id = v->displayID();
    EXPECT_EQ(id, 0x5000u);
    const SimDisplay* d = sim.find(id);
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->virtualDisplay);
    EXPECT_EQ(d->name, QStringLiteral("쿼르벨 HiDPI"));
    // The new display starts at the right edge of the rightmost one: 1512 + 3440 = 4952.
    EXPECT_EQ(sim.bounds(id), Rect(4952, 0, 1512, 982));
    const DisplayMode mode = *sim.currentMode(id);
    EXPECT_EQ(mode.pixelWidth, 3024u);
    EXPECT_EQ(mode.pixelHeight, 1964u);
    EXPECT_DOUBLE_EQ(mode.refreshRate, 60);
    EXPECT_TRUE(listed(id)); // no delay: its screen is there at once
    ASSERT_EQ(sim.virtualCreated.size(), 1u);
    EXPECT_EQ(sim.virtualCreated[0].serialNum, 2u);

    // The identity derives from vendor, product and serial number.
    std::unique_ptr<VirtualDisplay> same = sim.create(descriptor());
    std::unique_ptr<VirtualDisplay> other = sim.create(descriptor(3));
    // The && applies these in order, so "same" takes the next ID, 0x5001. It shares its UUID with
    // the first display although their IDs differ.
    ASSERT_TRUE(same->applySettings(settings()) && other->applySettings(settings()));
    EXPECT_EQ(same->displayID(), 0x5001u);
    EXPECT_EQ(sim.uuid(same->displayID()), sim.uuid(id));
    EXPECT_NE(sim.uuid(other->displayID()), sim.uuid(id));
    EXPECT_TRUE(sim.uuid(id).has_value());
}

TEST_F(SimVirtual, TheScreenAppearsAfterTheDelayOrNever)
{
    QSignalSpy spy(&sim.events(), &Events::screenParametersChanged);
    sim.virtualScreenDelay = 0.8;
    std::unique_ptr<VirtualDisplay> late = sim.create(descriptor());
    ASSERT_TRUE(late->applySettings(settings()));
    clock.advance(0.7);
    EXPECT_FALSE(listed(late->displayID()));
    EXPECT_EQ(spy.count(), 1); // the display itself
    // The total is now 0.9 s, past the 0.8 s delay; the check before it stood at 0.7 s.
    clock.advance(0.2);
    EXPECT_TRUE(listed(late->displayID()));
    EXPECT_EQ(spy.count(), 2); // its screen

    sim.virtualScreenDelay = -1;
    std::unique_ptr<VirtualDisplay> never = sim.create(descriptor(9));
    ASSERT_TRUE(never->applySettings(settings()));
    // A negative delay means no screen at all: even after an hour the display is online but
    // unlisted.
    clock.advance(3600);
    EXPECT_TRUE(sim.isOnline(never->displayID()));
    EXPECT_FALSE(listed(never->displayID()));
}

TEST_F(SimVirtual, DestroyingTheObjectRemovesTheDisplayAndItsMirroring)
{
    std::unique_ptr<VirtualDisplay> v = sim.create(descriptor());
    ASSERT_TRUE(v->applySettings(settings()));
    const DisplayID id = v->displayID();
    DisplayConfig config = 0;
    ASSERT_EQ(sim.begin(config), DisplayError::Success);
    ASSERT_EQ(sim.configureMirror(config, 1, id), DisplayError::Success);
    // Display 1 mirrors the virtual one, which also becomes main by sitting at (0, 0), so its
    // removal has to undo both.
    ASSERT_EQ(sim.configureOrigin(config, id, 0, 0), DisplayError::Success);
    ASSERT_EQ(sim.complete(config, ConfigureOption::ForSession), DisplayError::Success);
    EXPECT_EQ(sim.mirrorsDisplay(1), id);
    EXPECT_EQ(sim.mainDisplayID(), id);
    // Flushes the signals of the transaction, so the spy below sees only the removal.
    clock.runPending();

    QSignalSpy spy(&sim.events(), &Events::screenParametersChanged);
    v.reset();
    EXPECT_FALSE(sim.find(id));
    EXPECT_EQ(sim.mirrorsDisplay(1), 0u);
    EXPECT_FALSE(sim.isInMirrorSet(1));
    EXPECT_EQ(sim.mainDisplayID(), 1u);
    EXPECT_EQ(sim.screens().size(), 3u);
    clock.runPending();
    // Losing the display, the mirroring and the main role together gives a single signal, and the
    // state was already right before it was sent.
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(SimVirtual, Faults)
{
    sim.faults.virtualUnavailable = true;
    EXPECT_FALSE(sim.create(descriptor()));
    // A refused request is still recorded in virtualCreated.
    EXPECT_EQ(sim.virtualCreated.size(), 1u);

    sim.faults.virtualUnavailable = false;
    sim.faults.virtualApplyFails = true;
    std::unique_ptr<VirtualDisplay> v = sim.create(descriptor());
    EXPECT_FALSE(v->applySettings(settings()));
    EXPECT_EQ(v->displayID(), 0u);
    EXPECT_EQ(sim.displays.size(), 3u);
    sim.faults.virtualApplyFails = false;
    // An empty mode list is refused too. After both refusals the same object can still be applied
    // successfully below.
    EXPECT_FALSE(v->applySettings(VirtualDisplaySettings{true, {}}));

    // A system that does not give the HiDPI mode, and settings that do not ask for it.
    sim.virtualModeHiDPI = false;
    ASSERT_TRUE(v->applySettings(settings()));
    EXPECT_EQ(sim.currentMode(v->displayID())->pixelWidth, 1512u);
    sim.virtualModeHiDPI = true;
    std::unique_ptr<VirtualDisplay> plain = sim.create(descriptor(4));
    ASSERT_TRUE(plain->applySettings(settings(false)));
    // The doubled pixel width needs both the request and the system's support; with either
    // missing, 1512 points stay 1512 pixels.
    EXPECT_EQ(sim.currentMode(plain->displayID())->pixelWidth, 1512u);
}

TEST(SimVirtualLifetime, AnObjectOutlivingItsDesktopDoesNothing)
{
    // The clock and the object are declared outside the block, so both outlive the desktop, with
    // its delayed screen still pending on the clock.
    ManualClock clock;
    std::unique_ptr<VirtualDisplay> v;
    {
        SimDesktop sim(clock);
        sim.loadDefaultScene();
        sim.virtualScreenDelay = 1;
        v = sim.create(VirtualDisplayDescriptor{});
        ASSERT_TRUE(v->applySettings(VirtualDisplaySettings{true, {VirtualDisplayMode{800, 600, 60}}}));
    }
    clock.advance(5); // the delayed screen finds its desktop gone
    EXPECT_FALSE(v->applySettings(VirtualDisplaySettings{true, {VirtualDisplayMode{800, 600, 60}}}));
    // The destructor must also cope with a desktop that no longer exists.
    v.reset();
}

} // namespace
