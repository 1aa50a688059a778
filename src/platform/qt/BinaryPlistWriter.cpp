// The binary property-list writer: objects in breadth-first order, so each container's
// children take consecutive indices and every object is written once, in one pass after a
// first pass that checks the tree and counts its objects. Nothing is shared or looked up,
// which keeps the work linear in the size of the tree.

#include "platform/qt/PlistText.h"
#include "platform/qt/PropertyList.h"

#include <QtEndian>
#include <algorithm>
#include <bit>
#include <cstring>
#include <cmath>
#include <vector>

namespace {

using Draft = PropertyList::Draft;

int widthFor(quint64 maxValue)
{
    if (maxValue <= 0xFF) return 1;
    if (maxValue <= 0xFFFF) return 2;
    if (maxValue <= 0xFFFFFFFFull) return 4;
    return 8;
}

// Checks every value of the tree and counts the objects it becomes (keys included) and the
// room they take; refuses what cannot be written faithfully.
class Counter {
public:
    explicit Counter(PropertyList::Limits limits)
        : maxNodes_(std::min(limits.nodes, PropertyList::maxNodes)),
          maxPayloadBytes_(std::min(limits.payloadBytes, PropertyList::maxPayloadBytes))
    {
    }

    bool add(const PlistValue& root, const Draft* draftRoot)
    {
        struct Frame {
            const PlistValue* value;
            const Draft* draft;
            int depth;
        };
        std::vector<Frame> stack{{draftRoot ? nullptr : &root, draftRoot, 0}};
        while (!stack.empty()) {
            const Frame frame = stack.back();
            stack.pop_back();
            if (frame.depth > PropertyList::maxDepth || !object()) return false;
            if (const Draft* d = frame.draft) {
                switch (d->kind) {
                case Draft::Kind::Value: // counted as its value
                    --objects;
                    stack.push_back({&d->value, nullptr, frame.depth});
                    break;
                case Draft::Kind::Reals: {
                    const quint64 n = d->reals->size();
                    if (n && frame.depth + 1 > PropertyList::maxDepth) return false;
                    objects += n;
                    if (objects > maxNodes_) return false;
                    container(n);
                    bytes += 9 * n;
                    break;
                }
                case Draft::Kind::Array:
                    container(d->items.size());
                    for (const Draft& child : d->items) stack.push_back({nullptr, &child, frame.depth + 1});
                    break;
                case Draft::Kind::Dictionary:
                    container(2 * d->members.size());
                    for (const auto& [key, child] : d->members) {
                        if (!text(key) || !object()) return false;
                        stack.push_back({nullptr, &child, frame.depth + 1});
                    }
                    break;
                }
                continue;
            }
            const PlistValue& v = *frame.value;
            switch (v.type()) {
            case PlistValue::Type::Invalid: return false;
            case PlistValue::Type::String:
                if (!text(v.toString())) return false;
                break;
            case PlistValue::Type::Data:
                payload += quint64(v.toData().size());
                bytes += 10 + quint64(v.toData().size());
                if (payload > maxPayloadBytes_) return false;
                break;
            case PlistValue::Type::Date:
                if (!std::isfinite(v.dateSeconds())) return false;
                bytes += 9;
                break;
            case PlistValue::Type::Array:
                container(v.toArray().size());
                for (const PlistValue& child : v.toArray()) stack.push_back({&child, nullptr, frame.depth + 1});
                break;
            case PlistValue::Type::Dictionary:
                container(2 * v.toDictionary().size());
                for (const auto& [key, child] : v.toDictionary()) {
                    if (!text(key) || !object()) return false;
                    stack.push_back({&child, nullptr, frame.depth + 1});
                }
                break;
            default: bytes += 9; break;
            }
        }
        return true;
    }

    quint64 objects = 0;
    quint64 refs = 0;  // references from containers to their children
    quint64 bytes = 0; // the objects at most take, their references aside

private:
    bool object() { return ++objects <= maxNodes_; }
    void container(quint64 children)
    {
        refs += children;
        bytes += 10;
    }
    bool text(const QString& s)
    {
        payload += quint64(s.size()) * 2;
        bytes += 10 + quint64(s.size()) * 2;
        return PropertyList::storableText(s) && payload <= maxPayloadBytes_;
    }
    const quint64 maxNodes_;
    const quint64 maxPayloadBytes_;
    quint64 payload = 0;
};

// One entry of the queue: a value, a dictionary key, a draft, or a run of consecutive
// real objects from a table.
struct Item {
    enum class Tag : quint8 { Value, Key, Draft, Reals };
    Tag tag;
    const void* p;
    size_t n = 0;
};

class Writer {
public:
    explicit Writer(const Counter& counted) : refWidth_(widthFor(counted.objects - 1))
    {
        // Sized once from the count, so the bytes are never moved while they are written.
        const quint64 objectsEnd = 8 + counted.bytes + counted.refs * quint64(refWidth_);
        const quint64 size = objectsEnd + counted.objects * quint64(widthFor(objectsEnd)) + 64;
        buf_.resize(qsizetype(size));
        std::memcpy(buf_.data(), "bplist00", 8);
        len_ = 8;
        offsets_.reserve(size_t(counted.objects));
    }

