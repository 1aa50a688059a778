// The stored colour record of a display: its keys, what decoding accepts, and that numbers
// survive the binary property list exactly.

#include "core/SavedAdjustment.h"
#include "core/Tables.h"

#include <gtest/gtest.h>

#include <QUuid>
#include <cstring>
#include <functional>
#include <limits>
#include <set>

namespace {

// Encodes SavedAdjustment records to property list values, decodes them again and compares the two
// ends. The early tests stay at the value level: they look at the dictionary encode() builds, then
// hand decode() edited copies of a complete record. The later ones go through real bytes, for one
// record with awkward numbers and for a whole map of displays. The shared look and smallCurve()
// supply the optional parts, so a complete record means the same thing in each test.
const QUuid look = QUuid::fromString(QStringLiteral("{0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}"));

// 0.1f and 0.9f have no exact binary form, unlike 0.125f and 0.75f, so an exact comparison after
// decoding also covers rounded floats.
Curve smallCurve() { return Curve{{{0.0f, 1.0f}, {0.125f, 0.75f}, {0.1f, 0.9f}}}; }

std::set<QString> keys(const PlistValue& value)
{
    std::set<QString> out;
    for (const auto& [k, v] : value.toDictionary()) out.insert(k);
    return out;
}

// Holds all four keys, so a case can spoil or erase any one of them and leave the rest valid.
PlistValue::Dictionary storedRecord()
{
    return SavedAdjustment{neutral, 1.0, look, smallCurve()}.encode().toDictionary();
}

TEST(SavedAdjustmentCoding, WritesOptionalKeysOnlyWhenPresent)
{
    const PlistValue bare = SavedAdjustment{neutral, 1.2, std::nullopt, std::nullopt}.encode();
    ASSERT_TRUE(bare.isDictionary());
    // The whole key set is compared: an absent look or curve must leave no key behind, not an
    // empty value.
    EXPECT_EQ(keys(bare), (std::set<QString>{"values", "saturation"}));
    ASSERT_TRUE(bare["values"].isArray());
    ASSERT_EQ(bare["values"].toArray().size(), 17u);
    // 100.0 is a whole number yet has to be stored as a real, not as an integer.
    EXPECT_TRUE(bare["values"].toArray()[4].isReal());
    EXPECT_EQ(bare["values"].toArray()[4].toReal(), 100.0);
    EXPECT_TRUE(bare["saturation"].isReal());
    EXPECT_EQ(bare["saturation"].toReal(), 1.2);

    const PlistValue full = SavedAdjustment{neutral, 1.0, look, smallCurve()}.encode();
    EXPECT_EQ(keys(full), (std::set<QString>{"values", "saturation", "active", "retainedBase"}));
    // The look was parsed from lower-case text in braces, but is written in upper case without
    // them.
    EXPECT_EQ(full["active"], PlistValue("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D"));
    EXPECT_EQ(keys(full["retainedBase"]), (std::set<QString>{"rgb"}));
}

TEST(SavedAdjustmentCoding, DecodesWhatItEncodes)
{
    const std::optional<SavedAdjustment> back = SavedAdjustment::decode(PlistValue(storedRecord()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->values, neutral);
    EXPECT_EQ(back->saturation, 1.0);
    EXPECT_EQ(back->active, look);
    ASSERT_TRUE(back->retainedBase);
    EXPECT_EQ(back->retainedBase->rgb, smallCurve().rgb);
}

// Lengths and ranges pass unchecked here: a one-entry vector holding 1e9 decodes. A wrong type, a
// missing required key or a malformed look makes the whole record fail.
TEST(SavedAdjustmentCoding, DecodingChecksTypesOnly)
{
    const struct {
        const char* name;
        std::function<void(PlistValue::Dictionary&)> edit;
        bool decodes;
    } cases[] = {
        {"extra key", [](auto& d) { d["later"] = PlistValue(true); }, true},
        {"integer numbers", [](auto& d) { d["saturation"] = PlistValue(2); d["values"] = PlistValue(PlistValue::Array{PlistValue(1)}); }, true},
        {"values out of range and short", [](auto& d) { d["values"] = PlistValue(PlistValue::Array{PlistValue(1e9)}); }, true},
        {"no optional keys", [](auto& d) { d.erase("active"); d.erase("retainedBase"); }, true},
        {"lower-case look", [](auto& d) { d["active"] = PlistValue("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"); }, true},
        {"no saturation", [](auto& d) { d.erase("saturation"); }, false},
        {"no values", [](auto& d) { d.erase("values"); }, false},
        {"values as text", [](auto& d) { d["values"] = PlistValue("100,0,0"); }, false},
        {"a value as text", [](auto& d) { d["values"] = PlistValue(PlistValue::Array{PlistValue(1.0), PlistValue("2")}); }, false},
        {"a value as Boolean", [](auto& d) { d["values"] = PlistValue(PlistValue::Array{PlistValue(true)}); }, false},
        {"saturation as text", [](auto& d) { d["saturation"] = PlistValue("1"); }, false},
        {"look as number", [](auto& d) { d["active"] = PlistValue(7); }, false},
        {"look in braces", [](auto& d) { d["active"] = PlistValue("{0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D}"); }, false},
        {"look not a UUID", [](auto& d) { d["active"] = PlistValue("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4G"); }, false},
        {"look empty", [](auto& d) { d["active"] = PlistValue(""); }, false},
        {"base as text", [](auto& d) { d["retainedBase"] = PlistValue("curve"); }, false},
        {"base without tables", [](auto& d) { d["retainedBase"] = PlistValue(PlistValue::Dictionary{}); }, false},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, since edit changes it in place and one case's damage must
        // not reach the next.
        PlistValue::Dictionary d = storedRecord();
        c.edit(d);
        EXPECT_EQ(SavedAdjustment::decode(PlistValue(d)).has_value(), c.decodes) << c.name;
    }
    EXPECT_FALSE(SavedAdjustment::decode(PlistValue(PlistValue::Array{})));
}

TEST(SavedAdjustmentCoding, BinaryPropertyListKeepsNumbersExactly)
{
    std::vector<double> values = neutral;
    values[0] = 1.0 / 3;
    values[1] = -0.1;
    values[6] = 59.94;
    // The smallest positive double; flushing subnormals to zero on the way would lose it.
    values[13] = 5e-324;
    values[14] = -0.0;
    Curve base = smallCurve();
    base.rgb[2][0] = 1.0f / 3;
    const SavedAdjustment saved{values, 1.1, look, base};

    const std::optional<QByteArray> bytes = PropertyList::encodeBinary(saved.encode());
    ASSERT_TRUE(bytes);
    const std::optional<PlistValue> decoded = PropertyList::decode(*bytes);
    ASSERT_TRUE(decoded);
    const std::optional<SavedAdjustment> back = SavedAdjustment::decode(*decoded);
    ASSERT_TRUE(back);
    // Asserted first, because the memcmp below reads values.size() doubles from both vectors.
    ASSERT_EQ(back->values.size(), values.size());
    // Bytes are compared because -0.0 == 0.0 holds, so a lost sign in entry 14 would pass an
    // ordinary comparison.
    EXPECT_EQ(std::memcmp(back->values.data(), values.data(), values.size() * sizeof(double)), 0);
    EXPECT_EQ(back->saturation, 1.1);
    EXPECT_EQ(back->active, look);
    ASSERT_TRUE(back->retainedBase);
    EXPECT_EQ(back->retainedBase->rgb, base.rgb);
}

TEST(SavedAdjustmentCoding, MemoryOfManyDisplaysWithLongCurvesReadsBackWhole)
{
    // 40 remembered displays with 4096-entry curves, near the most the store's limits admit:
    // the memory still encodes and every record reads back, so none is lost at the next quit.
    std::map<QString, SavedAdjustment> memory;
    Curve base;
    for (int c = 0; c < 3; ++c) {
        std::vector<float> table(4096);
        // Dividing by 4095 makes the ends exact: entry 0 is 0 and entry 4095 is 1.
        for (int i = 0; i < 4096; ++i) table[size_t(i)] = float(i) / 4095.0f;
        base.rgb.push_back(std::move(table));
    }
    // Each saturation differs, from 1.0 for d = 0 to 1.039 for d = 39, so records swapped between
    // tokens are noticed.
    for (int d = 0; d < 40; ++d)
        memory[QStringLiteral("token-%1").arg(d)] = SavedAdjustment{neutral, 1.0 + d / 1000.0, std::nullopt, base};
    const std::optional<QByteArray> bytes = SavedAdjustment::encodeMemory(memory);
    ASSERT_TRUE(bytes);
    const std::map<QString, SavedAdjustment> back = SavedAdjustment::decodeMemory(*bytes);
    ASSERT_EQ(back.size(), memory.size());
    for (const auto& [token, entry] : memory) {
        ASSERT_TRUE(back.count(token));
        EXPECT_EQ(back.at(token).saturation, entry.saturation);
        ASSERT_TRUE(back.at(token).retainedBase);
        EXPECT_EQ(back.at(token).retainedBase->rgb, base.rgb);
    }
}

} // namespace
