#include "looks/PresetFile.h"

#include "looks/Graphemes.h"
#include "looks/JsonReader.h"
#include "looks/JsonWriter.h"
#include "looks/LookBook.h"
#include "looks/LookValues.h"
#include "looks/SameText.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr int maxNameLength = 40;
constexpr int cutNameLength = 33;
constexpr std::size_t maxParts = 64;
constexpr int maxTokenLength = 128;
constexpr int maxPartNameLength = 256;

std::set<QString> partTokens(const Look& look)
{
    std::set<QString> tokens;
    if (look.parts)
        for (const ProfilePart& part : *look.parts) tokens.insert(canonicalText(part.token));
    return tokens;
}

std::set<QString> displayTokens(const Workspace& workspace)
{
    std::set<QString> tokens;
    for (const auto& entry : workspace.displays) tokens.insert(canonicalText(entry.first));
    return tokens;
}

// Everything a stored look must satisfy, on its normalised vectors.
bool acceptable(const Look& look)
{
    if (look.workspace && (!look.workspace->valid() || displayTokens(*look.workspace) != partTokens(look)))
        return false;
    if (look.name.trimmed().isEmpty() || perceivedLength(look.name) > maxNameLength) return false;
    if (!validValues(look.values) || !(look.sat >= 0 && look.sat <= 2)) return false;
    if (!look.parts) return true;
    if (look.parts->empty() || look.parts->size() > maxParts) return false;
    if (partTokens(look).size() != look.parts->size()) return false;
    return std::all_of(look.parts->begin(), look.parts->end(), [](const ProfilePart& part) {
        const int tokenLength = perceivedLength(part.token);
        return part.valid() && tokenLength >= 1 && tokenLength <= maxTokenLength
            && perceivedLength(part.name) <= maxPartNameLength;
    });
}

struct QtHash {
    template <typename T>
    std::size_t operator()(const T& value) const { return std::size_t(qHash(value)); }
};

// The same content under any id and calibration.
bool sameContent(const Look& a, const Look& b)
{
    return sameText(a.name, b.name) && a.parts == b.parts && a.values == b.values && a.sat == b.sat
        && a.workspace == b.workspace;
}

// The base a colliding name is numbered from: its first 33 characters, or the trimmed name
// when that prefix is only white space (a counter on a blank base would give a blank name).
QString collisionBase(const QString& name)
{
    const QString prefix = perceivedPrefix(name, cutNameLength);
    if (!prefix.trimmed().isEmpty()) return prefix;
    return perceivedPrefix(name.trimmed(), cutNameLength);
}

} // namespace

std::optional<QByteArray> PresetFile::encode(bool pretty) const
{
    return encode(presets, version, pretty);
}

std::optional<QByteArray> PresetFile::encode(const std::vector<Look>& looks, qint64 version, bool pretty)
{
    // Keys sorted at every level, as the looks write theirs.
    JsonWriter out(pretty);
    out.beginObject();
    out.key(u"presets");
    out.beginArray();
    for (const Look& look : looks)
        if (!look.writeJson(out)) return std::nullopt;
    out.endArray();
    out.key(u"version");
    out.integer(version);
    out.endObject();
    return out.take();
}

std::optional<PresetFile> PresetFile::decode(const QByteArray& bytes)
{
    auto read = JsonReader::looksFile(bytes);
    if (!read) return std::nullopt;
    PresetFile file;
    file.version = read->version;
    file.presets = std::move(read->presets);
    return file;
}

std::optional<std::vector<Look>> PresetFile::merging(const std::vector<Look>& current) const
{
    if (version != 1 || presets.empty() || presets.size() > maxLooks) return std::nullopt;
    std::vector<Look> working;
    working.reserve(current.size() + presets.size());
    working = current;
    // Every duplicate shares its name with a look of the working list, so only the looks of
    // one name are compared; ids and names are looked up in hash tables, not scanned.
    std::unordered_set<QUuid, QtHash> ids;
    std::unordered_multimap<QString, std::size_t, QtHash> byName;
    ids.reserve(working.capacity());
    byName.reserve(working.capacity());
    for (std::size_t i = 0; i < working.size(); ++i) {
        ids.insert(working[i].id);
        byName.emplace(canonicalText(working[i].name), i);
    }
    for (Look look : presets) {
        look.values = normalizedValues(std::move(look.values));
        if (look.parts)
            for (ProfilePart& part : *look.parts) part.values = normalizedValues(std::move(part.values));
        if (!acceptable(look)) return std::nullopt;

        const QString name = canonicalText(look.name);
        const auto [first, last] = byName.equal_range(name);
        const bool duplicate = std::any_of(first, last, [&](const auto& entry) { return sameContent(working[entry.second], look); });
        if (duplicate) continue;
        if (ids.count(look.id)) look.id = QUuid::createUuid();
        if (first != last) look.name = LookBook::unique(collisionBase(look.name), working);
        ids.insert(look.id);
        byName.emplace(canonicalText(look.name), working.size());
        working.push_back(std::move(look));
    }
    return working;
}

std::optional<QByteArray> PresetFile::readBounded(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile() || info.size() > maxBytes) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // The buffer is sized by the file, not by the bound. One byte more than the size tells a
    // file that grew after its size was read: it is read on up to one byte more than the
    // bound, which tells a file grown too large.
    QByteArray bytes = file.read(info.size() + 1);
    if (bytes.size() > info.size() && file.error() == QFileDevice::NoError)
        bytes += file.read(maxBytes + 1 - bytes.size());
    if (bytes.size() > maxBytes || file.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}
