/*
 * Converts a look's saved workspace to and from JSON, compares two of them and judges whether one
 * is usable. Reading is strict about keys and types but not about ranges: numbers of any size
 * decode, and `valid` decides on them later, as `PresetFile::merging` does before it accepts a
 * look. There are two ways of writing, one building a `QJsonObject` and one streaming to a
 * `JsonWriter`; a field added to one must be added to the other, to `fromJson` and to the
 * comparison.
 */
#include "looks/Workspace.h"

#include "looks/JsonWriter.h"
#include "looks/SameText.h"
#include "looks/StrictJson.h"
#include "split/Zones.h"

#include <algorithm>

QJsonObject Workspace::Screen::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("size"), size);
    o.insert(QStringLiteral("hz"), hz);
    o.insert(QStringLiteral("x"), x);
    o.insert(QStringLiteral("y"), y);
    return o;
}

// Keys go out in alphabetical order, which the writer does not arrange itself. There is no failure
// to report, unlike in `ProfilePart::writeJson`, because the numbers here are integers and cannot
// be non-finite.
void Workspace::Screen::writeJson(JsonWriter& out) const
{
    out.beginObject();
    out.key(u"hz");
    out.string(hz);
    out.key(u"size");
    out.string(size);
    out.key(u"x");
    out.integer(x);
    out.key(u"y");
    out.integer(y);
    out.endObject();
}

std::optional<Workspace::Screen> Workspace::Screen::fromJson(const QJsonValue& value)
{
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    auto size = StrictJson::string(o, QStringLiteral("size"));
    auto hz = StrictJson::string(o, QStringLiteral("hz"));
    auto x = StrictJson::integer(o, QStringLiteral("x"));
    auto y = StrictJson::integer(o, QStringLiteral("y"));
    if (!size || !hz || !x || !y) return std::nullopt;
    return Screen{*size, *hz, *x, *y};
}

bool operator==(const Workspace::Screen& a, const Workspace::Screen& b)
{
    return sameText(a.size, b.size) && sameText(a.hz, b.hz) && a.x == b.x && a.y == b.y;
}

QJsonObject Workspace::toJson() const
{
    QJsonObject screens;
    for (const auto& [token, screen] : displays) screens.insert(token, screen.toJson());
    QJsonObject o;
    o.insert(QStringLiteral("displays"), screens);
    o.insert(QStringLiteral("modes"), modes);
    o.insert(QStringLiteral("layout"), layout);
    o.insert(QStringLiteral("split"), split);
    // Optional fields are left out when unset, not written as null.
    if (host) o.insert(QStringLiteral("host"), *host);
    if (percent) o.insert(QStringLiteral("percent"), *percent);
    o.insert(QStringLiteral("divider"), divider);
    o.insert(QStringLiteral("roomy"), roomy);
    return o;
}

void Workspace::writeJson(JsonWriter& out) const
{
    out.beginObject();
    out.key(u"displays");
    out.beginObject();
    // The map iterates in key order, so the tokens come out sorted like the fixed keys around
    // them.
    for (const auto& [token, screen] : displays) {
        out.key(token);
        screen.writeJson(out);
    }
    out.endObject();
    out.key(u"divider");
    out.boolean(divider);
    if (host) {
        out.key(u"host");
        out.string(*host);
    }
    out.key(u"layout");
    out.boolean(layout);
    out.key(u"modes");
    out.boolean(modes);
    if (percent) {
        out.key(u"percent");
        out.integer(*percent);
    }
    out.key(u"roomy");
    out.boolean(roomy);
    out.key(u"split");
    out.boolean(split);
    out.endObject();
}

