// Reading and writing a display's gamma tables through the simulated desktop.

#include "core/Curve.h"
#include "core/Tables.h"

#include "SimFixture.h"

#include <cmath>
#include <functional>
#include <set>
#include <string>

namespace {

// Exercises reading, writing and checking a display's three gamma tables, mostly on one simulated
// display that a test adds first and then alters through its tables or the fault settings.
// Curve::read sets the standard: a curve comes back only when the platform's answer is usable. The
// live check, which may look at fewer entries, is then held to the answer that a whole read
// followed by agrees would give.
constexpr DisplayID display = 901;

class CurvePlatform : public SimTest {
protected:
    // The display joins the list before resetGamma, which is given only its id. Tests call this
    // before live(), which dereferences the lookup without a check.
    SimDisplay& add(quint32 capacity)
    {
        SimDisplay d;
        d.id = display;
        d.name = QStringLiteral("Test");
        d.mode = DisplayMode{1, 1920, 1080, 1920, 1080, 60};
        d.modes = {d.mode};
        d.origin = Point{100000, 0};
        d.gammaCapacity = capacity;
        sim.displays.push_back(d);
        sim.resetGamma(display);
        return *sim.find(display);
    }
    const std::array<std::vector<float>, 3>& live() { return sim.find(display)->gamma; }
};

struct ReadFailure {
    std::string name;
    std::function<void(SimDesktop&)> setup;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const ReadFailure& f, std::ostream* os) { *os << f.name; }

class CurveReadFailure : public CurvePlatform, public ::testing::WithParamInterface<ReadFailure> {};

TEST_P(CurveReadFailure, GivesNone)
{
    // The display must exist before the setup runs: several setups dereference the lookup, and
    // UnknownDisplay removes the last display in the list, which is this one.
    add(256);
    GetParam().setup(sim);
    EXPECT_FALSE(Curve::read(display));
}

// These cases sit on the edges of what read accepts. Capacities 1 and 65537 fail, while 65536
// passes in ReadTakesTheLargestTables. A table whose last entry is exactly 0.1f fails, while the
// next float above it passes in ReadGivesTheLiveTables. The closing lambda turns each case name
// into the test's suffix, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Curve, CurveReadFailure,
    ::testing::Values(
        ReadFailure{"NoGamma", [](SimDesktop& s) { s.faults.capacity[display] = 0; }},
        ReadFailure{"CapacityOne", [](SimDesktop& s) { s.faults.capacity[display] = 1; }},
        ReadFailure{"CapacityTooLarge", [](SimDesktop& s) { s.faults.capacity[display] = 65537; }},
        ReadFailure{"OneSample", [](SimDesktop& s) { s.faults.sampleCount[display] = 1; }},
        ReadFailure{"ReadRefused", [](SimDesktop& s) { s.faults.gammaRead.insert(display); }},
        ReadFailure{"RedEndsAtOneTenth", [](SimDesktop& s) { s.find(display)->gamma[0].back() = 0.1f; }},
        ReadFailure{"GreenEndsAtOneTenth", [](SimDesktop& s) { s.find(display)->gamma[1].back() = 0.1f; }},
        ReadFailure{"BlueEndsDark", [](SimDesktop& s) { s.find(display)->gamma[2].back() = 0.0f; }},
        ReadFailure{"UnknownDisplay", [](SimDesktop& s) { s.displays.pop_back(); }}),
    [](const auto& info) { return info.param.name; });

// A platform that claims more samples than the tables it was given can hold.
class OverstatingGamma final : public Gamma {
public:
    quint32 capacity(DisplayID) const override { return 4; }
    DisplayError read(DisplayID, quint32 capacity, float* red, float* green, float* blue,
                      quint32* sampleCount) const override
    {
        // Only the entries that fit are filled; the count reported afterwards is one more, 5 for a
        // capacity of 4. A reader that believed it would run past its buffers.
        for (quint32 i = 0; i < capacity; ++i) red[i] = green[i] = blue[i] = 1.0f;
        *sampleCount = capacity + 1;
        return DisplayError::Success;
    }
    DisplayError write(DisplayID, quint32, const float*, const float*, const float*) override
    {
        return DisplayError::Failure;
    }
};

