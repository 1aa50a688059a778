// The binary property-list writer: objects in breadth-first order, so each container's
// children take consecutive indices and every object is written once, in one pass after a
// first pass that checks the tree and counts its objects. Nothing is shared or looked up,
// which keeps the work linear in the size of the tree.

#include "platform/qt/PlistText.h"
#include "platform/qt/PropertyList.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <cmath>
#include <vector>

namespace {

struct Item {
    const PlistValue* value = nullptr; // or, when null, a dictionary key
    const QString* key = nullptr;
};

// Checks every value of the tree and counts the objects it becomes (keys included); none
// when something cannot be written faithfully.
std::optional<quint64> countObjects(const PlistValue& root, PropertyList::Limits limits)
{
    struct Frame {
        const PlistValue* value;
        int depth;
    };
    std::vector<Frame> stack{{&root, 0}};
    quint64 count = 0;
    quint64 payload = 0;
    const auto text = [&payload, limits](const QString& s) {
        payload += quint64(s.size()) * 2;
        return PropertyList::storableText(s) && payload <= limits.payloadBytes;
    };
    while (!stack.empty()) {
        const Frame frame = stack.back();
        stack.pop_back();
        if (frame.depth > PropertyList::maxDepth || ++count > limits.nodes) return std::nullopt;
        const PlistValue& v = *frame.value;
        switch (v.type()) {
        case PlistValue::Type::Invalid: return std::nullopt;
        case PlistValue::Type::String:
            if (!text(v.toString())) return std::nullopt;
            break;
        case PlistValue::Type::Data:
            payload += quint64(v.toData().size());
            if (payload > limits.payloadBytes) return std::nullopt;
            break;
        case PlistValue::Type::Date:
            if (!std::isfinite(v.dateSeconds())) return std::nullopt;
            break;
        case PlistValue::Type::Array:
            for (const PlistValue& child : v.toArray()) stack.push_back({&child, frame.depth + 1});
            break;
        case PlistValue::Type::Dictionary:
            for (const auto& [key, child] : v.toDictionary()) {
                if (!text(key) || ++count > limits.nodes) return std::nullopt;
                stack.push_back({&child, frame.depth + 1});
            }
            break;
        default: break;
        }
    }
    return count;
}

int widthFor(quint64 maxValue)
{
    if (maxValue <= 0xFF) return 1;
    if (maxValue <= 0xFFFF) return 2;
    if (maxValue <= 0xFFFFFFFFull) return 4;
    return 8;
}

class Writer {
public:
    explicit Writer(quint64 objects) : refWidth_(widthFor(objects - 1))
    {
        buf_.resize(qsizetype(std::min<quint64>(objects * 12 + 64, quint64(1) << 28)));
        ensure(8);
        std::memcpy(buf_.data(), "bplist00", 8);
        len_ = 8;
        offsets_.reserve(size_t(objects));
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

    // Writes one object; a container's children get the next free indices and join `queue`.
    void write(const Item& item, std::vector<Item>& queue, quint64& nextIndex)
    {
        offsets_.push_back(quint32(len_));
        if (item.key) return text(*item.key);
        const PlistValue& v = *item.value;
        ensure(16);
        switch (v.type()) {
        case PlistValue::Type::Invalid: break; // refused by countObjects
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
            marker(0xA, a.size());
            ensure(a.size() * size_t(refWidth_));
            for (const PlistValue& child : a) {
                bigEndian(nextIndex++, refWidth_);
                queue.push_back({&child, nullptr});
            }
            break;
        }
        case PlistValue::Type::Dictionary: {
            const PlistValue::Dictionary& d = v.toDictionary();
            marker(0xD, d.size());
            ensure(2 * d.size() * size_t(refWidth_));
            for (const auto& entry : d) {
                bigEndian(nextIndex++, refWidth_);
                queue.push_back({nullptr, &entry.first});
            }
            for (const auto& entry : d) {
                bigEndian(nextIndex++, refWidth_);
                queue.push_back({&entry.second, nullptr});
            }
            break;
        }
        }
    }

private:
    // Room for `n` more bytes.
    void ensure(size_t n)
    {
        if (size_t(buf_.size()) - len_ >= n) return;
        buf_.resize(qsizetype(std::max(size_t(buf_.size()) * 2, len_ + n)));
    }

    // Callers make room first.
    void bigEndian(quint64 v, int width)
    {
        char* p = buf_.data() + len_;
        for (int i = width - 1; i >= 0; --i, v >>= 8) p[i] = char(v & 0xFF);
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

} // namespace

namespace PropertyList {

std::optional<QByteArray> encodeBinary(const PlistValue& value, Limits limits)
{
    limits.nodes = std::min(limits.nodes, maxNodes);
    limits.payloadBytes = std::min(limits.payloadBytes, maxPayloadBytes);
    const std::optional<quint64> objects = countObjects(value, limits);
    if (!objects) return std::nullopt;
    Writer writer(*objects);
    // Breadth-first: the queue holds every object in index order, so it only grows.
    std::vector<Item> queue;
    queue.reserve(size_t(*objects));
    queue.push_back({&value, nullptr});
    quint64 nextIndex = 1;
    for (size_t at = 0; at < queue.size(); ++at) {
        const Item item = queue[at];
        writer.write(item, queue, nextIndex);
    }
    return writer.finish(*objects);
}

} // namespace PropertyList
