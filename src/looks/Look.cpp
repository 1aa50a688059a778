/*
 * Converts looks to and from JSON, compares them, and matches their stored parts against sets of
 * tokens. There are two ways out: toJson builds a Qt object, while writeJson streams the same
 * members to a JsonWriter, which encodeList uses for whole lists. A member added to one has to be
 * added to the other and to the reading side. Failure is all or nothing: one bad number or part
 * yields an empty optional or false for the entire look or list.
 */
#include "looks/Look.h"

#include "looks/JsonReader.h"
#include "looks/JsonWriter.h"

#include "looks/SameText.h"
#include "looks/StrictJson.h"

#include <algorithm>
#include <cmath>

namespace {

// Further than this from the reference (about 285 million years) a number is no calendar
// date; it is refused as a malformed calibration.
constexpr double maxSeconds = 9.0e15;

// Both sides of a token lookup must go through canonicalText, so the given set is converted once
// here and each part's token at the lookup. Tokens with the same canonical text collapse into one
// entry.
std::set<QString> canonicalSet(const std::set<QString>& tokens)
{
    std::set<QString> out;
    for (const QString& t : tokens) out.insert(canonicalText(t));
    return out;
}

} // namespace

double referenceSeconds(const QDateTime& t)
{
    constexpr qint64 referenceMSecs = 978307200000; // 2001-01-01 00:00:00 UTC, in ms since 1970
    // Subtracts in whole milliseconds before dividing, so the fraction is kept: 1.5 seconds after
    // the reference gives 1.5, and earlier times give negative numbers.
    return double(t.toMSecsSinceEpoch() - referenceMSecs) / 1000.0;
}

// The order of tests matters: a workspace decides the label whatever else is set. A calibration
// without parts, or a parts list that is present but empty, still gets the multi-monitor label.
QString Look::kind() const
{
    if (workspace) return QStringLiteral("작업 환경");
    if (!parts && !calibration) return QStringLiteral("개별 모니터");
    return QStringLiteral("다중 모니터");
}

// Gives names, not tokens, in stored order. A look without parts yields an empty result, the same
// as one with nothing missing.
std::vector<QString> Look::missing(const std::set<QString>& tokens) const
{
    std::vector<QString> out;
    if (!parts) return out;
    const std::set<QString> known = canonicalSet(tokens);
    for (const ProfilePart& part : *parts)
        if (!known.count(canonicalText(part.token))) out.push_back(part.name);
    return out;
}

// The counterpart of missing(): the same lookup with the test reversed, returning copies of whole
// parts in stored order.
std::vector<ProfilePart> Look::connected(const std::set<QString>& tokens) const
{
    std::vector<ProfilePart> out;
    if (!parts) return out;
    const std::set<QString> known = canonicalSet(tokens);
    for (const ProfilePart& part : *parts)
        if (known.count(canonicalText(part.token))) out.push_back(part);
    return out;
}

std::optional<QJsonObject> Look::toJson() const
{
    auto v = StrictJson::numbers(values);
    auto s = StrictJson::number(sat);
    if (!v || !s) return std::nullopt;
    QJsonObject o;
    o.insert(QStringLiteral("id"), StrictJson::uuidText(id));
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("values"), *v);
    o.insert(QStringLiteral("sat"), *s);
    // An absent optional leaves its key out altogether, and fromJson asks whether the key is
    // present before reading it.
    if (parts) {
        QJsonArray list;
        for (const ProfilePart& part : *parts) {
            auto p = part.toJson();
            if (!p) return std::nullopt;
            list.append(*p);
        }
        o.insert(QStringLiteral("parts"), list);
    }
    if (calibration) {
        auto n = StrictJson::number(*calibration);
        if (!n) return std::nullopt;
        o.insert(QStringLiteral("calibration"), *n);
    }
    if (workspace) o.insert(QStringLiteral("workspace"), workspace->toJson());
    return o;
}

bool Look::writeJson(JsonWriter& out) const
{
    // JsonWriter does not sort, so the keys are written here in alphabetical order and a new one
    // must go in its sorted place. Returning false midway leaves an unfinished object in the
    // writer, whose text must then be dropped.
    out.beginObject();
    if (calibration) {
        out.key(u"calibration");
        if (!out.number(*calibration)) return false;
    }
    out.key(u"id");
    out.uuid(id);
    out.key(u"name");
    out.string(name);
    if (parts) {
        out.key(u"parts");
        out.beginArray();
        for (const ProfilePart& part : *parts)
            if (!part.writeJson(out)) return false;
        out.endArray();
    }
    out.key(u"sat");
    if (!out.number(sat)) return false;
    out.key(u"values");
    if (!writeNumbers(out, values)) return false;
    if (workspace) {
        out.key(u"workspace");
        workspace->writeJson(out);
    }
    out.endObject();
    return true;
}

