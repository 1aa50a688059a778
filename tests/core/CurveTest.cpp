// The colour mathematics: adjusting a base curve by a vector, comparing curves, and the
// stored form of a curve. Pure value code, no platform.

#include "core/Curve.h"
#include "core/Tables.h"

#include <QByteArrayView>
#include <QCryptographicHash>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <utility>

namespace {

using Table = std::vector<float>;

// Entry j is (j / (n - 1)) raised to power, so ramp(3, 2.2) holds 0, about 0.218 and 1. A length
// of 0 gives an empty table; a length of 1 would divide 0 by 0, so one-entry tables are written
// out by hand in the tests.
Table ramp(std::size_t n, double power = 1)
{
    Table t(n);
    for (std::size_t j = 0; j < n; ++j) t[j] = float(std::pow(double(j) / double(n - 1), power));
    return t;
}

// All three channels are equal, so a difference between channels in a result comes from the
// adjustment and not from the base.
Curve identity(std::size_t n) { return Curve{{ramp(n), ramp(n), ramp(n)}}; }
// A display-like base: gamma 2.2, so interpolating at the wrong place shows.
Curve curved(std::size_t n) { return Curve{{ramp(n, 2.2), ramp(n, 2.2), ramp(n, 2.2)}}; }

std::vector<double> with(std::initializer_list<std::pair<int, double>> changes)
{
    // Starting from the neutral vector leaves every control not listed without effect, so a case
    // isolates the ones it names. The indices must lie within neutral, as they are not checked.
    std::vector<double> v = neutral;
    for (const auto& [index, value] : changes) v[std::size_t(index)] = value;
    return v;
}

// The base looked up at a level in 0...1 by linear interpolation, in double precision.
double at(const Table& base, double level)
{
    // The position is counted in steps between entries: with 3 entries, level 0.75 gives p = 1.5,
    // so k = 1 and the result lies halfway between entries 1 and 2.
    const double p = level * double(base.size() - 1);
    const std::size_t k = std::size_t(p);
    // Level 1 lands exactly on the last entry, which has no right neighbour to read.
    if (k + 1 >= base.size()) return base.back();
    return base[k] + (base[k + 1] - base[k]) * (p - double(k));
}

// Compares the tables as raw bytes, so -0.0 differs from 0.0 and a NaN equals a NaN of the same
// bits, neither of which == would give. Stamps are left out, since two curves with equal tables
// still carry different ones.
bool sameBits(const Curve& a, const Curve& b)
{
    if (a.rgb.size() != b.rgb.size()) return false;
    for (std::size_t c = 0; c < a.rgb.size(); ++c) {
        if (a.rgb[c].size() != b.rgb[c].size()) return false;
        // The data pointer of an empty vector may be null, which memcmp does not accept even for a
        // length of zero.
        if (!a.rgb[c].empty() && std::memcmp(a.rgb[c].data(), b.rgb[c].data(), a.rgb[c].size() * sizeof(float)) != 0)
            return false;
    }
    return true;
}

// The input level that entry i stands for, from 0 at the first entry to 1 at the last. The table
// needs at least two entries.
double input(const Table& t, std::size_t i) { return double(i) / double(t.size() - 1); }

// ---- adjusted: what single controls do ------------------------------------------------

struct AdjustCase {
    // Becomes part of the test's name, so it must be unique among the cases and hold only
    // characters that are valid there.
    std::string name;
    std::vector<double> vector;
    Curve base;
    // Checks the output against the base; gtest assertions inside.
    std::function<void(const Curve& out, const Curve& base)> check;
};

// Holds for controls that only multiply the level: entry i must equal the base looked up at scale
// times its own input. A failing assertion leaves this helper alone, and the calling check goes on
// with the next channel.
void expectResampled(const Table& out, const Table& base, double scale, double tolerance = 2e-6)
{
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR(out[i], at(base, scale * input(out, i)), tolerance) << "entry " << i;
}

// The default tolerance of 0 asks for equal values. Callers pass 1e-7f where a rounding step in
// the last place is acceptable.
void expectSame(const Table& out, const Table& base, float tolerance = 0)
{
    ASSERT_EQ(out.size(), base.size());
    for (std::size_t i = 0; i < out.size(); ++i) ASSERT_NEAR(out[i], base[i], tolerance) << "entry " << i;
}

std::vector<AdjustCase> adjustCases()
{
    return {
        {"Brightness50HalvesEveryLevel", with({{0, 50}}), identity(1024),
         [](const Curve& out, const Curve& base) {
             for (int c = 0; c < 3; ++c) expectResampled(out.rgb[c], base.rgb[c], 0.5);
         }},
        {"Contrast80CutsBothEnds", with({{1, 80}}), identity(1024),
         [](const Curve& out, const Curve&) {
             // The level becomes (x - 0.5) * 1.8 + 0.5, which reaches 0 at x = 0.5 - 0.5 / 1.8 =
             // 0.2222 and 1 at x = 0.7778. Beyond these the clamp must give the end values
             // exactly, hence the equality checks.
             for (int c = 0; c < 3; ++c) {
                 const Table& t = out.rgb[c];
                 for (std::size_t i = 0; i < t.size(); ++i) {
                     const double x = input(t, i);
                     if (x <= 0.2222) {
                         ASSERT_EQ(t[i], 0.0f) << "entry " << i;
                     }
                     if (x >= 0.7778) {
                         ASSERT_EQ(t[i], 1.0f) << "entry " << i;
                     }
                 }
                 // Between the cut-offs the slope is 1.8 around the middle.
                 EXPECT_NEAR(t[t.size() / 2], 0.5 + 1.8 * (input(t, t.size() / 2) - 0.5), 1e-6);
             }
         }},
        {"BlackLevel40StartsAtBaseOfPointFour", with({{5, 40}}), curved(1024),
         [](const Curve& out, const Curve& base) {
             // With index 5 at 40 the level runs from 0.4 to 1 instead of from 0 to 1, so the last
             // entry must stay exactly the base's.
             for (int c = 0; c < 3; ++c) {
                 EXPECT_NEAR(out.rgb[c].front(), at(base.rgb[c], 0.4), 1e-6);
                 EXPECT_EQ(out.rgb[c].back(), base.rgb[c].back());
             }
         }},
        {"WhiteLevel50EndsAtBaseOfHalf", with({{4, 50}}), curved(1024),
         [](const Curve& out, const Curve& base) {
             // Index 4 scales the far end: the level runs from 0 to 0.5, and the first entry is
             // untouched.
             for (int c = 0; c < 3; ++c) {
                 EXPECT_EQ(out.rgb[c].front(), base.rgb[c].front());
                 EXPECT_NEAR(out.rgb[c].back(), at(base.rgb[c], 0.5), 1e-6);
             }
         }},
        {"PositiveTintLowersGreenOnly", with({{13, 30}}), curved(1024),
         [](const Curve& out, const Curve& base) {
             // A tint of 30 multiplies green by 1 - 30 / 100 = 0.7; the other two channels keep a
             // factor of 1.
             expectSame(out.rgb[0], base.rgb[0], 1e-7f);
             expectResampled(out.rgb[1], base.rgb[1], 0.7);
             expectSame(out.rgb[2], base.rgb[2], 1e-7f);
         }},
        {"NegativeTintLowersRedAndBlue", with({{13, -30}}), curved(1024),
         [](const Curve& out, const Curve& base) {
             expectResampled(out.rgb[0], base.rgb[0], 0.7);
             expectSame(out.rgb[1], base.rgb[1], 1e-7f);
             expectResampled(out.rgb[2], base.rgb[2], 0.7);
         }},
        {"Temperature100LowersBlueAndAQuarterOfGreen", with({{6, 100}}), identity(1024),
         [](const Curve& out, const Curve& base) {
             // Blue takes the full shift, 1 - 100 / 300 = 2/3, and green a quarter of it, 1 - 25 /
             // 300, which is written here as 1 - 100 / 1200.
             expectResampled(out.rgb[0], base.rgb[0], 1);
             expectResampled(out.rgb[1], base.rgb[1], 1 - 100.0 / 1200);
             expectResampled(out.rgb[2], base.rgb[2], 2.0 / 3);
         }},
        {"NegativeTemperatureLowersRed", with({{6, -100}}), identity(1024),
         [](const Curve& out, const Curve& base) {
             // Red and blue change places with the sign, while green depends on the magnitude only
             // and so has the same factor as at +100.
             expectResampled(out.rgb[0], base.rgb[0], 2.0 / 3);
             expectResampled(out.rgb[1], base.rgb[1], 1 - 100.0 / 1200);
             expectResampled(out.rgb[2], base.rgb[2], 1);
         }},
        {"ChannelGainActsOnItsChannel", with({{11, -50}}), curved(1024),
         [](const Curve& out, const Curve& base) {
             expectSame(out.rgb[0], base.rgb[0]);
             expectResampled(out.rgb[1], base.rgb[1], 0.5);
             expectSame(out.rgb[2], base.rgb[2]);
         }},
        {"PositiveGammaRaisesMidtones", with({{2, 20}}), identity(1024),
         [](const Curve& out, const Curve&) {
             // The exponent is 2 to the power -20 / 100, about 0.871. Being below 1 it raises the
             // middle, 0.5 becoming about 0.547, and leaves 0 and 1 in place.
             const double e = std::pow(2.0, -0.2);
             for (int c = 0; c < 3; ++c)
                 for (std::size_t i = 0; i < out.rgb[c].size(); i += 31)
                     ASSERT_NEAR(out.rgb[c][i], std::pow(input(out.rgb[c], i), e), 2e-6) << "entry " << i;
         }},
        {"ChannelGammasAddToTheCommonOne", with({{2, 30}, {7, -30}, {9, 20}}), identity(1024),
         [](const Curve& out, const Curve& base) {
             // The common and channel values are summed before the power of two is taken: red has
             // 30 - 30 = 0, green 30 and blue 30 + 20 = 50.
             const std::size_t mid = 512;
             EXPECT_NEAR(out.rgb[0][mid], base.rgb[0][mid], 1e-6); // exponent exactly 1
             EXPECT_NEAR(out.rgb[1][mid], std::pow(input(base.rgb[1], mid), std::pow(2.0, -0.3)), 2e-6);
             EXPECT_NEAR(out.rgb[2][mid], std::pow(input(base.rgb[2], mid), std::pow(2.0, -0.5)), 2e-6);
         }},
        {"NegativeLiftClampsAtBlack", with({{14, -30}, {15, -30}, {16, -30}}), curved(1024),
         [](const Curve& out, const Curve&) {
             // At black the lift gives 0 - 0.3, which must be clamped before the exponent is
             // applied, as a negative number raised to a fractional power is NaN.
             for (int c = 0; c < 3; ++c) EXPECT_EQ(out.rgb[c].front(), 0.0f);
         }},
        {"PositiveLiftRaisesBlackOfItsChannel", with({{14, 30}}), curved(1024),
         [](const Curve& out, const Curve& base) {
             // Lift adds 0.3 * (1 - y), so it is strongest at black, giving 0.3, and vanishes at
             // white, where the last entry stays exact.
             EXPECT_NEAR(out.rgb[0].front(), at(base.rgb[0], 0.3), 1e-6);
             EXPECT_EQ(out.rgb[0].back(), base.rgb[0].back());
             expectSame(out.rgb[1], base.rgb[1]);
             expectSame(out.rgb[2], base.rgb[2]);
         }},
        {"ContrastClampsBeforeLift", with({{1, 80}, {14, 30}}), curved(1024),
         [](const Curve& out, const Curve& base) {
             // Contrast alone takes black to -0.5 * 1.8 + 0.5 = -0.4. Clamped to 0 first, the lift
             // then gives 0.3; without that clamp it would give -0.4 + 0.3 * 1.4 = 0.02.
             EXPECT_NEAR(out.rgb[0].front(), at(base.rgb[0], 0.3), 1e-6);
             EXPECT_EQ(out.rgb[1].front(), 0.0f);
         }},
        {"LiftClampsBeforeBlackLevel", with({{5, 40}, {16, -30}}), curved(1024),
         [](const Curve& out, const Curve& base) {
             // The lift takes blue's black to -0.3, which is clamped to 0, so the black level
             // gives 0.4. Unclamped, 0.4 + 0.6 * -0.3 would give 0.22.
             EXPECT_NEAR(out.rgb[2].front(), at(base.rgb[2], 0.4), 1e-6);
             EXPECT_NEAR(out.rgb[2].back(), base.rgb[2].back(), 1e-6);
         }},
        {"SmallTintLeavesOtherChannelsExact", with({{13, 5}}), identity(1024),
         [](const Curve& out, const Curve& base) {
             // No tolerance is allowed here: the untouched channels must come back with the base's
             // own values, not merely close to them.
             expectSame(out.rgb[0], base.rgb[0]);
             expectSame(out.rgb[2], base.rgb[2]);
             EXPECT_NEAR(out.rgb[1].back(), 0.95, 0.001);
         }},
        {"FullLevelUsesTheLastEntryOnly", with({{3, 70}, {10, 80}, {11, 80}, {12, 80}}),
         Curve{{{0.0f, 0.2f, 0.6f}, {0.0f, 0.3f, 0.7f}, {0.0f, 0.4f, 0.8f}}},
         [](const Curve& out, const Curve& base) {
             // A factor of 1.7 × 1.8 puts the middle input and everything above it at the end.
             for (int c = 0; c < 3; ++c) {
                 // The middle level is 0.5 * 3.06 = 1.53, clamped to 1. Equality shows that no
                 // share of the entry below is blended in and nothing past the end is read.
                 EXPECT_EQ(out.rgb[c][1], base.rgb[c][2]);
                 EXPECT_EQ(out.rgb[c][2], base.rgb[c][2]);
             }
         }},
        {"TablesKeepTheirOwnLengths", with({{0, 80}}), Curve{{ramp(256), ramp(17), ramp(1024)}},
         [](const Curve& out, const Curve& base) {
             // Each channel is measured against its own length, so 0.8 must hold for 256, 17 and
             // 1024 entries within one curve.
             for (int c = 0; c < 3; ++c) expectResampled(out.rgb[c], base.rgb[c], 0.8);
         }},
    };
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// AdjustCase. Failures then show the case's name instead of a dump of its bytes.
void PrintTo(const AdjustCase& c, std::ostream* os) { *os << c.name; }

class Adjusting : public ::testing::TestWithParam<AdjustCase> {};

TEST_P(Adjusting, GivesTheExpectedTables)
{
    const AdjustCase& c = GetParam();
    const Curve out = c.base.adjusted(c.vector);
    // The checks index three channels and assume matching lengths, so both are asserted before
    // they run.
    ASSERT_EQ(out.rgb.size(), 3u);
    for (int ch = 0; ch < 3; ++ch) ASSERT_EQ(out.rgb[ch].size(), c.base.rgb[ch].size());
    c.check(out, c.base);
}

INSTANTIATE_TEST_SUITE_P(Curve, Adjusting, ::testing::ValuesIn(adjustCases()),
                         [](const auto& info) { return info.param.name; });

// ---- adjusted: properties over the limits --------------------------------------------

TEST(CurveAdjusted, EveryLimitKeepsTablesRisingWithinRange)
{
    for (const Curve& base : {identity(256), curved(1024)}) {
        for (std::size_t i = 0; i < neutral.size(); ++i) {
            for (double end : {limits[i].lower, limits[i].upper}) {
                std::vector<double> v = neutral;
                // One control at a time goes to the end of its range while the others stay
                // neutral, so a failure points to a single index.
                v[i] = end;
                const Curve out = base.adjusted(v);
                SCOPED_TRACE("index " + std::to_string(i) + " at " + std::to_string(end));
                bool changed = false;
                for (int c = 0; c < 3; ++c) {
                    const Table& t = out.rgb[c];
                    ASSERT_EQ(t.size(), base.rgb[c].size());
                    for (std::size_t j = 0; j < t.size(); ++j) {
                        // NaN would fail the range comparisons as well; isfinite states the
                        // requirement outright.
                        ASSERT_TRUE(std::isfinite(t[j]) && t[j] >= 0 && t[j] <= 1) << "entry " << j;
                        if (j > 0) {
                            ASSERT_GE(t[j], t[j - 1]) << "entry " << j;
                        }
                        changed = changed || t[j] != base.rgb[c][j];
                    }
                }
                // Every control does something at the end that is not its neutral value.
                EXPECT_EQ(changed, end != neutral[i]);
            }
        }
    }
}

// Tables of one length are adjusted in one pass that shares work between channels with the
// same lift and exponent; the result must be what each channel gives on its own.
TEST(CurveAdjusted, ChannelsDoNotDependOnEachOther)
{
    // Green and blue get the same lift, 5, and the same exponent value, 25, while red has 12 and
    // 25 - 10 = 15. Both the shared and the separate path are therefore taken.
    const std::vector<double> v = with({{0, 90}, {2, 25}, {7, -10}, {14, 12}, {15, 5}, {16, 5}, {6, 40}});
    const Curve together = curved(1024).adjusted(v);
    for (int c = 0; c < 3; ++c) {
        Curve alone = curved(1024);
        // The channel after c is given the odd length, so channel c itself keeps its 1024 entries
        // and can be compared byte by byte.
        alone.rgb[std::size_t((c + 1) % 3)] = ramp(300); // another length: the channel goes alone
        const Curve out = alone.adjusted(v);
        EXPECT_EQ(std::memcmp(out.rgb[c].data(), together.rgb[c].data(), 1024 * sizeof(float)), 0) << "channel " << c;
    }
}

// The adjustment written entry by entry in the plainest form, as an oracle for the
// batched and shared passes of the real one.
Curve plainAdjusted(const Curve& base, const std::vector<double>& v)
{
    // The copy only supplies tables of the right lengths; each entry is overwritten below. The
    // base must have three tables of at least two entries, since L divides the input.
    Curve out = base;
    for (int c = 0; c < 3; ++c) {
        // A sum of 0 gives an exponent of exactly 1, and a sum of 100 gives 0.5.
        const double e = std::pow(2.0, -(v[2] + v[7 + c]) / 100);
        // Only reductions come out of this: a positive temperature lowers blue, a negative one
        // red, and either sign lowers green by a quarter as much.
        const double t = c == 0 ? std::min(0.0, v[6]) : c == 1 ? -0.25 * std::fabs(v[6]) : std::min(0.0, -v[6]);
        // All gains fold into one factor that is applied after the levels. The order of the
        // multiplications matters, because the result is compared bit for bit and another order
        // may round differently.
        const double F = (v[0] / 100) * (1 + v[3] / 100) * (1 + v[10 + c] / 100) * (1 + t / 300) * tintScale(v[13], c);
        const Table& B = base.rgb[c];
        const std::size_t L = B.size() - 1;
        for (std::size_t i = 0; i <= L; ++i) {
            const double x = double(i) / double(L);
            // The order of steps is part of the result: contrast and clamp, lift and clamp,
            // exponent, black and white level, then gain and a last clamp.
            const double y = std::min(1.0, std::max(0.0, (x - 0.5) * (1 + v[1] / 100) + 0.5));
            const double z = std::pow(std::max(0.0, y + (v[14 + c] / 100) * (1 - y)), e);
            const double w = (v[5] + (v[4] - v[5]) * z) / 100;
            // Gains can push the level above 1 and would then index past the table; this clamp
            // keeps p within 0 and L.
            const double o = std::min(1.0, std::max(0.0, w * F));
            const double p = o * double(L);
            const std::size_t k = std::size_t(p);
            // The fraction is narrowed to float before blending, so the blend is done in single
            // precision. With 3 entries, input 0.5 and brightness 50, p is 0.5, so k = 0 and f =
            // 0.5: the mean of the first two entries.
            const float f = float(p - double(k));
            // At the top k equals L and f is 0, so the clamped neighbour index only prevents a
            // read past the end.
            out.rgb[c][i] = B[k] * (1 - f) + B[std::min(k + 1, L)] * f;
        }
    }
    return out;
}

TEST(CurveAdjusted, MatchesThePlainFormulaBitForBit)
{
    // The vectors differ in what the channels have in common. In the third, red's exponent is 2^0
    // = 1, green's 2^0.4 and blue's 2^0.3, while green and blue have the same lift.
    const std::vector<std::vector<double>> vectors = {
        with({{0, 85}, {1, 12}, {2, 15}, {6, 20}, {8, -10}, {13, 4}, {14, 3}}),
        with({{0, 85}, {1, 12}, {6, 20}, {13, 4}, {14, 3}}),             // every exponent 1
        with({{2, -40}, {7, 40}, {9, 10}, {15, 10}, {16, 10}, {5, 20}}), // shared and unshared
        with({{1, -80}, {3, -70}, {4, 50}, {5, 40}, {6, -100}, {13, -30}}),
        with({{1, 80}, {2, 80}, {10, 80}, {12, -80}, {14, -30}, {15, 30}}),
    };
    // Two entries is the shortest length the formula can divide by. The odd lengths leave an entry
    // over when work is done in even-sized batches.
    for (std::size_t n : {2, 3, 17, 129, 256, 1024, 4097}) {
        for (const Curve& base : {identity(n), curved(n)}) {
            for (std::size_t vi = 0; vi < vectors.size(); ++vi)
                EXPECT_TRUE(sameBits(base.adjusted(vectors[vi]), plainAdjusted(base, vectors[vi])))
                    << n << " entries, vector " << vi;
        }
    }
    // A drag of the gains over a fixed contrast, gamma and lift, on two bases in turn:
    // only the gains change from one adjustment to the next.
    for (std::size_t n : {256, 4096}) {
        // Alternating the bases means that anything carried over from the preceding adjustment
        // would belong to the other base and show up as wrong bits.
        const Curve bases[2] = {identity(n), curved(n)};
        for (int step = 0; step < 12; ++step) {
            // Over the twelve steps brightness runs from 15 to 92, temperature from -50 to 60 and
            // tint from -6 to 5, so both signs of the last two are covered.
            const std::vector<double> v = with({{0, 15.0 + 7 * step}, {1, 12}, {2, 15}, {8, -10}, {11, -3.0 * step},
                                                {6, 10.0 * step - 50}, {13, step - 6.0}, {14, 3}});
            const Curve& base = bases[step % 2];
            EXPECT_TRUE(sameBits(base.adjusted(v), plainAdjusted(base, v))) << n << " entries, step " << step;
        }
    }
}

// The tables of a fixed set of vectors on display-like bases, as every earlier version
// computed them: the ramps written must not change by a bit.
TEST(CurveAdjusted, GivesTheTablesEarlierVersionsGave)
{
    const std::vector<std::vector<double>> vectors = {
        with({{0, 85}}),                                                   // brightness alone
        with({{0, 60}, {2, 25}}),                                          // brightness over gamma
        with({{0, 85}, {1, 12}, {2, 15}, {6, 20}, {8, -10}, {13, 4}, {14, 3}}),
        with({{1, -80}, {3, -70}, {4, 50}, {5, 40}, {6, -100}, {13, -30}}),
        with({{1, 80}, {2, 80}, {10, 80}, {12, -80}, {14, -30}, {15, 30}}),
    };
    // One digest covers every table in sequence, so it depends on the order of lengths, vectors
    // and channels as well as on the values. Reordering or extending the lists changes it even
    // when the adjustment does not.
    QCryptographicHash digest(QCryptographicHash::Sha256);
    for (std::size_t n : {256, 4096, 65536}) {
        const Curve base = curved(n);
        for (const std::vector<double>& v : vectors) {
            const Curve out = base.adjusted(v);
            for (const Table& t : out.rgb)
                digest.addData(QByteArrayView(reinterpret_cast<const char*>(t.data()), qsizetype(t.size() * sizeof(float))));
        }
    }
    // A mismatch says only that some bit changed, not which; the comparison with the plain formula
    // helps to locate it.
    EXPECT_EQ(digest.result().toHex().toStdString(), "409d41db74d2cb5c0bd5e315e3658fe80a1b9f70b1dd95047477aaad0b062cf4");
}

TEST(CurveAdjusted, NeutralReturnsTheBaseBitForBit)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // These tables fall, leave 0...1, differ in length and hold a NaN and a -0.0. Running them
    // through the formula would alter them, for instance by turning -0.0 into 0.0 in the blend, so
    // a neutral vector has to return the tables as they are.
    const Curve odd{{{0.9f, -0.0f, 0.3f, 2.5f}, {nan, 0.1f}, {1.0f, 0.5f, 0.25f}}};
    for (const Curve& base : {identity(256), curved(1024), odd})
        EXPECT_TRUE(sameBits(base.adjusted(neutral), base));
}

TEST(CurveAdjusted, MalformedInputGivesTheBaseUnchanged)
{
    // This vector would halve a well-formed curve, so an unchanged result shows that the input was
    // refused rather than adjusted without effect.
    const std::vector<double> dim = with({{0, 50}});
    std::vector<double> shortVector(dim.begin(), dim.end() - 1);
    std::vector<double> longVector = dim;
    longVector.push_back(0);
    const Curve base = identity(64);
    EXPECT_TRUE(sameBits(base.adjusted(shortVector), base));
    EXPECT_TRUE(sameBits(base.adjusted(longVector), base));
    EXPECT_TRUE(sameBits(base.adjusted({}), base));

    // One missing or empty table makes the whole curve malformed: the channels that are sound are
    // not adjusted either.
    const Curve twoTables{{ramp(8), ramp(8)}};
    const Curve emptyTable{{ramp(8), {}, ramp(8)}};
    EXPECT_TRUE(sameBits(twoTables.adjusted(dim), twoTables));
    EXPECT_TRUE(sameBits(emptyTable.adjusted(dim), emptyTable));
    EXPECT_TRUE(sameBits(Curve{}.adjusted(dim), Curve{}));
}

// Adjusting into a curve that held something else (tables of other lengths or counts, an
// earlier step's tables, tables of other lengths per channel) gives what a fresh
// adjustment gives, with a new stamp.
TEST(CurveAdjusted, IntoAKeptCurveGivesWhatAFreshOneGives)
{
    const Curve mixed{{ramp(256, 2.2), ramp(64), ramp(1024, 1.8)}};
    const Curve holders[] = {Curve{}, identity(1024), Curve{{ramp(4)}}, curved(256).adjusted(with({{0, 40}})), mixed};
    // The neutral and the empty vector both have to put the base's tables into the holder,
    // replacing whatever was there.
    const std::vector<double> vectors[] = {with({{0, 70}}), with({{6, 30}, {13, -20}}), neutral, {}};
    for (const Curve& base : {curved(256), mixed, Curve{{ramp(8), ramp(8)}}})
        for (const Curve& holder : holders)
            for (const std::vector<double>& v : vectors) {
                Curve out = holder;
                // Read before the call, since the stamp must change even when the tables do not,
                // as when the mixed curve is adjusted by the neutral vector into a copy of itself.
                const quint64 before = out.stamp.value();
                base.adjustInto(v, out);
                EXPECT_TRUE(sameBits(out, base.adjusted(v)));
                EXPECT_NE(out.stamp.value(), before);
            }
}

TEST(CurveAdjusted, OneEntryTablesStayInside)
{
    // With a single entry the last index is 0 and an input level would be 0 / 0, so the only
    // possible answer is that entry, whatever the controls say.
    const Curve base{{{0.8f}, {0.6f}, {0.4f}}};
    const Curve out = base.adjusted(with({{0, 50}, {2, 40}, {1, 60}}));
    ASSERT_EQ(out.rgb.size(), 3u);
    for (int c = 0; c < 3; ++c) {
        ASSERT_EQ(out.rgb[c].size(), 1u);
        EXPECT_EQ(out.rgb[c][0], base.rgb[c][0]);
    }
}

TEST(CurveAdjusted, NonFiniteVectorStaysInsideTheTable)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Curve base = curved(256);
    // No particular values are required for NaN or infinity, only a result within range. The base
    // lies within 0...1, so a value outside it, or a NaN, means a read outside the table or a
    // spoiled blend.
    for (const auto& v : {with({{0, nan}}), with({{3, inf}, {5, -inf}}), with({{2, -inf}}), with({{1, inf}})}) {
        const Curve out = base.adjusted(v);
        for (int c = 0; c < 3; ++c)
            for (float value : out.rgb[c]) ASSERT_TRUE(value >= 0 && value <= 1);
    }
}

