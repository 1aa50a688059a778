#include "looks/LookBook.h"

#include "looks/Graphemes.h"
#include "looks/LookValues.h"
#include "looks/SameText.h"

#include <algorithm>
#include <cmath>

const QString LookBook::key = QStringLiteral("quorvel.looks.v1");

namespace {

const QString legacyPrefix = QStringLiteral("preset.");
const QString legacySatSuffix = QStringLiteral(".sat");
constexpr std::size_t legacyCount = 13;
constexpr int maxNameLength = 40;
constexpr int cutNameLength = 33;

// The legacy vector of a monitor: the numbers of the array, none when the value is not an
// array of numbers.
std::optional<std::vector<double>> legacyNumbers(const PlistValue& value)
{
    if (!value.isArray()) return std::nullopt;
    std::vector<double> out;
    for (const PlistValue& e : value.toArray()) {
        if (!e.isNumber()) return std::nullopt;
        out.push_back(e.toReal());
    }
    return out;
}

// "기존 · " and the monitor's name, kept within the 40 characters a look's name may have:
// a longer or colliding name is cut to 33 characters, which leaves room for a counter.
QString migratedName(const QString& title, const std::vector<Look>& looks)
{
    const QString name = QStringLiteral("기존 · ") + title;
    const QString candidate = LookBook::unique(name, looks);
    if (perceivedLength(candidate) <= maxNameLength) return candidate;
    return LookBook::unique(perceivedPrefix(name, cutNameLength), looks);
}

// Whether the stored bytes of `look` read back as `look` itself: every number is written as
// the text that reads back to the same double and every text as what reads back to the same
// UTF-16 (a lone surrogate as its escape), so that holds when the vectors are already in the
// form reading gives them. A calibration is left to the full check.
bool readsBackAsIs(const Look& look)
{
    if (look.calibration || !isNormalized(look.values)) return false;
    if (look.parts)
        for (const ProfilePart& part : *look.parts)
            if (!isNormalized(part.values)) return false;
    return true;
}

} // namespace

LookBook::Result<std::vector<Look>> LookBook::items() const
{
    const PlistValue stored = db.object(key);
    if (!stored.isData()) return std::vector<Look>{};
    auto looks = Look::decodeList(stored.toData());
    if (!looks) return Error::Undecodable;
    for (Look& look : *looks) {
        look.values = normalizedValues(std::move(look.values));
        if (!look.parts) continue;
        for (ProfilePart& part : *look.parts) part.values = normalizedValues(std::move(part.values));
    }
    return std::move(*looks);
}

LookBook::Result<LookBook::Done> LookBook::write(const std::vector<Look>& looks) const
{
    auto bytes = Look::encodeList(looks);
    if (!bytes) return Error::Unencodable;
    const PlistValue before = db.object(key);
    if (!db.set(key, PlistValue(*bytes))) return Error::Unwritable;
    // The bytes that read back being the bytes written proves the round trip without a
    // second decode, for looks already in the form reading gives.
    const PlistValue stored = db.object(key);
    if (stored.isData() && stored.toData() == *bytes
        && std::all_of(looks.begin(), looks.end(), [](const Look& look) { return readsBackAsIs(look); }))
        return Done{};
    auto back = items();
    if (back && *back == looks) return Done{};
    // A write that does not read back is reported as failed, so the store must keep what
    // memory still holds: the previous bytes go back (an absent key is removed again).
    if (before.isValid())
        db.set(key, before);
    else
        db.remove(key);
    return back ? Error::Mismatch : back.error();
}

LookBook::Result<std::vector<Look>> LookBook::migrate(const QString& token, const QString& title) const
{
    auto looks = items();
    if (!looks) return looks;

    const QString valuesKey = legacyPrefix + token;
    const QString satKey = valuesKey + legacySatSuffix;
    auto legacy = legacyNumbers(db.object(valuesKey));
    if (!legacy) return looks;
    if (legacy->size() > legacyCount) legacy->resize(legacyCount);
    const std::vector<double> values = normalizedValues(std::move(*legacy));
    if (!validValues(values)) return looks;

    const PlistValue storedSat = db.object(satKey);
    // A NaN counts as no number: it would pass through the clamp and then make every later
    // write of the list fail, locking the store.
    const bool numeric = storedSat.isNumber() && !std::isnan(storedSat.toReal());
    const double sat = numeric ? std::clamp(storedSat.toReal(), 0.0, 2.0) : 1.0;

    std::vector<Look> next = std::move(looks.value());
    Look migrated;
    migrated.name = migratedName(title, next);
    migrated.values = values;
    migrated.sat = sat;
    next.push_back(std::move(migrated));

    auto written = write(next);
    if (!written) return written.error();
    db.remove(valuesKey);
    db.remove(satKey);
    return next;
}

bool LookBook::hasLegacy(const QString& token) const { return db.object(legacyPrefix + token).isValid(); }

QString LookBook::unique(const QString& base, const std::vector<Look>& looks)
{
    const auto taken = [&looks](const QString& name) {
        return std::any_of(looks.begin(), looks.end(), [&](const Look& l) { return sameText(l.name, name); });
    };
    QString candidate = base;
    for (int counter = 2; taken(candidate); ++counter) candidate = base + u' ' + QString::number(counter);
    return candidate;
}