TEST(CurveRead, SampleCountBeyondCapacityGivesNone)
{
    OverstatingGamma gamma;
    Platform::Services services;
    services.gamma = &gamma;
    Platform overstating(services);
    // The platform is global and points at objects on this stack frame, so it is reset before they
    // go, and before the expectations run.
    setPlatform(&overstating);
    const std::optional<Curve> curve = Curve::read(display);
    // Equal to the four entries that the platform does deliver, so a matching prefix must not make
    // the live check say yes.
    const Curve white{{std::vector<float>(4, 1.0f), std::vector<float>(4, 1.0f), std::vector<float>(4, 1.0f)}};
    const bool agrees = Curve::liveAgrees(display, white);
    setPlatform(nullptr);
    EXPECT_FALSE(curve);
    EXPECT_FALSE(agrees);
}

// A platform that only reads whole tables gets the seam's own sampled read, which must
// place its samples as the simulated desktop's does.
class WholeReadsOnly final : public Gamma {
public:
    // Keeps a reference only, so the wrapped Gamma must outlive this object. readSamples is
    // deliberately not overridden: the call then lands in the base class, which has to work
    // through read.
    explicit WholeReadsOnly(const Gamma& g) : g_(g) {}
    quint32 capacity(DisplayID id) const override { return g_.capacity(id); }
    DisplayError read(DisplayID id, quint32 capacity, float* r, float* g, float* b, quint32* count) const override
    {
        return g_.read(id, capacity, r, g, b, count);
    }
    DisplayError write(DisplayID, quint32, const float*, const float*, const float*) override
    {
        return DisplayError::Failure;
    }

private:
    const Gamma& g_;
};

TEST_F(CurvePlatform, SampledReadsOfTheSeamAndOfTheSimulatedDesktopAgree)
{
    SimDisplay& d = add(1000);
    // Neighbouring entries differ by c + 3 steps of 1/999, apart from the wrap at 1000, so a
    // sample taken one place off shows. In table 0, entry 400 holds 1200 % 1000 = 200, that is
    // 200/999.
    for (std::size_t c = 0; c < 3; ++c)
        for (std::size_t j = 0; j < d.gamma[c].size(); ++j) d.gamma[c][j] = float(j * (c + 3) % 1000) / 999;
    const WholeReadsOnly whole(sim);
    // 600 asks for less than the 1000 entries the display has. With 2 entries in 16 parts many
    // samples fall on the same entry, and 0 parts leaves a single sample.
    for (const quint32 capacity : {1000u, 600u, 2u})
        for (const quint32 parts : {16u, 9u, 1u, 0u}) {
            SCOPED_TRACE(testing::Message() << capacity << " entries in " << parts << " parts");
            std::vector<float> a[3], b[3];
            for (std::size_t c = 0; c < 3; ++c) {
                // Dividing into parts gives parts + 1 sample places. The two fillers differ, so a
                // place that neither read writes cannot pass as equal.
                a[c].assign(parts + 1, -1);
                b[c].assign(parts + 1, -2);
            }
            quint32 countA = 0, countB = 0;
            ASSERT_EQ(sim.readSamples(display, capacity, parts, a[0].data(), a[1].data(), a[2].data(), &countA),
                      DisplayError::Success);
            ASSERT_EQ(whole.readSamples(display, capacity, parts, b[0].data(), b[1].data(), b[2].data(), &countB),
                      DisplayError::Success);
            EXPECT_EQ(countA, capacity);
            EXPECT_EQ(countA, countB);
            for (std::size_t c = 0; c < 3; ++c) EXPECT_EQ(a[c], b[c]) << c;
        }
}

TEST_F(CurvePlatform, ReadGivesTheLiveTables)
{
    add(256);
    // The smallest float above 0.1f, the darkest table end that read still accepts.
    sim.find(display)->gamma[2].back() = std::nextafter(0.1f, 1.0f);
    const std::optional<Curve> curve = Curve::read(display);
    ASSERT_TRUE(curve);
    ASSERT_EQ(curve->rgb.size(), 3u);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(curve->rgb[c], live()[c]);
}

TEST_F(CurvePlatform, ReadCutsToTheSampleCount)
{
    add(256);
    // The platform reports 100 samples for tables of 256, so only the first 100 entries may be
    // kept; the rest of the buffer is not data.
    sim.faults.sampleCount[display] = 100;
    const std::optional<Curve> curve = Curve::read(display);
    ASSERT_TRUE(curve);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(curve->rgb[c], std::vector<float>(live()[c].begin(), live()[c].begin() + 100));
}

