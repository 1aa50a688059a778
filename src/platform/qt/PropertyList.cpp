#include "platform/qt/PropertyList.h"

#include <plist/plist.h>

#include <QTimeZone>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>

// ---- PlistValue ---------------------------------------------------------------------------

PlistValue::PlistValue(bool v) : type_(Type::Bool), b_(v) {}
PlistValue::PlistValue(int v) : type_(Type::Integer), i_(v) {}
PlistValue::PlistValue(qint64 v) : type_(Type::Integer), i_(v) {}
PlistValue::PlistValue(quint32 v) : type_(Type::Integer), i_(v) {}
PlistValue::PlistValue(double v) : type_(Type::Real), r_(v) {}
PlistValue::PlistValue(const char* v) : type_(Type::String), s_(QString::fromUtf8(v)) {}
PlistValue::PlistValue(const QString& v) : type_(Type::String), s_(v) {}
PlistValue::PlistValue(const QByteArray& v) : type_(Type::Data), d_(v) {}
PlistValue::PlistValue(const QDateTime& v) : type_(Type::Date), t_(v) {}
PlistValue::PlistValue(Array v) : type_(Type::Array), a_(std::move(v)) {}
PlistValue::PlistValue(Dictionary v) : type_(Type::Dictionary), m_(std::move(v)) {}

bool PlistValue::toBool() const { return isBool() && b_; }
qint64 PlistValue::toInteger() const { return isInteger() ? i_ : 0; }
double PlistValue::toReal() const
{
    if (isReal())
        return r_;
    return isInteger() ? static_cast<double>(i_) : 0.0;
}
QString PlistValue::toString() const { return isString() ? s_ : QString(); }
QByteArray PlistValue::toData() const { return isData() ? d_ : QByteArray(); }
QDateTime PlistValue::toDate() const { return isDate() ? t_ : QDateTime(); }

const PlistValue::Array& PlistValue::toArray() const
{
    static const Array empty;
    return isArray() ? a_ : empty;
}

const PlistValue::Dictionary& PlistValue::toDictionary() const
{
    static const Dictionary empty;
    return isDictionary() ? m_ : empty;
}

const PlistValue& PlistValue::operator[](const QString& key) const
{
    static const PlistValue invalid;
    if (!isDictionary())
        return invalid;
    const auto it = m_.find(key);
    return it == m_.end() ? invalid : it->second;
}

bool operator==(const PlistValue& a, const PlistValue& b)
{
    if (a.type_ != b.type_)
        return false;
    switch (a.type_) {
    case PlistValue::Type::Invalid: return true;
    case PlistValue::Type::Bool: return a.b_ == b.b_;
    case PlistValue::Type::Integer: return a.i_ == b.i_;
    // Identical bits: -0.0 is not 0.0 and a NaN equals itself, so a stored value compares
    // equal to what is read back and to nothing else.
    case PlistValue::Type::Real:
        return std::bit_cast<quint64>(a.r_) == std::bit_cast<quint64>(b.r_);
    case PlistValue::Type::String: return a.s_ == b.s_;
    case PlistValue::Type::Data: return a.d_ == b.d_;
    case PlistValue::Type::Date: return a.t_ == b.t_;
    case PlistValue::Type::Array: return a.a_ == b.a_;
    case PlistValue::Type::Dictionary: return a.m_ == b.m_;
    }
    return false;
}

// ---- coding -------------------------------------------------------------------------------

