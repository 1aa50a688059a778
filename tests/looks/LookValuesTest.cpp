// The two checks of a stored adjustment vector, the part validity built on them, and the
// derived kind of a look with its per-token queries.

#include "looks/Look.h"
#include "looks/LookValues.h"

#include "core/Tables.h"

#include <gtest/gtest.h>
#include <cmath>
#include <string>

namespace {

// Works on its own copy, so neutral can be passed directly. The index must lie within the vector;
// it is not checked.
std::vector<double> with(std::vector<double> v, std::size_t i, double x)
{
    v[i] = x;
    return v;
}

// Cuts the vector to its first n numbers, neutral unless another is given. With n above the
// vector's length, resize would append zeros instead.
std::vector<double> first(std::size_t n, std::vector<double> v = neutral)
{
    v.resize(n);
    return v;
}

// One vector with its expected verdict. The name goes into the test's name, so it has to be unique
// and hold no characters beyond letters, digits and underscores.
struct ValuesCase {
    std::string name;
    std::vector<double> values;
    bool valid;
};

class ValidValues : public ::testing::TestWithParam<ValuesCase> {};

} // namespace

TEST_P(ValidValues, ChecksLengthAndEveryRange)
{
    EXPECT_EQ(validValues(GetParam().values), GetParam().valid);
}

// Bounds are inclusive, so cases pair the last accepted value with one just outside: 15 against
// 14.9 at index 0, 40 against 40.5 at index 5. The upper bound of index 0 is covered by Neutral,
// which holds 100 there. NaN sits at both ends of the vector because it fails every comparison, so
// a check that merely rejects numbers below or above a bound would let it through. Thirteen
// numbers are valid only after normalizing.
INSTANTIATE_TEST_SUITE_P(
    LookValues, ValidValues,
    ::testing::Values(
        ValuesCase{"Neutral", neutral, true},
        ValuesCase{"Sixteen", first(16), false},
        ValuesCase{"Eighteen", [] { auto v = neutral; v.push_back(0); return v; }(), false},
        ValuesCase{"ThirteenUntilNormalised", first(13), false},
        ValuesCase{"ThirteenNormalised", normalizedValues(first(13)), true},
        ValuesCase{"BrightnessAtBounds", with(neutral, 0, 15), true},
        ValuesCase{"BrightnessBelow", with(neutral, 0, 14.9), false},
        ValuesCase{"BrightnessAbove", with(neutral, 0, 100.1), false},
        ValuesCase{"BlackLevel40", with(neutral, 5, 40), true},
        ValuesCase{"BlackLevel40_5", with(neutral, 5, 40.5), false},
        ValuesCase{"TintMinus30", with(neutral, 13, -30), true},
        ValuesCase{"Tint30_5", with(neutral, 13, 30.5), false},
        ValuesCase{"LiftB30", with(neutral, 16, 30), true},
        ValuesCase{"LiftB30_5", with(neutral, 16, 30.5), false},
        ValuesCase{"TemperatureMinus100", with(neutral, 6, -100), true},
        ValuesCase{"NaNLast", with(neutral, 16, std::nan("")), false},
        ValuesCase{"NaNFirst", with(neutral, 0, std::nan("")), false},
        ValuesCase{"Infinity", with(neutral, 1, INFINITY), false},
        ValuesCase{"Empty", {}, false}),
    [](const ::testing::TestParamInfo<ValuesCase>& info) { return info.param.name; });

TEST(LookValues, NormalizedPadsOnlyThirteenAndFourteen)
{
    EXPECT_EQ(normalizedValues(first(13)), neutral);
    EXPECT_EQ(normalizedValues(first(14)), neutral);
    // Fourteen numbers already include index 13, so its 4 has to stay while the three missing
    // numbers are filled in.
    const auto tinted = normalizedValues(first(14, with(neutral, 13, 4)));
    EXPECT_EQ(tinted, with(neutral, 13, 4));
    // Other lengths come back unchanged, neither padded nor cut. The 7 at index 14 survives the
    // cut for n of 15 and above, so overwriting it there would show.
    for (std::size_t n : {0u, 1u, 12u, 15u, 16u, 17u})
        EXPECT_EQ(normalizedValues(first(n, with(neutral, 14, 7))), first(n, with(neutral, 14, 7))) << n;
    auto eighteen = neutral;
    eighteen.push_back(5);
    EXPECT_EQ(normalizedValues(eighteen), eighteen);
}