TEST_F(CurvePlatform, ReadTakesTheLargestTables)
{
    add(65536);
    const std::optional<Curve> curve = Curve::read(display);
    ASSERT_TRUE(curve);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(curve->rgb[c].size(), 65536u);
}

TEST_F(CurvePlatform, WrittenTablesReadBack)
{
    add(256);
    const Curve base = *Curve::read(display);
    const Curve warm = base.adjusted([] {
        std::vector<double> v = neutral;
        v[6] = 60;
        v[0] = 80;
        return v;
    }());
    ASSERT_TRUE(warm.write(display));
    for (int c = 0; c < 3; ++c) EXPECT_EQ(live()[c], warm.rgb[c]);
    const std::optional<Curve> back = Curve::read(display);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->agrees(warm));
    // Shows that the adjustment is larger than the tolerance of agrees, without which the match
    // with warm would prove little.
    EXPECT_FALSE(back->agrees(base));
}

TEST_F(CurvePlatform, RefusedWriteIsFalse)
{
    add(256);
    // Only writing is refused, so the read on the next line still gives a curve to write.
    sim.faults.gammaWrite.insert(display);
    EXPECT_FALSE(Curve::read(display)->write(display));
}

TEST_F(CurvePlatform, TablesTooShortAreNeverWritten)
{
    add(256);
    const Curve base = *Curve::read(display);
    std::vector<float> shorter = base.rgb[0];
    shorter.pop_back();
    // No tables, two tables, and a green or a blue table one entry shorter than red.
    for (const Curve& bad : {Curve{}, Curve{{base.rgb[0], base.rgb[1]}}, Curve{{base.rgb[0], shorter, base.rgb[2]}},
                             Curve{{base.rgb[0], base.rgb[1], shorter}}})
        EXPECT_FALSE(bad.write(display));
    // The refusal must come before the platform is called, not from it.
    EXPECT_EQ(sim.gammaWrites[display], 0);
}

// The recovery's check reads only the entries it compares; its answer must be the one a
// whole read compared with `agrees` gives, wherever a change falls, at any table size.
TEST_F(CurvePlatform, LiveAgreesAnswersAsAWholeReadWouldWhereverAnEntryChanges)
{
    std::vector<double> warm = neutral;
    warm[6] = 60;
    int found = 0;
    // From the smallest accepted size to the largest. At 17 entries the sixteen parts are one
    // entry wide, so every entry is compared.
    for (quint32 n : {2u, 3u, 17u, 256u, 1000u, 4097u, 65536u}) {
        // Each size uses the same display id, so the previous display has to go first.
        sim.displays.clear();
        add(n);
        const Curve wanted = Curve::read(display)->adjusted(warm);
        ASSERT_TRUE(wanted.write(display));
        EXPECT_TRUE(Curve::liveAgrees(display, wanted)) << n;

        // Every compared entry, its neighbours, and both ends.
        std::set<quint32> places;
        // For 256 entries, s = 8 gives 8 * 255 / 16 = 127, with neighbours 126 and 128. Both ends
        // are clamped to the table, and the set drops the repeats that small tables produce.
        for (quint32 s = 0; s <= 16; ++s) {
            const quint32 at = quint32(quint64(s) * (n - 1) / 16);
            places.insert({at, at > 0 ? at - 1 : at, at + 1 < n ? at + 1 : at});
        }
        for (std::size_t c = 0; c < 3; ++c) {
            std::vector<float>& table = sim.find(display)->gamma[c];
            for (const quint32 at : places) {
                const float kept = table[at];
                // One large change, one fixed dark value and one small step. In a last entry, 0.05
                // is also below what read accepts, so there the whole read gives none and the
                // expected answer is no.
                for (const float changed : {kept * 0.5f, 0.05f, kept + 0.0119f}) {
                    table[at] = changed;
                    const std::optional<Curve> whole = Curve::read(display);
                    const bool expected = whole && whole->agrees(wanted);
                    // Counts the changes that matter. If every change stayed within the tolerance,
                    // a check that always said yes would pass the loop, which is why the total is
                    // tested at the end.
                    found += !expected;
                    EXPECT_EQ(Curve::liveAgrees(display, wanted), expected)
                        << n << " entries, table " << c << ", entry " << at << " set to " << changed;
                }
                // Put back so that the next place is tested with a single changed entry.
                table[at] = kept;
            }
        }
    }
    EXPECT_GT(found, 400) << "hardly any change made the tables disagree";
}

