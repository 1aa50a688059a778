// The binary property-list reader. It works in two passes over the object graph, neither of
// them recursive: the first walks the references depth-first, refusing cycles, shared
// containers, references out of range and objects that overrun their file, and measures what
// the tree would expand to (depth, values, text and data bytes, counting every use of a
// shared object); only when that is inside the limits does the second pass build the values,
// children before parents.

#include "platform/qt/PlistReaders.h"

#include "platform/qt/PlistText.h"
#include "platform/qt/PropertyList.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using PropertyList::maxDepth;
using PropertyList::maxNodes;
using PropertyList::maxPayloadBytes;

constexpr size_t headerSize = 8;
constexpr size_t trailerSize = 32;

// One object as its header describes it.
struct Object {
    quint8 kind = 0;     // the marker's high half
    quint8 low = 0;      // the marker's low half
    size_t body = 0;     // where the payload or the references start
    quint64 length = 0;  // texts: characters; data: bytes; containers: entries
};

// Kept small: there is one per object of the file. Every count fits 32 bits because the
// limits are far below that and counting stops at the first excess.
struct Measure {
    Object object;
    quint8 state = 0; // 0 unseen, 1 on the current path, 2 measured
    quint8 parsed = 0;
    quint16 height = 0;
    quint32 nodes = 0;
    quint32 payload = 0;
    quint32 uses = 0; // references to it from measured parents, plus one for the root
    quint32 slot = 0; // its place in the children-first order
};
static_assert(PropertyList::maxNodes < (quint64(1) << 31) && PropertyList::maxPayloadBytes < (quint64(1) << 31));

class Reader {
public:
    explicit Reader(const QByteArray& bytes)
        : data_(reinterpret_cast<const uchar*>(bytes.constData())), size_(size_t(bytes.size()))
    {
    }

    std::optional<PlistValue> read()
    {
        if (!readTrailer()) return std::nullopt;
        objects_.assign(size_t(count_), Measure{});
        if (!measure()) return std::nullopt;
        return build();
    }

private:
    quint64 bigEndian(size_t at, size_t width) const
    {
        quint64 v = 0;
        for (size_t i = 0; i < width; ++i) v = (v << 8) | data_[at + i];
        return v;
    }

    bool readTrailer()
    {
        if (size_ < headerSize + trailerSize || std::memcmp(data_, "bplist00", headerSize) != 0) return false;
        // Below 2^31 bytes no count of references can reach 32 bits.
        if (size_ >= (size_t(1) << 31)) return false;
        const size_t t = size_ - trailerSize;
        offsetWidth_ = data_[t + 6];
        refWidth_ = data_[t + 7];
        count_ = bigEndian(t + 8, 8);
        root_ = bigEndian(t + 16, 8);
        const quint64 table = bigEndian(t + 24, 8);
        if (offsetWidth_ < 1 || offsetWidth_ > 8 || refWidth_ < 1 || refWidth_ > 8) return false;
        if (count_ == 0 || root_ >= count_ || table < headerSize || table > t) return false;
        // More objects than a tree may hold values: nothing writes such a file.
        if (count_ > maxNodes) return false;
        if (count_ > (t - table) / offsetWidth_) return false; // the offset table overruns
        table_ = size_t(table);
        end_ = table_; // objects lie between the header and the offset table
        return true;
    }