TEST(LookValues, PartValidNeedsValuesAndSaturationWithinZeroToTwo)
{
    // Token and name are fixed because these checks vary just the values and the saturation. Both
    // ends of the range, 0 and 2, count as valid.
    const auto part = [](std::vector<double> v, double sat) { return ProfilePart{"A", "A", std::move(v), sat}; };
    EXPECT_TRUE(part(neutral, 0).valid());
    EXPECT_TRUE(part(neutral, 1).valid());
    EXPECT_TRUE(part(neutral, 2).valid());
    EXPECT_FALSE(part(neutral, 2.01).valid());
    EXPECT_FALSE(part(neutral, -0.01).valid());
    EXPECT_FALSE(part(neutral, std::nan("")).valid());
    EXPECT_FALSE(part(first(16), 1).valid());
}

// Changes one look step by step, so each expectation depends on what was set or reset before it. A
// workspace decides first, then parts or calibration, and a look with none of them is a
// single-monitor one.
TEST(LookKind, FollowsWorkspacePartsAndCalibration)
{
    Look look{QUuid::createUuid(), "k", neutral, 1, std::nullopt, std::nullopt, std::nullopt};
    EXPECT_EQ(look.kind(), "개별 모니터");
    look.parts = std::vector<ProfilePart>{{"A", "A", neutral, 1}, {"B", "B", neutral, 1}};
    EXPECT_EQ(look.kind(), "다중 모니터");
    look.calibration = referenceSeconds(QDateTime::currentDateTimeUtc());
    EXPECT_EQ(look.kind(), "다중 모니터");
    look.parts.reset();
    // The calibration alone still keeps the look in the multi-monitor kind after its parts are
    // gone.
    EXPECT_EQ(look.kind(), "다중 모니터");
    look.calibration.reset();
    EXPECT_EQ(look.kind(), "개별 모니터");
    // An empty list of parts is still a present one, so what counts is presence, not the number of
    // parts.
    look.parts = std::vector<ProfilePart>{};
    EXPECT_EQ(look.kind(), "다중 모니터");
    look.workspace = Workspace{};
    EXPECT_EQ(look.kind(), "작업 환경");
    look.parts.reset();
    EXPECT_EQ(look.kind(), "작업 환경");
}

TEST(LookParts, MissingAndConnectedKeepStoredOrder)
{
    const ProfilePart a{"A", "맥북", neutral, 1};
    const ProfilePart b{"B", "외장", with(neutral, 1, 41), 0.8};
    const ProfilePart c{"C", "외장2", neutral, 1};
    Look three{QUuid::createUuid(), "3", with(neutral, 1, 41), 1, std::vector<ProfilePart>{a, b, c}, std::nullopt, std::nullopt};

    // The argument holds the connected tokens, while the result holds the names of the parts left
    // over: with A connected, the names of B and C.
    EXPECT_EQ(three.missing({"A"}), (std::vector<QString>{"외장", "외장2"}));
    EXPECT_TRUE(three.missing({"B", "A", "C"}).empty());
    // The result follows the order of the stored parts, not of the argument: C, B, D gives b and
    // then c. The token D belongs to no part and is ignored.
    EXPECT_EQ(three.connected({"C", "B", "D"}), (std::vector<ProfilePart>{b, c}));
    EXPECT_EQ(three.connected({"B"}), (std::vector<ProfilePart>{b}));
    EXPECT_TRUE(three.connected({"D"}).empty());
    EXPECT_EQ(three.connected({"C", "A", "B"}), (std::vector<ProfilePart>{a, b, c}));

    // A token stored twice yields two entries; a look without parts has none.
    three.parts->push_back(a);
    EXPECT_EQ(three.connected({"A"}), (std::vector<ProfilePart>{a, a}));
    // The copy of a appended above makes the parts a, b, c, a; with B and C connected, both
    // entries of a remain and the name appears twice.
    EXPECT_EQ(three.missing({"B", "C"}), (std::vector<QString>{"맥북", "맥북"}));
    three.parts.reset();
    EXPECT_TRUE(three.connected({"A"}).empty());
    EXPECT_TRUE(three.missing({}).empty());
}
