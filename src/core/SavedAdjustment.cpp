/*
 * Turns saved adjustments into property-list data and back. Writing starts from draft(), which
 * lays out one record's members: encode() makes a finished value of them, while encodeMemory()
 * gathers the drafts of a whole memory, keyed by token, and writes them in the binary form.
 * Reading goes through decodeRecord(), one set of rules for both a decoded value and a view into
 * binary bytes. A record is accepted whole or refused, and decodeMemory() drops a refused one
 * without losing the others.
 */
#include "core/SavedAdjustment.h"

#include "platform/qt/PlistNode.h"
#include "platform/qt/PlistReaders.h"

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
        // Groups of 8, 4, 4, 4 and 12 digits put the dashes at 8, 13, 18 and 23, and 32 digits
        // with 4 dashes make the 36 characters required above.
        if (dash ? text[i] != u'-' : !isHex(text[i])) return std::nullopt;
    }
    return QUuid::fromString(text);
}

} // namespace

PlistValue SavedAdjustment::encode() const
{
    PlistValue::Dictionary dict;
    // The retained base is the one member draft() adds as a nested draft, so a kind other than
    // Value is encoded from retainedBase, which is set whenever that member exists. Moving the
    // values out is fine because the draft is a temporary.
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
    // An absent optional gets no member at all, which decodeRecord() reads back as none.
    if (active) dict.emplace(activeKey(), Draft::of(PlistValue(active->toString(QUuid::WithoutBraces).toUpper())));
    if (retainedBase) dict.emplace(retainedBaseKey(), retainedBase->draft());
    return Draft::dictionary(std::move(dict));
}

template <typename Node>
std::optional<SavedAdjustment> SavedAdjustment::decodeRecord(const Node& value)
{
    if (!value.isDictionary()) return std::nullopt;
    SavedAdjustment saved;

    const auto numbers = value.member(valuesKey());
    if (!numbers || !numbers->isArray()) return std::nullopt;
    saved.values.reserve(numbers->size());
    for (std::size_t i = 0; i < numbers->size(); ++i) {
        const std::optional<double> number = numbers->item(i).number();
        if (!number) return std::nullopt;
        saved.values.push_back(*number);
    }

    const auto saturation = value.member(saturationKey());
    const std::optional<double> level = saturation ? saturation->number() : std::nullopt;
    if (!level) return std::nullopt;
    saved.saturation = *level;

    // Unlike values and saturation, these two members may be missing, but one that is present and
    // unreadable refuses the record instead of passing for none.
    if (const auto active = value.member(activeKey())) {
        if (!active->isString()) return std::nullopt;
        saved.active = parseUuid(active->text());
        if (!saved.active) return std::nullopt;
    }
    if (const auto base = value.member(retainedBaseKey())) {
        saved.retainedBase = Curve::decode(*base);
        if (!saved.retainedBase) return std::nullopt;
    }
    return saved;
}

std::optional<SavedAdjustment> SavedAdjustment::decode(const PlistValue& value)
{
    return decodeRecord(PropertyList::ValueNode(value));
}

std::optional<QByteArray> SavedAdjustment::encodeMemory(const std::map<QString, SavedAdjustment>& memory)
{
    // Written from drafts: the curves' tables go straight into the bytes, without a value
    // per entry.
    std::map<QString, PropertyList::Draft> root;
    // The source map is already in key order, so each entry belongs at the end and the hint spares
    // a search.
    for (const auto& [token, entry] : memory) root.emplace_hint(root.end(), token, entry.draft());
    return PropertyList::encodeBinary(PropertyList::Draft::dictionary(std::move(root)));
}

std::map<QString, SavedAdjustment> SavedAdjustment::decodeMemory(const QByteArray& bytes)
{
    std::map<QString, SavedAdjustment> memory;
    // The binary form (every memory this program writes) is read in place: the curves'
    // tables go straight from the bytes into the records.
    if (const std::optional<PropertyList::BinaryView> view = PropertyList::BinaryView::open(bytes)) {
        const PropertyList::BinaryView::Ref root = view->root();
        if (!view->isDictionary(root)) return memory;
        for (std::size_t i = 0; i < view->size(root); ++i) {
            std::optional<SavedAdjustment> entry = decodeRecord(PropertyList::ViewNode(*view, view->member(root, i)));
            // emplace keeps the first accepted record should a token repeat.
            if (entry) memory.emplace(view->key(root, i), std::move(*entry));
        }
        return memory;
    }
    // Binary bytes the view could not open end here with an empty memory; only other forms go on
    // to the general decoder.
    if (PropertyList::isBinary(bytes)) return memory;
    const std::optional<PlistValue> root = PropertyList::decode(bytes);
    if (!root || !root->isDictionary()) return memory;
    for (const auto& [token, value] : root->toDictionary()) {
        std::optional<SavedAdjustment> entry = decode(value);
        if (entry) memory.emplace_hint(memory.end(), token, std::move(*entry));
    }
    return memory;
}