    // Parses the header of object `index`: its kind, length and where its body starts, with
    // the body inside the object area.
    bool parse(quint64 index)
    {
        Measure& m = objects_[size_t(index)];
        if (m.parsed) return true;
        const quint64 offset = bigEndian(table_ + size_t(index) * offsetWidth_, offsetWidth_);
        if (offset < headerSize || offset >= end_) return false;
        size_t at = size_t(offset);
        const quint8 marker = data_[at++];
        Object o{quint8(marker >> 4), quint8(marker & 0xF), at, 0};
        switch (o.kind) {
        case 0x0:
            if (o.low != 0x8 && o.low != 0x9) return false; // null and fill have no value here
            break;
        case 0x1:
            if (o.low > 4 || end_ - at < (size_t(1) << o.low)) return false;
            break;
        case 0x2:
            if ((o.low != 2 && o.low != 3) || end_ - at < (size_t(1) << o.low)) return false;
            break;
        case 0x3:
            if (o.low != 3 || end_ - at < 8) return false;
            break;
        case 0x4:
        case 0x5:
        case 0x6:
        case 0xA:
        case 0xD: {
            quint64 length = o.low;
            if (o.low == 0xF) {
                // The length follows as an integer object of 1, 2, 4 or 8 bytes.
                if (at >= end_) return false;
                const quint8 lengthMarker = data_[at++];
                if ((lengthMarker >> 4) != 0x1 || (lengthMarker & 0xF) > 3) return false;
                const size_t width = size_t(1) << (lengthMarker & 0xF);
                if (end_ - at < width) return false;
                length = bigEndian(at, width);
                at += width;
            }
            o.body = at;
            o.length = length;
            const quint64 unit = o.kind == 0x6 ? 2 : o.kind == 0xA ? refWidth_ : o.kind == 0xD ? 2 * refWidth_ : 1;
            if (length > (end_ - at) / unit) return false; // the body overruns the objects
            break;
        }
        default: return false; // sets, keyed-archive UIDs and unknown kinds have no value here
        }
        m.object = o;
        m.parsed = 1;
        return true;
    }

    quint64 entries(const Object& o) const { return o.kind == 0xD ? 2 * o.length : o.kind == 0xA ? o.length : 0; }

    quint64 child(const Object& o, quint64 i) const { return bigEndian(o.body + size_t(i) * refWidth_, refWidth_); }

    // Depth-first over the graph without recursion: refuses cycles, bad references and
    // anything that would expand beyond the limits, and records the children-first order.
    bool measure()
    {
        struct Frame {
            quint64 index;
            quint64 next = 0;
        };
        std::vector<Frame> path;
        auto enter = [&](quint64 index) {
            if (path.size() > size_t(maxDepth) || !parse(index)) return false;
            objects_[size_t(index)].state = 1;
            path.push_back({index});
            return true;
        };
        objects_[size_t(root_)].uses = 1;
        if (!enter(root_)) return false;
        while (!path.empty()) {
            Frame& top = path.back();
            Measure& m = objects_[size_t(top.index)];
            if (top.next < entries(m.object)) {
                const bool isKey = m.object.kind == 0xD && top.next < m.object.length;
                const quint64 c = child(m.object, top.next++);
                if (c >= count_) return false;
                Measure& cm = objects_[size_t(c)];
                if (cm.state == 1) return false; // a cycle
                if (cm.state == 2 && (cm.object.kind == 0xA || cm.object.kind == 0xD)) return false; // a shared container
                ++cm.uses;
                if (cm.state == 0 && !enter(c)) return false;
                if (isKey && objects_[size_t(c)].object.kind != 0x5 && objects_[size_t(c)].object.kind != 0x6)
                    return false; // keys are texts
                continue;
            }
            Measure& done = objects_[size_t(top.index)];
            quint64 nodes = 1;
            // Texts count as the UTF-16 they become, as the writer counts them.
            quint64 payload = (done.object.kind == 0x5 || done.object.kind == 0x6) ? 2 * done.object.length
                : done.object.kind == 0x4                                         ? done.object.length
                                                                                  : 0;
            int height = 0;
            for (quint64 i = 0; i < entries(done.object); ++i) {
                const Measure& cm = objects_[size_t(child(done.object, i))];
                height = std::max(height, cm.height + 1);
                nodes += cm.nodes;
                payload += cm.payload;
                // Each child adds at most the limit, so the sums cannot wrap before this stops.
                if (nodes > maxNodes || payload > maxPayloadBytes) return false;
            }
            if (height > maxDepth || nodes > maxNodes || payload > maxPayloadBytes) return false;
            done.height = quint16(height);
            done.nodes = quint32(nodes);
            done.payload = quint32(payload);
            done.state = 2;
            done.slot = quint32(order_.size());
            order_.push_back(top.index);
            path.pop_back();
        }
        return true;
    }

