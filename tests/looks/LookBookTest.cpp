// The looks store on a scratch suite: reading, writing with read-back, the migration of the
// legacy per-display keys, and unique names.

#include "looks/LookBook.h"

#include "core/Tables.h"

#include "SimFixture.h"

#include <cmath>
#include <string>

namespace {

// Takes the vector by value, so a shared table such as neutral is never altered. The index is not
// checked and must be below the size.
std::vector<double> with(std::vector<double> v, std::size_t i, double x)
{
    v[i] = x;
    return v;
}

// Adds one double per value without checking range or finiteness, so a test can put a NaN or an
// oversized array into the store.
PlistValue numbers(const std::vector<double>& v)
{
    PlistValue::Array a;
    for (double x : v) a.emplace_back(x);
    return PlistValue(a);
}

// The legacy keys hold 13 values per look, while neutral has more; tests use this to get the short
// form that reading has to pad.
std::vector<double> first13() { return std::vector<double>(neutral.begin(), neutral.begin() + 13); }

class LookBookTest : public SimTest {
protected:
    // A fresh UUID in the suite name gives each test its own empty store, so nothing leaks between
    // tests or runs.
    LookBookTest() : book{*Defaults::suite("QV." + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())} {}
    // The members outlive the destructor body, so the suite name can still be read from the book
    // here.
    ~LookBookTest() override { Defaults::removePersistentDomain(book.db.name()); }

    Look single(const QString& name, std::vector<double> values = neutral, double sat = 1)
    {
        return Look{QUuid::createUuid(), name, std::move(values), sat, std::nullopt, std::nullopt, std::nullopt};
    }
    // An invalid saturation, the default, writes no ".sat" key at all, which is how a test sets up
    // a monitor that never had one stored.
    void legacy(const QString& token, PlistValue values, PlistValue sat = PlistValue())
    {
        book.db.set("preset." + token, values);
        if (sat.isValid()) book.db.set("preset." + token + ".sat", sat);
    }
    // True if either key remains. A false result therefore proves that both are gone, but a true
    // one does not prove that both are still there.
    bool hasLegacy(const QString& token) const
    {
        return book.db.object("preset." + token).isValid() || book.db.object("preset." + token + ".sat").isValid();
    }

    LookBook book;
};

} // namespace

TEST_F(LookBookTest, EmptyOrForeignValueReadsAsEmptyUndecodableFails)
{
    ASSERT_TRUE(book.items());
    EXPECT_TRUE(book.items()->empty());
    // This is a string, not data, so it counts as no stored list even though its text would be
    // valid JSON.
    book.db.set(LookBook::key, PlistValue(QStringLiteral("[]")));
    ASSERT_TRUE(book.items());
    EXPECT_TRUE(book.items()->empty());
    // Three ways to fail on real data: no JSON at all, an object where an array is needed, and an
    // array whose entry has only a name.
    for (const QByteArray& bytes : {QByteArray("not json"), QByteArray("{}"), QByteArray("[{\"name\":\"x\"}]")}) {
        book.db.set(LookBook::key, PlistValue(bytes));
        const auto items = book.items();
        ASSERT_FALSE(items) << bytes.constData();
        EXPECT_EQ(items.error(), LookBook::Error::Undecodable);
    }
}

TEST_F(LookBookTest, WriteReadsBackEqualAndStoresCompactBytes)
{
    std::vector<Look> list{single("하나"), single("둘", with(neutral, 13, 4), 0.4)};
    // Values changed at indexes 13 and 14 lie beyond the 13 legacy ones, so a store that kept just
    // the short form would fail the comparison.
    list[1].parts = std::vector<ProfilePart>{{"A", "A", with(neutral, 14, -5), 2}};
    ASSERT_TRUE(book.write(list));
    EXPECT_EQ(*book.items(), list);
    EXPECT_EQ(book.db.dataForKey(LookBook::key), *Look::encodeList(list));

    list[1].name = "작업";
    ASSERT_TRUE(book.write(list));
    EXPECT_EQ(*book.items(), list);
    // The shorter list replaces the stored one whole; a write does not merge with what was there.
    list.erase(list.begin());
    ASSERT_TRUE(book.write(list));
    EXPECT_EQ(*book.items(), list);

    // An empty list is stored as an empty array, not removed.
    ASSERT_TRUE(book.write({}));
    EXPECT_EQ(book.db.dataForKey(LookBook::key), QByteArray("[]"));
    EXPECT_TRUE(book.items()->empty());
}