std::optional<Workspace> Workspace::fromJson(const QJsonValue& value)
{
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    auto screens = StrictJson::object(o, QStringLiteral("displays"));
    auto modes = StrictJson::boolean(o, QStringLiteral("modes"));
    auto layout = StrictJson::boolean(o, QStringLiteral("layout"));
    auto split = StrictJson::boolean(o, QStringLiteral("split"));
    auto divider = StrictJson::boolean(o, QStringLiteral("divider"));
    auto roomy = StrictJson::boolean(o, QStringLiteral("roomy"));
    if (!screens || !modes || !layout || !split || !divider || !roomy) return std::nullopt;

    Workspace w;
    // One malformed screen refuses the whole workspace. Tokens are kept as they are spelled in the
    // file; equivalent spellings are only brought together when comparing.
    for (auto it = screens->constBegin(); it != screens->constEnd(); ++it) {
        auto screen = Screen::fromJson(it.value());
        if (!screen) return std::nullopt;
        w.displays.emplace(it.key(), *screen);
    }
    w.modes = *modes;
    w.layout = *layout;
    w.split = *split;
    // Presence is tested first to tell an absent field from a wrong one: a missing or null host
    // leaves it unset, while a host given as a number refuses the workspace.
    if (StrictJson::present(o, QStringLiteral("host"))) {
        auto host = StrictJson::string(o, QStringLiteral("host"));
        if (!host) return std::nullopt;
        w.host = *host;
    }
    if (StrictJson::present(o, QStringLiteral("percent"))) {
        // Any whole number is taken here; whether the ratio is an offered one is left to `valid`.
        auto percent = StrictJson::integer(o, QStringLiteral("percent"));
        if (!percent) return std::nullopt;
        w.percent = *percent;
    }
    w.divider = *divider;
    w.roomy = *roomy;
    return w;
}

namespace {
// The map keyed by canonical token text, so that equivalent tokens meet.
std::map<QString, Workspace::Screen> canonicalDisplays(const std::map<QString, Workspace::Screen>& displays)
{
    std::map<QString, Workspace::Screen> out;
    // `emplace` keeps the first entry when two tokens have the same canonical form, so the result
    // can be smaller than the input.
    for (const auto& [token, screen] : displays) out.emplace(canonicalText(token), screen);
    return out;
}

bool sameOptionalText(const std::optional<QString>& a, const std::optional<QString>& b)
{
    if (a.has_value() != b.has_value()) return false;
    // Both are set or both unset by now, so testing `a` alone is enough. An unset text and an
    // empty one count as different.
    return !a || sameText(*a, *b);
}
} // namespace

bool operator==(const Workspace& a, const Workspace& b)
{
    // The sizes are compared on the original maps because the canonical ones can shrink: two
    // equivalent spellings of a token on one side and a single one on the other could otherwise
    // compare equal.
    return a.modes == b.modes && a.layout == b.layout && a.split == b.split
        && sameOptionalText(a.host, b.host) && a.percent == b.percent && a.divider == b.divider
        && a.roomy == b.roomy && a.displays.size() == b.displays.size()
        && canonicalDisplays(a.displays) == canonicalDisplays(b.displays);
}

bool Workspace::valid() const
{
    if (displays.empty() || displays.size() > 64) return false;
    // At least one of the three flags must be set for the workspace to count as valid.
    if (!modes && !layout && !split) return false;
    constexpr qint64 bound = 100000;
    for (const auto& entry : displays) {
        const Screen& s = entry.second;
        // The bound itself is allowed: 100000 passes and 100001 does not, in either direction.
        if (s.x < -bound || s.x > bound || s.y < -bound || s.y > bound) return false;
    }
    // The host is examined only together with a ratio. Without one the workspace is already valid
    // here, whatever the host says; with one, the ratio must be among the presets and the host
    // must match a display's token by canonical equivalence.
    if (!percent) return true;
    const auto& ratios = Zones::splitPresets;
    if (std::find(ratios.begin(), ratios.end(), *percent) == ratios.end()) return false;
    const QString hostToken = host.value_or(QString());
    return std::any_of(displays.begin(), displays.end(),
                       [&hostToken](const auto& entry) { return sameText(entry.first, hostToken); });
}
