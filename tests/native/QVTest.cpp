// The virtual HiDPI display's C entry points over the simulated desktop's virtual
// displays.

#include "SimFixture.h"
#include "native/QV.h"

namespace {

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
    EXPECT_EQ(d.serialNum, 42u);
    EXPECT_DOUBLE_EQ(d.widthMillimeters, 1720 * 0.24);
    EXPECT_DOUBLE_EQ(d.heightMillimeters, 720 * 0.24);

    const std::optional<DisplayMode> mode = sim.currentMode(id);
    ASSERT_TRUE(mode);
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
    EXPECT_EQ(QVCreate(0, 1080, 1), 0u);
    EXPECT_EQ(QVCreate(1920, 0, 1), 0u);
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
        const quint32 id = QVCreate(1920, 1080, 1);
        EXPECT_NE(id, 0u) << c.name;
        QVRelease();
    }
}

} // namespace