TEST_F(LookBookTest, WriteFailures)
{
    ASSERT_TRUE(book.write({single("keep")}));
    const QByteArray kept = book.db.dataForKey(LookBook::key);

    // A non-finite number stores nothing.
    const auto unencodable = book.write({single("nan", with(neutral, 2, NAN))});
    ASSERT_FALSE(unencodable);
    EXPECT_EQ(unencodable.error(), LookBook::Error::Unencodable);
    EXPECT_EQ(book.db.dataForKey(LookBook::key), kept);

    // Short vectors read back padded, so the comparison fails although the padded form is
    // stored.
    Look shortLook = single("short", first13());
    const auto mismatch = book.write({shortLook});
    ASSERT_FALSE(mismatch);
    EXPECT_EQ(mismatch.error(), LookBook::Error::Mismatch);
    // The one stored look is now the padded "short" and "keep" is gone. Unlike Unencodable, a
    // Mismatch does not mean that the old list is still in place.
    ASSERT_EQ(book.items()->size(), 1u);
    EXPECT_EQ(book.items()->front().values, neutral);
}

TEST_F(LookBookTest, StoredShortVectorsArePaddedOnReading)
{
    Look legacyLook = single("Legacy", first13());
    legacyLook.parts = std::vector<ProfilePart>{{"A", "A", first13(), 1}};
    // Set directly in the suite, because write() would answer these short vectors with Mismatch.
    book.db.set(LookBook::key, PlistValue(*Look::encodeList({legacyLook})));
    auto items = book.items();
    ASSERT_TRUE(items);
    ASSERT_TRUE(items->front().parts);
    EXPECT_EQ(items->front().values, neutral);
    EXPECT_EQ(items->front().parts->front().values, neutral);

    auto list = *items;
    // Index 13 exists only because reading padded the vector. At full length the edited list
    // passes the read-back that a short one fails.
    list[0].values[13] = 4;
    (*list[0].parts)[0].values[13] = -5;
    ASSERT_TRUE(book.write(list));
    EXPECT_EQ(*book.items(), list);
}

TEST_F(LookBookTest, MigratesLegacyKeysOnceAndRemovesThem)
{
    legacy("demo", numbers(neutral), PlistValue(0.4));
    const auto migrated = book.migrate("demo", "A");
    ASSERT_TRUE(migrated);
    ASSERT_EQ(migrated->size(), 1u);
    const Look& look = migrated->front();
    EXPECT_EQ(look.name, QStringLiteral("기존 · A"));
    EXPECT_EQ(look.values, neutral);
    EXPECT_EQ(look.sat, 0.4);
    EXPECT_EQ(look.kind(), QStringLiteral("개별 모니터"));
    EXPECT_FALSE(hasLegacy("demo"));
    // The list handed back is the one in the store, so a caller can publish it without reading
    // again.
    EXPECT_EQ(*book.items(), *migrated);

    // The same token again: nothing to migrate, nothing written.
    const QByteArray stored = book.db.dataForKey(LookBook::key);
    const auto again = book.migrate("demo", "A");
    ASSERT_TRUE(again);
    // With the legacy keys gone, a repeated call succeeds and returns the current list instead of
    // reporting an error.
    EXPECT_EQ(*again, *migrated);
    EXPECT_EQ(book.db.dataForKey(LookBook::key), stored);

    // A second monitor with the same title gets a unique name, and only its first 13
    // values count.
    auto longer = with(neutral, 13, 30);
    // The array now has 30 at index 13 and an extra 99 at the end. Both are dropped and the
    // padding fills in, so the result equals neutral.
    longer.push_back(99);
    legacy("other", numbers(longer));
    const auto second = book.migrate("other", "A");
    ASSERT_TRUE(second);
    ASSERT_EQ(second->size(), 2u);
    EXPECT_EQ((*second)[1].name, QStringLiteral("기존 · A 2"));
    EXPECT_EQ((*second)[1].values, neutral);
    // No ".sat" key was written for this token, so the saturation falls back to 1.
    EXPECT_EQ((*second)[1].sat, 1);
}

namespace {
struct LegacyCase {
    std::string name;
    PlistValue values;
};
class LegacyRefused : public LookBookTest, public ::testing::WithParamInterface<LegacyCase> {};
} // namespace