namespace {

// Nesting deeper than this is refused both ways: libplist parses, writes and frees trees
// recursively, and a crafted file a few hundred thousand levels deep overflows the stack.
constexpr int maxDepth = 512;
// A binary property list can reference one object many times; these bound what such a file
// expands to, so a few hundred bytes cannot make us build billions of nodes.
constexpr quint64 maxExpandedNodes = quint64(1) << 22;
constexpr quint64 maxExpandedBytes = quint64(1) << 28;

// Property-list dates count seconds from 2001-01-01T00:00:00Z.
constexpr qint64 referenceDateMSecs = 978307200000;

struct NodeFree {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using Node = std::unique_ptr<void, NodeFree>;

struct CFree {
    void operator()(void* p) const { std::free(p); }
};

// UTF-8 that decodes back to exactly `text`; none for text libplist would cut short (a NUL)
// or that UTF-8 cannot carry (a lone surrogate).
std::optional<QByteArray> exactUtf8(const QString& text)
{
    if (text.contains(QChar(u'\0')))
        return std::nullopt;
    QByteArray utf8 = text.toUtf8();
    if (QString::fromUtf8(utf8) != text)
        return std::nullopt;
    return utf8;
}

Node dateNode(const QDateTime& date)
{
    if (!date.isValid())
        return {};
    const qint64 msecs = date.toMSecsSinceEpoch() - referenceDateMSecs;
    const qint64 seconds = msecs >= 0 ? msecs / 1000 : -((-msecs + 999) / 1000); // floor
    const qint64 micros = (msecs - seconds * 1000) * 1000;
    if (seconds < std::numeric_limits<int32_t>::min() || seconds > std::numeric_limits<int32_t>::max())
        return {};
    return Node(plist_new_date(static_cast<int32_t>(seconds), static_cast<int32_t>(micros)));
}

Node toNode(const PlistValue& value, int depth)
{
    if (depth > maxDepth)
        return {};
    switch (value.type()) {
    case PlistValue::Type::Invalid: return {};
    case PlistValue::Type::Bool: return Node(plist_new_bool(value.toBool() ? 1 : 0));
    // libplist keeps every integer as 64 unsigned bits and writes them as 8-byte integers,
    // which the binary format reads as signed: negative values survive as their bit pattern.
    case PlistValue::Type::Integer:
        return Node(plist_new_uint(static_cast<uint64_t>(value.toInteger())));
    case PlistValue::Type::Real: return Node(plist_new_real(value.toReal()));
    case PlistValue::Type::String: {
        const auto utf8 = exactUtf8(value.toString());
        return utf8 ? Node(plist_new_string(utf8->constData())) : Node();
    }
    case PlistValue::Type::Data: {
        const QByteArray data = value.toData();
        return Node(plist_new_data(data.isEmpty() ? "" : data.constData(), uint64_t(data.size())));
    }
    case PlistValue::Type::Date: return dateNode(value.toDate());
    case PlistValue::Type::Array: {
        Node array(plist_new_array());
        for (const PlistValue& item : value.toArray()) {
            Node child = toNode(item, depth + 1);
            if (!child)
                return {};
            plist_array_append_item(array.get(), child.release());
        }
        return array;
    }
    case PlistValue::Type::Dictionary: {
        Node dict(plist_new_dict());
        for (const auto& [key, item] : value.toDictionary()) {
            const auto utf8Key = exactUtf8(key);
            Node child = toNode(item, depth + 1);
            if (!utf8Key || !child)
                return {};
            plist_dict_set_item(dict.get(), utf8Key->constData(), child.release());
        }
        return dict;
    }
    }
    return {};
}

std::optional<PlistValue> fromNode(plist_t node, int depth);

std::optional<PlistValue> dateFromNode(plist_t node)
{
    int32_t seconds = 0;
    int32_t micros = 0;
    plist_get_date_val(node, &seconds, &micros);
    // libplist splits a date before the reference date into truncated seconds and the
    // magnitude of the fraction, so the fraction then counts backwards. (Within the single
    // second before the reference date the sign is lost; nothing here stores such dates.)
    const qint64 fractionMSecs = (qint64(micros) + 500) / 1000;
    const qint64 msecs = qint64(seconds) * 1000 + (seconds < 0 ? -fractionMSecs : fractionMSecs);
    return PlistValue(QDateTime::fromMSecsSinceEpoch(msecs + referenceDateMSecs, QTimeZone::utc()));
}

std::optional<PlistValue> arrayFromNode(plist_t node, int depth)
{
    // The iterator, not plist_array_get_item: libplist finds an item by index by walking the
    // list, which makes long curve tables quadratic.
    plist_array_iter rawIter = nullptr;
    plist_array_new_iter(node, &rawIter);
    const std::unique_ptr<void, CFree> iter(rawIter);
    if (!iter)
        return std::nullopt;
    PlistValue::Array items;
    items.reserve(plist_array_get_size(node));
    for (;;) {
        plist_t child = nullptr;
        plist_array_next_item(node, iter.get(), &child);
        if (!child)
            break;
        auto item = fromNode(child, depth + 1);
        if (!item)
            return std::nullopt;
        items.push_back(std::move(*item));
    }
    return PlistValue(std::move(items));
}

std::optional<PlistValue> dictionaryFromNode(plist_t node, int depth)
{
    plist_dict_iter rawIter = nullptr;
    plist_dict_new_iter(node, &rawIter);
    const std::unique_ptr<void, CFree> iter(rawIter);
    if (!iter)
        return std::nullopt;
    PlistValue::Dictionary members;
    for (;;) {
        char* rawKey = nullptr;
        plist_t child = nullptr;
        plist_dict_next_item(node, iter.get(), &rawKey, &child);
        const std::unique_ptr<char, CFree> key(rawKey);
        if (!child)
            break;
        if (!key)
            return std::nullopt;
        auto item = fromNode(child, depth + 1);
        if (!item)
            return std::nullopt;
        members.insert_or_assign(QString::fromUtf8(key.get()), std::move(*item));
    }
    return PlistValue(std::move(members));
}

std::optional<PlistValue> fromNode(plist_t node, int depth)
{
    if (!node || depth > maxDepth)
        return std::nullopt;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return PlistValue(value != 0);
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return PlistValue(static_cast<qint64>(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return PlistValue(value);
    }
    case PLIST_STRING: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        if (!text)
            return std::nullopt;
        // A NUL cannot pass through libplist's C strings again, so such a text is refused
        // rather than cut short on the next write.
        QString value = QString::fromUtf8(text, qsizetype(length));
        if (value.contains(QChar(u'\0')))
            return std::nullopt;
        return PlistValue(std::move(value));
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        if (!bytes && length > 0)
            return std::nullopt;
        return PlistValue(QByteArray(bytes, qsizetype(length)));
    }
    case PLIST_DATE: return dateFromNode(node);
    case PLIST_ARRAY: return arrayFromNode(node, depth);
    case PLIST_DICT: return dictionaryFromNode(node, depth);
    default: return std::nullopt; // keyed-archive UIDs and anything else have no value here
    }
}

// ---- shape checks before libplist sees the bytes --------------------------------------------

bool readBigEndian(const uchar* bytes, size_t total, size_t at, size_t width, quint64& out)
{
    if (width == 0 || width > 8 || at > total || total - at < width)
        return false;
    out = 0;
    for (size_t i = 0; i < width; ++i)
        out = (out << 8) | bytes[at + i];
    return true;
}

// The objects of a binary property list as a graph, read from its trailer and offset table.
class BinaryShape {
public:
    explicit BinaryShape(const QByteArray& data)
        : bytes_(reinterpret_cast<const uchar*>(data.constData())), total_(size_t(data.size()))
    {
    }

