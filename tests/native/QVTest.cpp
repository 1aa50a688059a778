// The virtual HiDPI display's C entry points over the simulated desktop's virtual
// displays.

#include "SimFixture.h"
#include "native/QV.h"

namespace {

// Checks the calls that create virtual displays: QVCreate for a single doubled display, QVZone for
// two halves in separate slots. Both return a display ID, or 0 when refused. The created displays
// are held behind these functions between calls, so each fixture's destructor releases them to
// keep one test from blocking the next. The simulated desktop records every descriptor it
// receives, which lets the tests tell a request refused early from one that reached the platform.
class QVTest : public SimTest {
protected:
    QVTest() { sim.loadDefaultScene(); }
    ~QVTest() override { QVRelease(); }
};

TEST_F(QVTest, CreatesOneDoubledDisplayDescribedForItsTarget)
{
    const quint32 id = QVCreate(1720, 720, 41);
    ASSERT_NE(id, 0u);
    ASSERT_EQ(sim.virtualCreated.size(), 1u);
    const VirtualDisplayDescriptor& d = sim.virtualCreated[0];
    EXPECT_EQ(d.name, QStringLiteral("쿼르벨 HiDPI"));
    EXPECT_EQ(d.maxPixelsWide, 3440u);
    EXPECT_EQ(d.maxPixelsHigh, 1440u);
    EXPECT_EQ(d.vendorID, 0x5156u);
    EXPECT_EQ(d.productID, 0x1001u);
    // The target's ID plus one: 41 gives 42.
    EXPECT_EQ(d.serialNum, 42u);
    // Physical size is 0.24 mm per point, not per pixel: 1720 points give 412.8 mm.
    EXPECT_DOUBLE_EQ(d.widthMillimeters, 1720 * 0.24);
    EXPECT_DOUBLE_EQ(d.heightMillimeters, 720 * 0.24);

    const std::optional<DisplayMode> mode = sim.currentMode(id);
    ASSERT_TRUE(mode);
    // The mode ID is copied from the result, so it is not checked; size, pixels and rate are.
    EXPECT_EQ(*mode, (DisplayMode{mode->ioModeID, 1720, 720, 3440, 1440, 60}));

    QVRelease();
    EXPECT_EQ(sim.find(id), nullptr);
}

TEST_F(QVTest, RefusesASecondDisplayAndZeroSizesWithoutAsking)
{
    const quint32 first = QVCreate(1920, 1080, 1);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(QVCreate(1920, 1080, 1), 0u);
    QVRelease();
    // The slot was released just before, so this 0 comes from the zero width and not from a held
    // display.
    EXPECT_EQ(QVCreate(0, 1080, 1), 0u);
    EXPECT_EQ(QVCreate(1920, 0, 1), 0u);
    // Still only the first descriptor: none of the refused calls reached the platform.
    EXPECT_EQ(sim.virtualCreated.size(), 1u);
    EXPECT_NE(QVCreate(1280, 800, 1), 0u); // the slot is free again
}

TEST_F(QVTest, PlatformRefusalLeavesTheSlotEmpty)
{
    const struct {
        const char* name;
        std::function<void(SimFaults&)> fault;
    } cases[] = {
        {"no virtual displays", [](SimFaults& f) { f.virtualUnavailable = true; }},
        {"settings refused", [](SimFaults& f) { f.virtualApplyFails = true; }},
    };
    for (const auto& c : cases) {
        sim.faults = SimFaults{};
        c.fault(sim.faults);
        EXPECT_EQ(QVCreate(1920, 1080, 1), 0u) << c.name;
        sim.faults = SimFaults{};
        // The same call must now succeed. A slot left occupied by the failed attempt would return
        // 0 again.
        const quint32 id = QVCreate(1920, 1080, 1);
        EXPECT_NE(id, 0u) << c.name;
        QVRelease();
    }
}

} // namespace