TEST_P(LegacyRefused, LeavesListAndKeys)
{
    // One look is already stored, so a size of 1 after the call shows both that nothing was added
    // and that the list survived.
    ASSERT_TRUE(book.write({single("there")}));
    legacy("demo", GetParam().values, PlistValue(0.5));
    const auto result = book.migrate("demo", "A");
    // Refused legacy values are not an error: migrate() succeeds with the unchanged list and
    // leaves the keys where they are.
    ASSERT_TRUE(result);
    EXPECT_EQ(result->size(), 1u);
    // Each key is checked by itself, since hasLegacy() would be satisfied by one of the two.
    EXPECT_TRUE(book.db.object("preset.demo").isValid());
    EXPECT_TRUE(book.db.object("preset.demo.sat").isValid());
}

INSTANTIATE_TEST_SUITE_P(
    LookBook, LegacyRefused,
    ::testing::Values(
        LegacyCase{"TwelveNumbers", numbers(std::vector<double>(neutral.begin(), neutral.begin() + 12))},
        LegacyCase{"BrightnessTen", numbers(with(neutral, 0, 10))},
        LegacyCase{"NaN", numbers(with(neutral, 3, NAN))},
        LegacyCase{"TextElement", [] {
                       // The array keeps its 13 elements and only the third becomes text, so the
                       // element type alone causes the refusal; "0" is not converted to a number.
                       PlistValue::Array a;
                       for (double x : first13()) a.emplace_back(x);
                       a[2] = PlistValue(QStringLiteral("0"));
                       return PlistValue(a);
                   }()},
        LegacyCase{"NotAnArray", PlistValue(QByteArray("[100]"))}),
    [](const ::testing::TestParamInfo<LegacyCase>& info) { return info.param.name; });

TEST_F(LookBookTest, LegacySaturationIsClampedOrDefaulted)
{
    // Numbers are clamped to 0..2, so 2.5 gives 2 and -1 gives 0. A missing value, text or NaN
    // gives 1, and an integer 2 is accepted like a double.
    const std::vector<std::pair<PlistValue, double>> cases{
        {PlistValue(2.5), 2}, {PlistValue(-1.0), 0}, {PlistValue(), 1}, {PlistValue("0.3"), 1},
        {PlistValue(qint64(2)), 2}, {PlistValue(double(NAN)), 1},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Each case has its own token, also used as title, so the list grows by one look per round
        // and back() is the one just migrated.
        const QString token = "t" + QString::number(i);
        legacy(token, numbers(first13()), cases[i].first);
        const auto migrated = book.migrate(token, token);
        ASSERT_TRUE(migrated) << i;
        EXPECT_EQ(migrated->back().sat, cases[i].second) << i;
        EXPECT_FALSE(hasLegacy(token)) << i;
    }
    // Every later write still works.
    EXPECT_TRUE(book.write(*book.items()));
}

TEST_F(LookBookTest, MigrationOverUnreadableStoreFailsAndKeepsEverything)
{
    book.db.set(LookBook::key, PlistValue(QByteArray("garbage")));
    legacy("demo", numbers(neutral));
    const auto result = book.migrate("demo", "A");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), LookBook::Error::Undecodable);
    EXPECT_EQ(book.db.dataForKey(LookBook::key), QByteArray("garbage"));
    // The legacy keys are the only copy of these values, so they must not be removed until the new
    // list has been stored.
    EXPECT_TRUE(hasLegacy("demo"));
}

TEST(LookBookUnique, CountsFromTwoOnTheBase)
{
    const auto look = [](const QString& name) {
        return Look{QUuid::createUuid(), name, neutral, 1, std::nullopt, std::nullopt, std::nullopt};
    };
    EXPECT_EQ(LookBook::unique("기존 · A", {look("other")}), "기존 · A");
    EXPECT_EQ(LookBook::unique("기존 · A", {look("기존 · A")}), "기존 · A 2");
    // The order of the list does not matter: the plain name and "2" are both taken, so counting
    // goes on to 3.
    EXPECT_EQ(LookBook::unique("기존 · A", {look("기존 · A 2"), look("기존 · A")}), "기존 · A 3");
    // The suffix goes onto the base, never onto a candidate; no trimming, no case folding.
    EXPECT_EQ(LookBook::unique("x", {look("x"), look("x 2 2")}), "x 2");
    EXPECT_EQ(LookBook::unique("x", {look("x "), look("X")}), "x");
    // Canonically equivalent names are taken.
    EXPECT_EQ(LookBook::unique("저녁", {look(QStringLiteral("저녁").normalized(QString::NormalizationForm_D))}), "저녁 2");
}