    // True when the object graph has no cycle, is at most maxDepth deep and does not expand
    // beyond the node and byte limits.
    bool acceptable()
    {
        if (!readTrailer())
            return false;
        info_.assign(size_t(count_), Info{});
        return visit(root_);
    }

private:
    struct Info {
        quint8 state = 0; // 0 unseen, 1 on the current path, 2 done
        int depth = 0;
        quint64 nodes = 0;
        quint64 payload = 0;
    };
    struct Object {
        quint64 payload = 0;           // bytes of a leaf's text or data
        std::vector<quint64> children; // referenced objects of a container
    };

    bool readTrailer()
    {
        constexpr size_t trailerSize = 32;
        if (total_ < 8 + trailerSize)
            return false;
        trailer_ = total_ - trailerSize;
        offsetWidth_ = bytes_[trailer_ + 6];
        refWidth_ = bytes_[trailer_ + 7];
        quint64 table = 0;
        if (!readBigEndian(bytes_, total_, trailer_ + 8, 8, count_)
            || !readBigEndian(bytes_, total_, trailer_ + 16, 8, root_)
            || !readBigEndian(bytes_, total_, trailer_ + 24, 8, table))
            return false;
        if (offsetWidth_ < 1 || offsetWidth_ > 8 || refWidth_ < 1 || refWidth_ > 8)
            return false;
        if (count_ == 0 || root_ >= count_ || table < 8 || table > trailer_
            || (trailer_ - table) / offsetWidth_ < count_)
            return false;
        table_ = size_t(table);
        return true;
    }

    // The length that follows a marker: in its low four bits, or in an integer object after it.
    bool readLength(size_t& at, quint64& length) const
    {
        const uchar marker = bytes_[at];
        if ((marker & 0x0F) != 0x0F) {
            length = marker & 0x0F;
            ++at;
            return true;
        }
        if (at + 1 >= trailer_ || (bytes_[at + 1] & 0xF0) != 0x10 || (bytes_[at + 1] & 0x0F) > 3)
            return false;
        const size_t width = size_t(1) << (bytes_[at + 1] & 0x0F);
        if (!readBigEndian(bytes_, trailer_, at + 2, width, length))
            return false;
        at += 2 + width;
        return true;
    }

    bool readObject(quint64 index, Object& object) const
    {
        quint64 offset = 0;
        if (!readBigEndian(bytes_, total_, table_ + size_t(index) * offsetWidth_, offsetWidth_, offset)
            || offset < 8 || offset >= trailer_)
            return false;
        size_t at = size_t(offset);
        const uchar kind = bytes_[at] >> 4;
        const bool container = kind == 0xA || kind == 0xC || kind == 0xD;
        if (!container && kind != 0x4 && kind != 0x5 && kind != 0x6)
            return true; // fixed-size scalar
        quint64 length = 0;
        if (!readLength(at, length))
            return false;
        if (!container) {
            if (length > trailer_ - at)
                return false;
            object.payload = kind == 0x6 ? length * 2 : length;
            return object.payload <= trailer_ - at;
        }
        const quint64 refs = kind == 0xD ? length * 2 : length;
        if (length > (trailer_ - at) / refWidth_ || refs > (trailer_ - at) / refWidth_)
            return false;
        object.children.resize(size_t(refs));
        for (quint64 i = 0; i < refs; ++i) {
            quint64 ref = 0;
            if (!readBigEndian(bytes_, trailer_, at + size_t(i) * refWidth_, refWidth_, ref) || ref >= count_)
                return false;
            object.children[size_t(i)] = ref;
        }
        return true;
    }