namespace {

class QVZoneTest : public SimTest {
protected:
    QVZoneTest() { sim.loadDefaultScene(); } // display 1 is built in, display 2 is not
    ~QVZoneTest() override { QVEndZones(); }
};

TEST_F(QVZoneTest, TwoSlotsEachHeldUntilTheEnd)
{
    // Slots are 0 and 1, so 2 is refused, as are a zero width and a zero height.
    EXPECT_EQ(QVZone(2, 0, 1000, 1000, 2), 0u);
    EXPECT_EQ(QVZone(0, 0, 0, 1000, 2), 0u);
    EXPECT_EQ(QVZone(0, 0, 1000, 0, 2), 0u);
    EXPECT_TRUE(sim.virtualCreated.empty());

    const quint32 left = QVZone(0, 0, 1282, 2160, 2);
    ASSERT_NE(left, 0u);
    EXPECT_EQ(QVZone(0, 0, 1282, 2160, 2), 0u); // the slot is held
    const quint32 right = QVZone(1, 1, 3838, 2160, 2);
    ASSERT_NE(right, 0u);
    EXPECT_NE(left, right);
    ASSERT_EQ(sim.virtualCreated.size(), 2u);
    const VirtualDisplayDescriptor& d = sim.virtualCreated[0];
    EXPECT_EQ(d.name, QStringLiteral("쿼르벨 왼쪽"));
    // The maximum is doubled even for this standard half, 1282 to 2564, while its current mode
    // below stays at 1282 pixels.
    EXPECT_EQ(d.maxPixelsWide, 2564u);
    EXPECT_EQ(d.maxPixelsHigh, 4320u);
    EXPECT_DOUBLE_EQ(d.widthMillimeters, 307.68);
    EXPECT_DOUBLE_EQ(d.heightMillimeters, 518.4);
    EXPECT_EQ(d.vendorID, 0x5156u);
    // The product ID encodes the slot: 0x1010 for slot 0, 0x1011 for slot 1.
    EXPECT_EQ(d.productID, 0x1010u);
    EXPECT_EQ(d.serialNum, 3u);
    EXPECT_FALSE(d.hasPrimaries); // not a built-in display
    EXPECT_EQ(sim.virtualCreated[1].name, QStringLiteral("쿼르벨 오른쪽"));
    EXPECT_EQ(sim.virtualCreated[1].productID, 0x1011u);
    // A standard half has 1x pixels, a HiDPI half 2x.
    EXPECT_EQ(sim.currentMode(left)->pixelWidth, 1282u);
    // 3838 points doubled.
    EXPECT_EQ(sim.currentMode(right)->pixelWidth, 7676u);

    QVEndZones();
    EXPECT_EQ(sim.find(left), nullptr);
    EXPECT_EQ(sim.find(right), nullptr);
    QVEndZones(); // nothing held: nothing happens
    EXPECT_NE(QVZone(0, 0, 1282, 2160, 2), 0u);
}

TEST_F(QVZoneTest, BuiltInPanelsGiveTheirHalvesWideGamutPrimaries)
{
    // The last argument names display 1, the built-in one; the halves made for display 2 above
    // carry no primaries.
    ASSERT_NE(QVZone(0, 1, 600, 1508, 1), 0u);
    const VirtualDisplayDescriptor& d = sim.virtualCreated[0];
    ASSERT_TRUE(d.hasPrimaries);
    EXPECT_EQ(d.redPrimary, (Point{0.68, 0.32}));
    EXPECT_EQ(d.greenPrimary, (Point{0.265, 0.69}));
    EXPECT_EQ(d.bluePrimary, (Point{0.15, 0.06}));
    EXPECT_EQ(d.whitePoint, (Point{0.3127, 0.329}));
}

TEST_F(QVZoneTest, ARefusalLeavesTheSlotEmpty)
{
    sim.faults.virtualApplyFails = true;
    EXPECT_EQ(QVZone(0, 0, 1000, 1000, 2), 0u);
    sim.faults.virtualApplyFails = false;
    // Same slot and arguments as the refused call, so success shows that the failure did not keep
    // the slot.
    EXPECT_NE(QVZone(0, 0, 1000, 1000, 2), 0u);
}

} // namespace
