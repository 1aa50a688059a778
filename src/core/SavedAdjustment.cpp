#include "core/SavedAdjustment.h"

namespace {

QString valuesKey() { return QStringLiteral("values"); }
QString saturationKey() { return QStringLiteral("saturation"); }
QString activeKey() { return QStringLiteral("active"); }
QString retainedBaseKey() { return QStringLiteral("retainedBase"); }

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Only the plain 8-4-4-4-12 form: QUuid alone would also take braces or give the null
// UUID for text it cannot read.
std::optional<QUuid> parseUuid(const QString& text)
{
    if (text.size() != 36) return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != u'-' : !isHex(text[i])) return std::nullopt;
    }
    return QUuid::fromString(text);
}

} // namespace

PlistValue SavedAdjustment::encode() const
{
    PlistValue::Dictionary dict;
    for (auto& [key, member] : draft().members)
        dict.emplace(key, member.kind == PropertyList::Draft::Kind::Value ? std::move(member.value) : retainedBase->encode());
    return PlistValue(std::move(dict));
}

PropertyList::Draft SavedAdjustment::draft() const
{
    PlistValue::Array numbers;
    numbers.reserve(values.size());
    for (double v : values) numbers.emplace_back(v);

    using PropertyList::Draft;
    std::map<QString, Draft> dict;
    dict.emplace(valuesKey(), Draft::of(PlistValue(std::move(numbers))));
    dict.emplace(saturationKey(), Draft::of(PlistValue(saturation)));
    if (active) dict.emplace(activeKey(), Draft::of(PlistValue(active->toString(QUuid::WithoutBraces).toUpper())));
    if (retainedBase) dict.emplace(retainedBaseKey(), retainedBase->draft());
    return Draft::dictionary(std::move(dict));
}

std::optional<SavedAdjustment> SavedAdjustment::decode(const PlistValue& value)
{
    if (!value.isDictionary()) return std::nullopt;
    const PlistValue::Dictionary& dict = value.toDictionary();
    SavedAdjustment saved;

    const PlistValue& numbers = value[valuesKey()];
    if (!numbers.isArray()) return std::nullopt;
    saved.values.reserve(numbers.toArray().size());
    for (const PlistValue& number : numbers.toArray()) {
        if (!number.isNumber()) return std::nullopt;
        saved.values.push_back(number.toReal());
    }

    const PlistValue& saturation = value[saturationKey()];
    if (!saturation.isNumber()) return std::nullopt;
    saved.saturation = saturation.toReal();

    if (const auto it = dict.find(activeKey()); it != dict.end()) {
        if (!it->second.isString()) return std::nullopt;
        saved.active = parseUuid(it->second.toString());
        if (!saved.active) return std::nullopt;
    }
    if (const auto it = dict.find(retainedBaseKey()); it != dict.end()) {
        saved.retainedBase = Curve::decode(it->second);
        if (!saved.retainedBase) return std::nullopt;
    }
    return saved;
}

std::optional<QByteArray> SavedAdjustment::encodeMemory(const std::map<QString, SavedAdjustment>& memory)
{
    // Written from drafts: the curves' tables go straight into the bytes, without a value
    // per entry.
    std::map<QString, PropertyList::Draft> root;
    for (const auto& [token, entry] : memory) root.emplace_hint(root.end(), token, entry.draft());
    return PropertyList::encodeBinary(PropertyList::Draft::dictionary(std::move(root)));
}

std::map<QString, SavedAdjustment> SavedAdjustment::decodeMemory(const QByteArray& bytes)
{
    std::map<QString, SavedAdjustment> memory;
    const std::optional<PlistValue> root = PropertyList::decode(bytes);
    if (!root || !root->isDictionary()) return memory;
    for (const auto& [token, value] : root->toDictionary()) {
        std::optional<SavedAdjustment> entry = decode(value);
        if (entry) memory.emplace_hint(memory.end(), token, std::move(*entry));
    }
    return memory;
}