    QByteArray finish(quint64 objects)
    {
        const quint64 table = quint64(len_);
        const int offsetWidth = widthFor(table);
        ensure(offsets_.size() * size_t(offsetWidth) + 32);
        for (const quint32 offset : offsets_) bigEndian(offset, offsetWidth);
        std::memset(buf_.data() + len_, 0, 6);
        len_ += 6;
        buf_[len_++] = char(offsetWidth);
        buf_[len_++] = char(refWidth_);
        bigEndian(objects, 8);
        bigEndian(0, 8); // the root is object 0
        bigEndian(table, 8);
        buf_.resize(qsizetype(len_));
        return std::move(buf_);
    }

    // Writes one queue entry; a container's children get the next free indices and join
    // `queue`.
    void write(const Item& item, std::vector<Item>& queue, quint64& nextIndex)
    {
        switch (item.tag) {
        case Item::Tag::Key:
            offsets_.push_back(quint32(len_));
            return text(*static_cast<const QString*>(item.p));
        case Item::Tag::Value: return value(*static_cast<const PlistValue*>(item.p), queue, nextIndex);
        case Item::Tag::Reals: return reals(static_cast<const float*>(item.p), item.n);
        case Item::Tag::Draft: break;
        }
        const Draft& d = *static_cast<const Draft*>(item.p);
        switch (d.kind) {
        case Draft::Kind::Value: return value(d.value, queue, nextIndex);
        case Draft::Kind::Reals: {
            offsets_.push_back(quint32(len_));
            const size_t n = d.reals->size();
            refs(0xA, n, nextIndex);
            if (n) queue.push_back({Item::Tag::Reals, d.reals->data(), n});
            return;
        }
        case Draft::Kind::Array:
            offsets_.push_back(quint32(len_));
            refs(0xA, d.items.size(), nextIndex);
            for (const Draft& child : d.items) queue.push_back({Item::Tag::Draft, &child});
            return;
        case Draft::Kind::Dictionary:
            offsets_.push_back(quint32(len_));
            marker(0xD, d.members.size());
            ensure(2 * d.members.size() * size_t(refWidth_));
            for (const auto& entry : d.members) {
                bigEndian(nextIndex++, refWidth_);
                queue.push_back({Item::Tag::Key, &entry.first});
            }
            for (const auto& entry : d.members) {
                bigEndian(nextIndex++, refWidth_);
                queue.push_back({Item::Tag::Draft, &entry.second});
            }
            return;
        }
    }

private:
    void value(const PlistValue& v, std::vector<Item>& queue, quint64& nextIndex)
    {
        offsets_.push_back(quint32(len_));
        ensure(16);
        switch (v.type()) {
        case PlistValue::Type::Invalid: break; // refused by the count
        case PlistValue::Type::Bool: buf_[len_++] = char(v.toBool() ? 0x09 : 0x08); break;
        case PlistValue::Type::Integer: integer(v.toInteger()); break;
        case PlistValue::Type::Real:
            buf_[len_++] = char(0x23);
            bigEndian(std::bit_cast<quint64>(v.toReal()), 8);
            break;
        case PlistValue::Type::Date:
            buf_[len_++] = char(0x33);
            bigEndian(std::bit_cast<quint64>(v.dateSeconds()), 8);
            break;
        case PlistValue::Type::String: text(v.toString()); break;
        case PlistValue::Type::Data: {
            const QByteArray data = v.toData();
            marker(0x4, quint64(data.size()));
            ensure(size_t(data.size()));
            if (!data.isEmpty()) std::memcpy(buf_.data() + len_, data.constData(), size_t(data.size()));
            len_ += size_t(data.size());
            break;
        }
        case PlistValue::Type::Array: {
            const PlistValue::Array& a = v.toArray();
            refs(0xA, a.size(), nextIndex);
            for (const PlistValue& child : a) queue.push_back({Item::Tag::Value, &child});
            break;
        }
        case PlistValue::Type::Dictionary: {
            const PlistValue::Dictionary& d = v.toDictionary();
            marker(0xD, d.size());
            ensure(2 * d.size() * size_t(refWidth_));
            for (const auto& entry : d) {
                bigEndian(nextIndex++, refWidth_);
                queue.push_back({Item::Tag::Key, &entry.first});
            }
            for (const auto& entry : d) {
                bigEndian(nextIndex++, refWidth_);
                queue.push_back({Item::Tag::Value, &entry.second});
            }
            break;
        }
        }
    }

