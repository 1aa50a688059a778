/*
 * Drives the look store through one life on a scratch settings suite: legacy keys are migrated,
 * then the list gains a look, has one renamed and loses one, each step working on the list the
 * step before left. The last part puts 13-value vectors under the key directly and checks that
 * reading pads them. Store errors pass through expect, so the steps can work with plain values.
 */
#include "looks/LookBook.h"

#include "core/SelfCheck.h"
#include "core/Tables.h"

#include <QUuid>
#include <string>

namespace {

const char* errorName(LookBook::Error error)
{
    // Without a default case a compiler can point out an enumerator that was added but has no name
    // here.
    switch (error) {
    case LookBook::Error::Undecodable: return "undecodable";
    case LookBook::Error::Unencodable: return "unencodable";
    case LookBook::Error::Unwritable: return "unwritable";
    case LookBook::Error::Mismatch: return "mismatch";
    }
    return "unknown";
}

// A store operation that fails ends the run like a failed condition, naming the error.
template <typename T>
T expect(LookBook::Result<T> result, const char* operation)
{
    if (!result) {
        const std::string what = std::string("LookBook.test: unexpected error from ") + operation + ": " +
                                 errorName(result.error());
        require(false, what.c_str());
    }
    // Reached only with a value, because require does not return on a false condition; reading the
    // value of a failed result would dereference an empty optional.
    return std::move(result.value());
}

} // namespace

void LookBook::test()
{
    // A fresh suite per run, so a suite left behind by a stopped run is never seen again.
    const QString suiteName = QStringLiteral("QV.") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const std::optional<Defaults> suite = Defaults::suite(suiteName);
    require(suite.has_value(), "LookBook.test: scratch suite opens");
    const LookBook book{*suite};

    PlistValue::Array legacyValues;
    // The whole neutral vector is stored, which is longer than the 13 values migrate keeps, so its
    // cut and the padding after it both run.
    for (double v : neutral) legacyValues.emplace_back(v);
    require(book.db.set(QStringLiteral("preset.demo"), PlistValue(std::move(legacyValues))) &&
                book.db.set(QStringLiteral("preset.demo.sat"), PlistValue(0.4)),
            "LookBook.test: legacy keys stored");

    std::vector<Look> looks = expect(book.migrate(QStringLiteral("demo"), QStringLiteral("A")), "migrate");
    // 0.4 lies inside the clamp from 0 to 2, so it must arrive unchanged and can be compared
    // exactly.
    require(looks.size() == 1 && looks[0].sat == 0.4, "LookBook.test: legacy keys migrate to one look");

    Look second;
    // The base name is taken by the first look, so counting starts at 2: "기존 · A" gives "기존 · A
    // 2".
    second.name = unique(looks[0].name, looks);
    second.values = neutral;
    second.sat = 1;
    looks.push_back(std::move(second));
    expect(book.write(looks), "write");
    // The first migration removed the legacy keys, so this call returns the stored list as it is.
    require(expect(book.migrate(QStringLiteral("demo"), QStringLiteral("A")), "migrate") == looks,
            "LookBook.test: a second migration adds nothing");

    looks[1].name = QStringLiteral("작업");
    expect(book.write(looks), "write");
    require(expect(book.items(), "items") == looks, "LookBook.test: renamed list reads back");

    looks.erase(looks.begin());
    expect(book.write(looks), "write");
    require(expect(book.items(), "items") == looks, "LookBook.test: list without the deleted look reads back");

    // Stored directly, as an earlier version wrote it: 13-value vectors.
    const std::vector<double> short13(neutral.begin(), neutral.begin() + 13);
    Look legacy;
    legacy.name = QStringLiteral("Legacy");
    legacy.values = short13;
    legacy.sat = 1;
    legacy.parts = std::vector<ProfilePart>{ProfilePart{QStringLiteral("A"), QStringLiteral("A"), short13, 1}};
    // Encoded by hand because write would refuse this list: its read-back comes padded, differs
    // from the 13 values given and ends in Mismatch.
    const std::optional<QByteArray> bytes = Look::encodeList({legacy});
    require(bytes.has_value(), "LookBook.test: unexpected error from encoding the 13-value look");
    require(book.db.set(key, PlistValue(*bytes)), "LookBook.test: 13-value list stored");

    std::vector<Look> padded = expect(book.items(), "items");
    require(!padded.empty() && padded[0].values == neutral, "LookBook.test: look values padded to 17");
    require(padded[0].parts.has_value() && !padded[0].parts->empty(), "LookBook.test: look read with its parts");
    require((*padded[0].parts)[0].values == neutral, "LookBook.test: part values padded to 17");

    // Index 13 is the first place after the 13 legacy values. Look and part get different numbers,
    // so a mix-up of the two vectors would show.
    padded[0].values[13] = 4;
    (*padded[0].parts)[0].values[13] = -5;
    expect(book.write(padded), "write");
    require(expect(book.items(), "items") == padded, "LookBook.test: tint of look and part read back");

    passed("Preset migration, save, rename and delete passed");
    Defaults::removePersistentDomain(suiteName);
}