struct LiveFault {
    std::string name;
    std::function<void(SimDesktop&)> setup;
};

void PrintTo(const LiveFault& f, std::ostream* os) { *os << f.name; }

// The parameter is applied after the reference curves have been read, so the fault touches only
// the checks.
class CurveLiveAgreesUnderFault : public CurvePlatform, public ::testing::WithParamInterface<LiveFault> {};

// Against the display's own curve and one that is not, under what a platform may report.
TEST_P(CurveLiveAgreesUnderFault, AnswersAsAWholeReadWould)
{
    add(256);
    std::vector<double> dark = neutral;
    dark[0] = 60;
    // Read while the display still works; after the setup there may be nothing to read.
    const Curve shown = *Curve::read(display);
    const Curve other = shown.adjusted(dark);
    GetParam().setup(sim);
    // A difference of counters, since the read above has already been counted. A capacity refused
    // up front may cost no read call at all, and the live check must then make none either.
    int reads = sim.gammaReads[display];
    const std::optional<Curve> whole = Curve::read(display);
    const int wholeReads = sim.gammaReads[display] - reads;
    reads = sim.gammaReads[display];
    // The third curve is what the faulty platform itself delivers, for instance only 100 entries
    // under FewerSamples, so the check also meets a curve cut to the reported size. Without a
    // whole read it falls back to the shown curve, and the answer must be no.
    for (const Curve& wanted : {shown, other, whole.value_or(shown)})
        EXPECT_EQ(Curve::liveAgrees(display, wanted), whole && whole->agrees(wanted));
    EXPECT_EQ(sim.gammaReads[display] - reads, 3 * wholeReads) << "a read call per check where a whole read makes one";
}

// Covers refused reads, capacities and counts that contradict the tables, and bad entries.
// GreenNaN hits entry 8 * 255 / 16 = 127, one of the places compared in a table of 256, because a
// NaN in an entry that is skipped would prove nothing.
INSTANTIATE_TEST_SUITE_P(
    Curve, CurveLiveAgreesUnderFault,
    ::testing::Values(
        LiveFault{"NoFault", [](SimDesktop&) {}},
        LiveFault{"NoGamma", [](SimDesktop& s) { s.faults.capacity[display] = 0; }},
        LiveFault{"CapacityOne", [](SimDesktop& s) { s.faults.capacity[display] = 1; }},
        LiveFault{"CapacityTooLarge", [](SimDesktop& s) { s.faults.capacity[display] = 65537; }},
        LiveFault{"CapacityBelowTheTables", [](SimDesktop& s) { s.faults.capacity[display] = 100; }},
        LiveFault{"OneSample", [](SimDesktop& s) { s.faults.sampleCount[display] = 1; }},
        LiveFault{"FewerSamples", [](SimDesktop& s) { s.faults.sampleCount[display] = 100; }},
        LiveFault{"MoreSamplesThanTheTables", [](SimDesktop& s) { s.faults.sampleCount[display] = 5000; }},
        LiveFault{"ShorterTablesCountedAsLonger",
                  [](SimDesktop& s) {
                      // The tables really end at 200 while the count still claims 256, so the two
                      // disagree within the capacity.
                      for (auto& table : s.find(display)->gamma) table.resize(200);
                      s.faults.sampleCount[display] = 256;
                  }},
        LiveFault{"ReadRefused", [](SimDesktop& s) { s.faults.gammaRead.insert(display); }},
        LiveFault{"NeverSet", [](SimDesktop& s) {
                      // The display stays connected but has no entries at all.
                      for (auto& table : s.find(display)->gamma) table.clear();
                  }},
        LiveFault{"BlueEndsDark", [](SimDesktop& s) { s.find(display)->gamma[2].back() = 0.1f; }},
        LiveFault{"GreenNaN", [](SimDesktop& s) { s.find(display)->gamma[1][8 * 255 / 16] = std::nanf(""); }},
        LiveFault{"Offline", [](SimDesktop& s) { s.unplug(display); }}),
    [](const auto& info) { return info.param.name; });

} // namespace