// ---- agrees -------------------------------------------------------------------------

TEST(CurveAgrees, IdentityCurvesOfDifferentLengthsAgree)
{
    // Sampled positions are rounded down to an entry, so two identity curves can differ by up to
    // one step of the shorter one, here 1 / 255 or about 0.004, which is within the tolerance of
    // 0.012.
    EXPECT_TRUE(identity(256).agrees(identity(1024)));
    EXPECT_TRUE(identity(1024).agrees(identity(256)));
    EXPECT_FALSE(identity(256).agrees(curved(256)));
}

TEST(CurveAgrees, ToleranceIsInclusive)
{
    const Curve zero{{Table(256, 0.0f), Table(256, 0.0f), Table(256, 0.0f)}};
    const Curve edge{{Table(256, 0.012f), Table(256, 0.012f), Table(256, 0.012f)}};
    Curve beyond = edge;
    // Index 8 * 255 / 16 = 127 is the one read for sample 8, and nextafter gives the smallest
    // float above the tolerance. One sample in one channel is enough to disagree.
    beyond.rgb[2][8 * 255 / 16] = std::nextafter(0.012f, 1.0f);
    EXPECT_TRUE(zero.agrees(edge));
    EXPECT_TRUE(edge.agrees(zero));
    EXPECT_FALSE(zero.agrees(beyond));
}