    // Depth-first over the graph without recursion; each object is measured once.
    bool visit(quint64 root)
    {
        struct Frame {
            quint64 index;
            Object object;
            size_t next = 0;
        };
        std::vector<Frame> path;
        auto enter = [&](quint64 index) {
            if (path.size() >= size_t(maxDepth) + 1)
                return false;
            Frame frame{index, {}};
            if (!readObject(index, frame.object))
                return false;
            info_[size_t(index)].state = 1;
            path.push_back(std::move(frame));
            return true;
        };
        if (!enter(root))
            return false;
        while (!path.empty()) {
            Frame& top = path.back();
            if (top.next < top.object.children.size()) {
                const quint64 child = top.object.children[top.next++];
                const quint8 state = info_[size_t(child)].state;
                if (state == 1)
                    return false; // a cycle
                if (state == 0 && !enter(child))
                    return false;
                continue;
            }
            Info& info = info_[size_t(top.index)];
            info.nodes = 1;
            info.payload = top.object.payload;
            for (const quint64 child : top.object.children) {
                const Info& c = info_[size_t(child)];
                info.depth = std::max(info.depth, c.depth + 1);
                info.nodes = std::min(info.nodes + c.nodes, maxExpandedNodes + 1);
                info.payload = std::min(info.payload + c.payload, maxExpandedBytes + 1);
            }
            if (info.depth > maxDepth || info.nodes > maxExpandedNodes || info.payload > maxExpandedBytes)
                return false;
            info.state = 2;
            path.pop_back();
        }
        return true;
    }

    const uchar* bytes_;
    size_t total_;
    size_t trailer_ = 0;
    size_t table_ = 0;
    size_t offsetWidth_ = 0;
    size_t refWidth_ = 0;
    quint64 count_ = 0;
    quint64 root_ = 0;
    std::vector<Info> info_;
};

// XML cannot share objects, so only its nesting needs a bound. Counting container tags
// without parsing over-counts at worst (a tag inside a comment), which only refuses more.
bool xmlDepthAcceptable(const QByteArray& bytes)
{
    const QByteArrayView view(bytes);
    int depth = 0;
    for (qsizetype at = view.indexOf('<'); at >= 0; at = view.indexOf('<', at)) {
        const QByteArrayView rest = view.sliced(at + 1);
        const qsizetype end = rest.indexOf('>');
        if (end < 0)
            return false; // a tag that never ends
        at += 1 + end; // the next search starts after this tag, so the scan stays linear
        const bool closing = rest.startsWith("/");
        const QByteArrayView name = closing ? rest.sliced(1) : rest;
        if (!name.startsWith("array") && !name.startsWith("dict"))
            continue;
        if (closing)
            --depth;
        else if (rest.at(end - 1) != '/' && ++depth > maxDepth) // <array/> is empty
            return false;
    }
    return true;
}

} // namespace

namespace PropertyList {

std::optional<QByteArray> encodeBinary(const PlistValue& value)
{
    const Node root = toNode(value, 0);
    if (!root)
        return std::nullopt;
    char* raw = nullptr;
    uint32_t length = 0;
    plist_to_bin(root.get(), &raw, &length);
    if (!raw)
        return std::nullopt;
    QByteArray bytes(raw, qsizetype(length));
    plist_to_bin_free(raw);
    if (bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

std::optional<PlistValue> decode(const QByteArray& bytes)
{
    if (bytes.isEmpty() || quint64(bytes.size()) > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    const auto length = static_cast<uint32_t>(bytes.size());
    plist_t raw = nullptr;
    if (plist_is_binary(bytes.constData(), length)) {
        if (!BinaryShape(bytes).acceptable())
            return std::nullopt;
        plist_from_bin(bytes.constData(), length, &raw);
    } else {
        if (!xmlDepthAcceptable(bytes))
            return std::nullopt;
        plist_from_xml(bytes.constData(), length, &raw);
    }
    const Node root(raw);
    if (!root)
        return std::nullopt;
    return fromNode(root.get(), 0);
}

} // namespace PropertyList
