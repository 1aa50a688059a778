/*
 * Checks, converts and compares one monitor's part of a look. Reading tests only keys and JSON
 * types, so a part with a short vector still decodes and can be padded before `valid` judges it.
 */
#include "looks/ProfilePart.h"

#include "looks/LookValues.h"
#include "looks/SameText.h"
#include "looks/JsonWriter.h"
#include "looks/StrictJson.h"

bool ProfilePart::valid() const
{
    // A NaN saturation fails both comparisons, so it is refused without a test of its own.
    return validValues(values) && sat >= 0 && sat <= 2;
}

std::optional<QJsonObject> ProfilePart::toJson() const
{
    auto v = StrictJson::numbers(values);
    auto s = StrictJson::number(sat);
    if (!v || !s) return std::nullopt;
    QJsonObject o;
    o.insert(QStringLiteral("token"), token);
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("values"), *v);
    o.insert(QStringLiteral("sat"), *s);
    return o;
}

// Writes the keys in alphabetical order by hand, since the writer emits them as they come. On
// false the object is left half written in `out`, so the caller must drop the output, as
// `PresetFile::encode` does.
bool ProfilePart::writeJson(JsonWriter& out) const
{
    out.beginObject();
    out.key(u"name");
    out.string(name);
    out.key(u"sat");
    if (!out.number(sat)) return false;
    out.key(u"token");
    out.string(token);
    out.key(u"values");
    if (!writeNumbers(out, values)) return false;
    out.endObject();
    return true;
}

std::optional<ProfilePart> ProfilePart::fromJson(const QJsonValue& value)
{
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    auto token = StrictJson::string(o, QStringLiteral("token"));
    auto name = StrictJson::string(o, QStringLiteral("name"));
    auto values = StrictJson::numbers(o, QStringLiteral("values"));
    auto sat = StrictJson::number(o, QStringLiteral("sat"));
    if (!token || !name || !values || !sat) return std::nullopt;
    return ProfilePart{*token, *name, std::move(*values), *sat};
}

bool operator==(const ProfilePart& a, const ProfilePart& b)
{
    return sameText(a.token, b.token) && sameText(a.name, b.name) && a.values == b.values
        && a.sat == b.sat;
}