TEST(CurveAgrees, EndsAreSampledOnlyInShortTables)
{
    struct Case {
        std::size_t n;
        bool agree;
    };
    // s·(n−1)/16 reaches index 0 at s = 1 while n − 1 < 16.
    for (const Case c : {Case{16, false}, Case{17, true}, Case{256, true}, Case{1024, true}}) {
        // Both ends move by 0.5, far beyond the tolerance, so agreement means they were not read.
        // With 16 entries sample 1 falls on 1 * 15 / 16 = 0; with 17 it falls on entry 1.
        Curve moved = identity(c.n);
        for (Table& t : moved.rgb) {
            t.front() += 0.5f;
            t.back() -= 0.5f;
        }
        EXPECT_EQ(identity(c.n).agrees(moved), c.agree) << c.n << " entries";
    }
}

TEST(CurveAgrees, AnySampledChannelCanDisagree)
{
    for (int c = 0; c < 3; ++c) {
        Curve other = identity(1024);
        // Sample 7 of 1024 entries is index 7 * 1023 / 16 = 447. A change to an entry between
        // samples would go unnoticed.
        other.rgb[std::size_t(c)][7 * 1023 / 16] += 0.02f;
        EXPECT_FALSE(identity(1024).agrees(other)) << "channel " << c;
    }
}