std::optional<Look> Look::fromJson(const QJsonValue& value)
{
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    auto id = StrictJson::uuid(o, QStringLiteral("id"));
    auto name = StrictJson::string(o, QStringLiteral("name"));
    auto values = StrictJson::numbers(o, QStringLiteral("values"));
    auto sat = StrictJson::number(o, QStringLiteral("sat"));
    if (!id || !name || !values || !sat) return std::nullopt;

    Look look{*id, *name, std::move(*values), *sat, std::nullopt, std::nullopt, std::nullopt};
    // An optional member may be missing, but one that is present and malformed refuses the whole
    // look instead of being skipped.
    if (StrictJson::present(o, QStringLiteral("parts"))) {
        auto list = StrictJson::array(o, QStringLiteral("parts"));
        if (!list) return std::nullopt;
        std::vector<ProfilePart> parts;
        for (const QJsonValue& e : *list) {
            auto part = ProfilePart::fromJson(e);
            if (!part) return std::nullopt;
            parts.push_back(std::move(*part));
        }
        look.parts = std::move(parts);
    }
    if (StrictJson::present(o, QStringLiteral("calibration"))) {
        auto seconds = StrictJson::number(o, QStringLiteral("calibration"));
        // The limit applies to both signs and includes 9.0e15 itself. Written as a negated
        // comparison, the test also refuses NaN, for which every ordering comparison is false.
        if (!seconds || !(std::abs(*seconds) <= maxSeconds)) return std::nullopt;
        look.calibration = *seconds;
    }
    if (StrictJson::present(o, QStringLiteral("workspace"))) {
        auto workspace = Workspace::fromJson(o.value(QStringLiteral("workspace")));
        if (!workspace) return std::nullopt;
        look.workspace = std::move(*workspace);
    }
    return look;
}

std::optional<QByteArray> Look::encodeList(const std::vector<Look>& looks)
{
    JsonWriter out(false);
    out.beginArray();
    for (const Look& look : looks)
        if (!look.writeJson(out)) return std::nullopt;
    out.endArray();
    return out.take();
}

std::optional<std::vector<Look>> Look::decodeList(const QByteArray& bytes)
{
    return JsonReader::lookList(bytes);
}

bool operator==(const Look& a, const Look& b)
{
    // Only the look's own name is compared through sameText. Numbers must match exactly, with no
    // tolerance, so a NaN among the values makes a look unequal even to itself.
    return a.id == b.id && sameText(a.name, b.name) && a.values == b.values && a.sat == b.sat
        && a.parts == b.parts && a.calibration == b.calibration && a.workspace == b.workspace;
}

std::optional<Look> Look::replacing(const std::vector<ProfilePart>& fresh) const
{
    // Every fresh part has to be valid, including one whose token matches no stored part and would
    // be ignored below.
    if (fresh.empty()) return std::nullopt;
    for (const ProfilePart& part : fresh)
        if (!part.valid()) return std::nullopt;

    std::optional<std::vector<ProfilePart>> stored;
    if (parts) {
        // The number and order of stored parts never change; fresh parts of other tokens
        // are ignored.
        stored = *parts;
        // With stored parts A and B and fresh parts for B and C, the result holds the old A and
        // the new B. A match replaces the whole part, not just its numbers, and the first wins if
        // fresh repeats a token.
        for (ProfilePart& part : *stored) {
            const auto match = std::find_if(fresh.begin(), fresh.end(),
                                            [&part](const ProfilePart& f) { return sameText(f.token, part.token); });
            if (match != fresh.end()) part = *match;
        }
    }
    // The look's own values and sat follow its first stored part, which may be one that was not
    // refreshed. Without stored parts they come from the first fresh one.
    const ProfilePart& lead = stored && !stored->empty() ? stored->front() : fresh.front();
    // Braces evaluate left to right, so the numbers are copied from lead before stored, which may
    // own it, is moved away. Calibration and workspace are not carried over.
    return Look{id, name, lead.values, lead.sat, std::move(stored), std::nullopt, std::nullopt};
}