    // An array's marker and the references to its `n` children, the next free indices.
    void refs(int kind, size_t n, quint64& nextIndex)
    {
        marker(kind, n);
        ensure(n * size_t(refWidth_));
        for (size_t i = 0; i < n; ++i) bigEndian(nextIndex++, refWidth_);
    }

    // Consecutive objects, one real each: the entries of a table in single precision.
    void reals(const float* table, size_t n)
    {
        ensure(9 * n);
        char* p = buf_.data() + len_;
        for (size_t i = 0; i < n; ++i, p += 9) {
            offsets_.push_back(quint32(len_ + 9 * i));
            p[0] = char(0x23);
            qToBigEndian(std::bit_cast<quint64>(double(table[i])), p + 1);
        }
        len_ += 9 * n;
    }

    // Room for `n` more bytes; the count sized the buffer, so this only guards.
    void ensure(size_t n)
    {
        if (size_t(buf_.size()) - len_ >= n) return;
        buf_.resize(qsizetype(std::max(size_t(buf_.size()) * 2, len_ + n)));
    }

    // Callers make room first.
    void bigEndian(quint64 v, int width)
    {
        char* p = buf_.data() + len_;
        switch (width) {
        case 1: *p = char(v); break;
        case 2: qToBigEndian(quint16(v), p); break;
        case 4: qToBigEndian(quint32(v), p); break;
        default: qToBigEndian(v, p); break;
        }
        len_ += size_t(width);
    }

    // Integers 0...2^32-1 in the smallest unsigned width, anything else as 8 signed bytes.
    void integer(qint64 v)
    {
        const int width = v < 0 ? 8 : widthFor(quint64(v));
        buf_[len_++] = char(0x10 | std::countr_zero(unsigned(width)));
        bigEndian(quint64(v), width);
    }

    // A kind and a length: in the marker's low half below 15, else as an integer after it.
    void marker(int kind, quint64 length)
    {
        ensure(10);
        if (length < 15) {
            buf_[len_++] = char((kind << 4) | int(length));
            return;
        }
        buf_[len_++] = char((kind << 4) | 0xF);
        integer(qint64(length));
    }

    void text(const QString& s)
    {
        bool ascii = true;
        for (const QChar c : s) ascii = ascii && c.unicode() < 0x80;
        marker(ascii ? 0x5 : 0x6, quint64(s.size()));
        ensure(size_t(s.size()) * 2);
        if (ascii) {
            for (const QChar c : s) buf_[len_++] = char(c.unicode());
            return;
        }
        for (const QChar c : s) bigEndian(c.unicode(), 2);
    }

    QByteArray buf_; // grown without being cleared; only the first len_ bytes are written
    size_t len_ = 0;
    std::vector<quint32> offsets_; // files stay far below 4 GB within the limits
    int refWidth_;
};

std::optional<QByteArray> encode(const PlistValue& value, const Draft* draft, PropertyList::Limits limits)
{
    Counter counted(limits);
    if (!counted.add(value, draft)) return std::nullopt;
    Writer writer(counted);
    // Breadth-first: the queue holds every object in index order, so it only grows.
    std::vector<Item> queue;
    queue.reserve(draft ? 64 : size_t(counted.objects)); // a table's run is one entry
    if (draft) queue.push_back({Item::Tag::Draft, draft});
    else queue.push_back({Item::Tag::Value, &value});
    quint64 nextIndex = 1;
    for (size_t at = 0; at < queue.size(); ++at) {
        const Item item = queue[at];
        writer.write(item, queue, nextIndex);
    }
    return writer.finish(counted.objects);
}

} // namespace

namespace PropertyList {

std::optional<QByteArray> encodeBinary(const PlistValue& value, Limits limits) { return encode(value, nullptr, limits); }

std::optional<QByteArray> encodeBinary(const Draft& draft, Limits limits) { return encode(PlistValue(), &draft, limits); }

} // namespace PropertyList