TEST(CurveAgrees, NaNNeverAgrees)
{
    Curve other = identity(256);
    // Comparisons with NaN are false, so a test for a difference above the tolerance would let it
    // pass; the entry has to count as a disagreement from either side.
    other.rgb[1][8 * 255 / 16] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(identity(256).agrees(other));
    EXPECT_FALSE(other.agrees(identity(256)));
}

TEST(CurveAgrees, MalformedCurvesNeverAgree)
{
    const Curve good = identity(64);
    // Wrong table counts and an empty table are tried on both sides, since either curve may be the
    // one that is indexed.
    for (const Curve& bad : {Curve{}, Curve{{ramp(64), ramp(64)}}, Curve{{ramp(64), {}, ramp(64)}},
                             Curve{{ramp(64), ramp(64), ramp(64), ramp(64)}}}) {
        EXPECT_FALSE(good.agrees(bad));
        EXPECT_FALSE(bad.agrees(good));
    }
}

// ---- stored form ----------------------------------------------------------------------

PlistValue reals(std::initializer_list<double> values)
{
    PlistValue::Array a;
    for (double v : values) a.emplace_back(v);
    return PlistValue(std::move(a));
}

// Wraps a value, well-formed or not, under the one key that decoding reads, so the failing cases
// can reuse it.
PlistValue record(PlistValue rgb) { return PlistValue(PlistValue::Dictionary{{"rgb", std::move(rgb)}}); }