    std::optional<PlistValue> scalar(const Object& o) const
    {
        switch (o.kind) {
        case 0x0: return PlistValue(o.low == 0x9);
        case 0x1: {
            const size_t width = size_t(1) << o.low;
            if (width < 8) return PlistValue(qint64(bigEndian(o.body, width)));
            if (width == 8) return PlistValue(qint64(bigEndian(o.body, 8)));
            // 16 bytes: a signed 128-bit integer, taken when it fits 64 bits.
            const quint64 high = bigEndian(o.body, 8);
            const quint64 low = bigEndian(o.body + 8, 8);
            const bool fits = (high == 0 && low <= quint64(INT64_MAX)) || (high == ~quint64(0) && low > quint64(INT64_MAX));
            if (!fits) return std::nullopt;
            return PlistValue(qint64(low));
        }
        case 0x2:
            if (o.low == 2) return PlistValue(double(std::bit_cast<float>(quint32(bigEndian(o.body, 4)))));
            return PlistValue(std::bit_cast<double>(bigEndian(o.body, 8)));
        case 0x3: {
            const double seconds = std::bit_cast<double>(bigEndian(o.body, 8));
            if (!std::isfinite(seconds)) return std::nullopt; // not an instant
            return PlistValue::date(seconds);
        }
        case 0x4:
            return PlistValue(QByteArray(reinterpret_cast<const char*>(data_ + o.body), qsizetype(o.length)));
        case 0x5: {
            const char* text = reinterpret_cast<const char*>(data_ + o.body);
            for (quint64 i = 0; i < o.length; ++i)
                if (text[i] == 0 || uchar(text[i]) >= 0x80) return std::nullopt;
            return PlistValue(QString::fromLatin1(text, qsizetype(o.length)));
        }
        case 0x6: {
            QString text(qsizetype(o.length), Qt::Uninitialized);
            QChar* out = text.data();
            for (quint64 i = 0; i < o.length; ++i) out[i] = QChar(char16_t(bigEndian(o.body + 2 * size_t(i), 2)));
            if (!PropertyList::storableText(text)) return std::nullopt;
            return PlistValue(text);
        }
        }
        return std::nullopt;
    }

    // Builds every measured object after its children; a child used once is moved into its
    // parent, a shared one is copied until its last use.
    std::optional<PlistValue> build()
    {
        std::vector<PlistValue> built(order_.size());
        auto take = [&](quint64 c) -> PlistValue {
            Measure& cm = objects_[size_t(c)];
            if (--cm.uses == 0) return std::move(built[cm.slot]);
            return built[cm.slot];
        };
        for (const quint64 index : order_) {
            const Object& o = objects_[size_t(index)].object;
            if (o.kind == 0xA) {
                PlistValue::Array items;
                items.reserve(size_t(o.length));
                for (quint64 i = 0; i < o.length; ++i) items.push_back(take(child(o, i)));
                built[objects_[size_t(index)].slot] = PlistValue(std::move(items));
            } else if (o.kind == 0xD) {
                PlistValue::Dictionary members;
                for (quint64 i = 0; i < o.length; ++i) {
                    const QString key = take(child(o, i)).toString();
                    if (!members.emplace(key, take(child(o, o.length + i))).second) return std::nullopt; // a repeated key
                }
                built[objects_[size_t(index)].slot] = PlistValue(std::move(members));
            } else {
                std::optional<PlistValue> v = scalar(o);
                if (!v) return std::nullopt;
                built[objects_[size_t(index)].slot] = std::move(*v);
            }
        }
        return std::move(built[objects_[size_t(root_)].slot]);
    }

    const uchar* data_;
    size_t size_;
    size_t table_ = 0;
    size_t end_ = 0;
    size_t offsetWidth_ = 0;
    size_t refWidth_ = 0;
    quint64 count_ = 0;
    quint64 root_ = 0;
    std::vector<Measure> objects_;
    std::vector<quint64> order_;
};

} // namespace

namespace PropertyList {

bool isBinary(const QByteArray& bytes) { return bytes.startsWith("bplist"); }

std::optional<PlistValue> decodeBinary(const QByteArray& bytes) { return Reader(bytes).read(); }

} // namespace PropertyList
