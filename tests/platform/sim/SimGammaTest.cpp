/*
 * Checks reading and writing of the gamma tables that sim keeps for each display. A table starts
 * as an identity ramp as long as the display's capacity, a write replaces it with as many entries
 * as were given, and a reset restores the ramp. Reads and write attempts are counted per display,
 * and sim.faults can make calls fail, alter reported sizes or spoil what is read back.
 */
#include "SimFixture.h"

#include <cmath>

namespace {

struct Tables {
    explicit Tables(std::size_t n, float value = 0) : r(n, value), g(n, value), b(n, value) {}
    std::vector<float> r, g, b;
};

class SimGamma : public SimTest {
protected:
    SimGamma() { sim.loadDefaultScene(); }

    DisplayError readInto(DisplayID id, Tables& t, quint32& count)
    {
        // The size of r is passed for all three channels, so the tables must be equally long, as
        // the constructor makes them. count receives the number of entries delivered.
        return sim.read(id, quint32(t.r.size()), t.r.data(), t.g.data(), t.b.data(), &count);
    }
};

TEST_F(SimGamma, TablesStartAsIdentityOfTheDisplaysCapacity)
{
    EXPECT_EQ(sim.capacity(1), 1024u);
    EXPECT_EQ(sim.capacity(2), 256u);
    // An identity table lies between 0 and 1, so an entry still at -1 was not filled.
    Tables t(1024, -1);
    quint32 count = 0;
    ASSERT_EQ(readInto(1, t, count), DisplayError::Success);
    EXPECT_EQ(count, 1024u);
    EXPECT_FLOAT_EQ(t.r[0], 0);
    // Entry i is i / (capacity - 1), so entry 512 of 1024 is 512 / 1023, about 0.5005.
    EXPECT_FLOAT_EQ(t.g[512], 512.0f / 1023);
    EXPECT_FLOAT_EQ(t.b[1023], 1);

    // A smaller buffer is filled up to its size only.
    Tables small(16, -1);
    ASSERT_EQ(readInto(1, small, count), DisplayError::Success);
    EXPECT_EQ(count, 16u);
    EXPECT_EQ(sim.gammaReads[1], 2);
}

TEST_F(SimGamma, WrittenTablesReadBackExactly)
{
    Tables w(256);
    // Each channel has its own scale, so channels that were swapped would be noticed.
    for (std::size_t i = 0; i < 256; ++i) {
        w.r[i] = float(i) / 255 * 0.9f;
        w.g[i] = float(i) / 255 * 0.8f;
        w.b[i] = float(i) / 255 * 0.7f;
    }
    // A write shorter than the capacity stores what it gives.
    ASSERT_EQ(sim.write(1, 256, w.r.data(), w.g.data(), w.b.data()), DisplayError::Success);
    Tables t(1024, -1);
    quint32 count = 0;
    ASSERT_EQ(readInto(1, t, count), DisplayError::Success);
    ASSERT_EQ(count, 256u);
    EXPECT_EQ(std::vector<float>(t.r.begin(), t.r.begin() + 256), w.r);
    EXPECT_EQ(std::vector<float>(t.g.begin(), t.g.begin() + 256), w.g);
    EXPECT_EQ(std::vector<float>(t.b.begin(), t.b.begin() + 256), w.b);
    EXPECT_EQ(sim.gammaWrites[1], 1);

    sim.resetGamma(1);
    ASSERT_EQ(readInto(1, t, count), DisplayError::Success);
    // The reset returns to the full capacity of 1024, not to the 256 entries last written.
    EXPECT_EQ(count, 1024u);
}

TEST_F(SimGamma, RefusedWritesChangeNothingAndAreCounted)
{
    // A capacity of 0 makes display 3 one without gamma.
    sim.find(3)->gammaCapacity = 0;
    struct Case {
        const char* what;
        DisplayID id;
        quint32 count;
        // Runs just before its own case. The injected failure stays set afterwards, so that case
        // has to come last, or it would hide the reasons of other cases on display 2.
        std::function<void()> arrange;
    } cases[] = {
        {"count 0", 2, 0, [] {}},
        {"count above capacity", 2, 257, [] {}},
        {"unknown display", 42, 16, [] {}},
        {"display without gamma", 3, 16, [] {}},
        {"injected failure", 2, 256, [this] { sim.faults.gammaWrite.insert(2); }},
    };
    // 300 entries cover the largest count tried, 257, so that case does not point past the buffer.
    Tables w(300, 0.25f);
    for (const Case& c : cases) {
        c.arrange();
        const int before = sim.gammaWrites[c.id];
        EXPECT_NE(sim.write(c.id, c.count, w.r.data(), w.g.data(), w.b.data()), DisplayError::Success) << c.what;
        EXPECT_EQ(sim.gammaWrites[c.id], before + 1) << c.what;
    }
    Tables t(256, -1);
    quint32 count = 0;
    ASSERT_EQ(readInto(2, t, count), DisplayError::Success);
    // Still the end of the identity ramp; a write that got through would have left 0.25.
    EXPECT_FLOAT_EQ(t.r[255], 1);
}

TEST_F(SimGamma, ReadFaultsAndReportedOverrides)
{
    Tables t(1024);
    quint32 count = 0;
    sim.faults.gammaRead.insert(2);
    EXPECT_NE(readInto(2, t, count), DisplayError::Success);
    EXPECT_NE(readInto(42, t, count), DisplayError::Success);
    // Display 1 has no fault set, so the missing green table alone causes the refusal.
    EXPECT_NE(sim.read(1, 1024, t.r.data(), nullptr, t.b.data(), &count), DisplayError::Success);

    // Overrides are reported as they are, including 0, 1 and 65537, so a caller has to check the
    // range itself.
    for (quint32 reported : {0u, 1u, 65537u}) {
        sim.faults.capacity[1] = reported;
        EXPECT_EQ(sim.capacity(1), reported);
    }
    // Clears the overrides, so display 1 has its real capacity of 1024 in the reads below.
    sim.faults.capacity.clear();
    EXPECT_EQ(sim.capacity(42), 0u);

    sim.faults.sampleCount[1] = 1;
    ASSERT_EQ(readInto(1, t, count), DisplayError::Success);
    EXPECT_EQ(count, 1u);
    // A reported count never exceeds the caller's tables.
    sim.faults.sampleCount[1] = 5000;
    ASSERT_EQ(readInto(1, t, count), DisplayError::Success);
    EXPECT_EQ(count, 1024u);
}

TEST_F(SimGamma, ADisplayThatDoesNotKeepItsTablesReadsBackOtherValues)
{
    // The write itself succeeds, so the difference shows only when the tables are read back.
    sim.faults.readBackDiffers.insert(2);
    Tables identity(256);
    for (std::size_t i = 0; i < 256; ++i) identity.r[i] = identity.g[i] = identity.b[i] = float(i) / 255;
    ASSERT_EQ(sim.write(2, 256, identity.r.data(), identity.g.data(), identity.b.data()), DisplayError::Success);
    Tables t(256);
    quint32 count = 0;
    ASSERT_EQ(readInto(2, t, count), DisplayError::Success);
    // Entry 191 was written as 191 / 255, about 0.75, and must come back more than 0.05 away from
    // that.
    EXPECT_GT(std::fabs(t.g[191] - identity.g[191]), 0.05f);
    EXPECT_GT(std::fabs(t.b[255] - identity.b[255]), 0.05f);
}

} // namespace