TEST(CurveCoding, ThreeTwoEntryListsRoundTrip)
{
    // These numbers are all exact in single precision, so going from double to float and back
    // loses nothing and the stored forms can be compared for equality. A value such as 0.1 would
    // not survive this.
    const PlistValue stored = record(PlistValue(PlistValue::Array{reals({0, 1}), reals({0.25, 0.75}), reals({0.5, 0.125})}));
    const std::optional<Curve> curve = Curve::decode(stored);
    ASSERT_TRUE(curve);
    ASSERT_EQ(curve->rgb.size(), 3u);
    EXPECT_EQ(curve->rgb[1], (Table{0.25f, 0.75f}));
    for (const Table& t : curve->rgb) EXPECT_EQ(t.size(), 2u);

    const PlistValue encoded = curve->encode();
    ASSERT_TRUE(encoded.isDictionary());
    // Only the tables are stored; the stamp belongs to the value in memory and is not written.
    EXPECT_EQ(encoded.toDictionary().size(), 1u);
    EXPECT_EQ(encoded, stored);
}

TEST(CurveCoding, IntegersAreNumbersAndExtraKeysAreIgnored)
{
    // The first list holds integers and the others reals, so both kinds must be accepted within
    // one curve.
    PlistValue::Dictionary dict{{"rgb", PlistValue(PlistValue::Array{
                                            PlistValue(PlistValue::Array{PlistValue(0), PlistValue(1)}),
                                            reals({0, 1}), reals({0, 1})})},
                                {"other", PlistValue("x")}};
    const std::optional<Curve> curve = Curve::decode(PlistValue(dict));
    ASSERT_TRUE(curve);
    EXPECT_EQ(curve->rgb[0], (Table{0.0f, 1.0f}));
}

