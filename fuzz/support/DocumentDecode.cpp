/*
 * Builds looks from JSON bytes by parsing the whole text into a Qt document first, and compares
 * two such results exactly. Both readers pass their array to looksOf, which yields every record or
 * nothing. The identical overloads first require that both sides were taken or both refused, then
 * descend through the same overloads down to single fields.
 */
#include "DocumentDecode.h"

#include "looks/StrictJson.h"

#include <cstring>

namespace DocumentDecode {

namespace {

std::optional<std::vector<Look>> looksOf(const QJsonArray& list)
{
    std::vector<Look> out;
    for (const QJsonValue& e : list) {
        // One element that fails to convert discards the whole list, while an empty array still
        // gives an empty list rather than nullopt.
        auto look = Look::fromJson(e);
        if (!look) return std::nullopt;
        out.push_back(std::move(*look));
    }
    return out;
}

// Comparing bytes tells 0.0 from -0.0, which == calls equal, and lets a NaN match a NaN of the
// same bits.
bool same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool same(const std::vector<double>& a, const std::vector<double>& b)
{
    // An empty vector's data() may be null, which memcmp must not be given even for zero bytes.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

bool same(const ProfilePart& a, const ProfilePart& b)
{
    return a.token == b.token && a.name == b.name && same(a.values, b.values) && same(a.sat, b.sat);
}

bool same(const Workspace& a, const Workspace& b)
{
    if (a.displays.size() != b.displays.size()) return false;
    // The equal sizes checked above keep j from running past its end, as only i is tested.
    for (auto i = a.displays.begin(), j = b.displays.begin(); i != a.displays.end(); ++i, ++j) {
        const auto& s = i->second;
        const auto& t = j->second;
        if (i->first != j->first || s.size != t.size || s.hz != t.hz || s.x != t.x || s.y != t.y) return false;
    }
    return a.modes == b.modes && a.layout == b.layout && a.split == b.split && a.host == b.host
        && a.percent == b.percent && a.divider == b.divider && a.roomy == b.roomy;
}

bool same(const Look& a, const Look& b)
{
    if (a.id != b.id || a.name != b.name || !same(a.values, b.values) || !same(a.sat, b.sat)) return false;
    // Presence has to agree before the contents are compared: the steps below test only a's
    // optionals and then dereference b's as well.
    if (a.parts.has_value() != b.parts.has_value() || a.calibration.has_value() != b.calibration.has_value()
        || a.workspace.has_value() != b.workspace.has_value())
        return false;
    if (a.parts) {
        if (a.parts->size() != b.parts->size()) return false;
        for (std::size_t i = 0; i < a.parts->size(); ++i)
            if (!same((*a.parts)[i], (*b.parts)[i])) return false;
    }
    if (a.calibration && !same(*a.calibration, *b.calibration)) return false;
    return !a.workspace || same(*a.workspace, *b.workspace);
}

} // namespace

std::optional<std::vector<Look>> lookList(const QByteArray& bytes)
{
    auto list = StrictJson::parseArray(bytes);
    if (!list) return std::nullopt;
    return looksOf(*list);
}

std::optional<JsonReader::LooksFile> looksFile(const QByteArray& bytes)
{
    auto root = StrictJson::parseObject(bytes);
    if (!root) return std::nullopt;
    auto list = StrictJson::array(*root, QStringLiteral("presets"));
    auto version = StrictJson::integer(*root, QStringLiteral("version"));
    if (!list || !version) return std::nullopt;
    auto looks = looksOf(*list);
    if (!looks) return std::nullopt;
    return JsonReader::LooksFile{*version, std::move(*looks)};
}

bool identical(const std::optional<std::vector<Look>>& a, const std::optional<std::vector<Look>>& b)
{
    if (a.has_value() != b.has_value()) return false;
    // Both sides are empty here, so two refusals count as identical.
    if (!a) return true;
    if (a->size() != b->size()) return false;
    for (std::size_t i = 0; i < a->size(); ++i)
        if (!same((*a)[i], (*b)[i])) return false;
    return true;
}

bool identical(const std::optional<JsonReader::LooksFile>& a, const std::optional<JsonReader::LooksFile>& b)
{
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    // Wrapping the lists in optionals selects the list overload above, at the cost of copying
    // both.
    return a->version == b->version
        && identical(std::optional<std::vector<Look>>(a->presets), std::optional<std::vector<Look>>(b->presets));
}

} // namespace DocumentDecode