TEST(CurveCoding, NumbersBeyondSinglePrecisionBecomeInfinite)
{
    // The largest float is about 3.4e38. Larger numbers do not make decoding fail, so whoever uses
    // a decoded curve can meet infinities.
    const std::optional<Curve> curve =
        Curve::decode(record(PlistValue(PlistValue::Array{reals({1e300, -1e300}), reals({0, 1}), reals({0, 1})})));
    ASSERT_TRUE(curve);
    EXPECT_EQ(curve->rgb[0], (Table{std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()}));
}

TEST(CurveCoding, WrongTypesFail)
{
    // In turn: no dictionary, no rgb key, a string for the tables, a number for one table, a
    // string for an entry and a boolean for an entry. Text is not parsed as a number.
    const PlistValue bad[] = {
        PlistValue(1.0),
        PlistValue(PlistValue::Dictionary{}),
        record(PlistValue("tables")),
        record(PlistValue(PlistValue::Array{reals({0, 1}), PlistValue(0.5)})),
        record(PlistValue(PlistValue::Array{PlistValue(PlistValue::Array{PlistValue(0.0), PlistValue("1")})})),
        record(PlistValue(PlistValue::Array{PlistValue(PlistValue::Array{PlistValue(true)})})),
    };
    for (const PlistValue& value : bad) EXPECT_FALSE(Curve::decode(value));
}

} // namespace

// What recovery trusts to know a base unchanged without comparing its tables: no two
// values of a curve ever carry the same stamp.
TEST(CurveStamp, EveryNewValueOfACurveCarriesANewStamp)
{
    Curve a{{{0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}}};
    const quint64 first = a.stamp.value();
    Curve copy = a;
    EXPECT_NE(copy.stamp.value(), first);
    Curve assigned;
    const quint64 before = assigned.stamp.value();
    // Assignment must neither keep the target's old stamp nor take over the source's, hence the
    // two checks that follow.
    assigned = a;
    EXPECT_NE(assigned.stamp.value(), before);
    EXPECT_NE(assigned.stamp.value(), first);
    Curve moved = std::move(copy);
    EXPECT_NE(moved.stamp.value(), copy.stamp.value());
    a.rgb[0][1] = 0.5f;
    // Writing into rgb directly cannot renew the stamp by itself, so code that edits tables in
    // place has to call this afterwards, or the old stamp would stand for the new tables.
    a.stamp.renew();
    EXPECT_NE(a.stamp.value(), first);
    // Reading a stamp must not renew it, otherwise an unchanged curve could never be recognised.
    EXPECT_EQ(a.stamp.value(), a.stamp.value());
}
