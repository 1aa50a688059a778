// The binary property-list reader. It works in two passes over the object graph, neither of
// them recursive: the first walks the references depth-first, refusing cycles, shared
// containers, references out of range and objects that overrun their file, and measures what
// the tree would expand to (depth, values, text and data bytes, counting every use of a
// shared object); only when that is inside the limits does the second pass build the values,
// children before parents.

#include "platform/qt/PlistReaders.h"

#include "platform/qt/PlistText.h"
#include "platform/qt/PropertyList.h"

#include <QtEndian>
#include <algorithm>
#include <bit>
#include <memory>
#include <type_traits>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using PropertyList::maxDepth;

constexpr size_t headerSize = 8;
constexpr size_t trailerSize = 32;

// One object as its header describes it. Left uninitialised until parsed: the records of
// a file are made without touching them, and the 8-byte reals (the bulk of every curve table)
// never get one.
// Positions and lengths fit 32 bits: files of 2 GB or more are refused.
struct Object {
    quint8 kind;     // the marker's high half
    quint8 low;      // the marker's low half
    quint32 body;    // where the payload or the references start
    quint32 length;  // texts: characters; data: bytes; containers: entries
};
static_assert(std::is_trivially_default_constructible_v<Object>);

// Where the measuring pass stands with an object: one byte per object of the file.
enum State : quint8 {
    unseen = 0,
    onPath = 1,   // a container on the current path
    measured = 2,
    stateMask = 3,
    parsedBit = 4, // its record holds its header
    // An array of 8-byte reals only, lying one after another in the file, as every writer
    // lays out a table: its entries can be read as one run of bytes.
    laidOutBit = 8,
};

// A big-endian number of `width` bytes (1 to 8), inlined into the loops over tables.
[[gnu::always_inline]] inline quint64 readBigEndian(const uchar* p, size_t width)
{
    switch (width) {
    case 1: return p[0];
    case 2: return qFromBigEndian<quint16>(p);
    // Three bytes: other writers pick the narrowest width, which for a few hundred thousand
    // objects is 3.
    case 3: return quint64(p[0]) << 16 | quint64(p[1]) << 8 | p[2];
    case 4: return qFromBigEndian<quint32>(p);
    case 8: return qFromBigEndian<quint64>(p);
    }
    quint64 v = 0;
    for (size_t i = 0; i < width; ++i) v = (v << 8) | p[i];
    return v;
}

constexpr size_t realSize = 9; // the marker and the 8 bytes of an 8-byte real
// Every count fits 32 bits because the limits are far below that and counting stops at the
// first excess.
static_assert(PropertyList::maxNodes < (quint64(1) << 31) && PropertyList::maxPayloadBytes < (quint64(1) << 31));

} // namespace

class PropertyList::BinaryReader {
public:
    explicit BinaryReader(const QByteArray& bytes, PropertyList::Limits limits = {})
        : bytes_(bytes), data_(reinterpret_cast<const uchar*>(bytes_.constData())), size_(size_t(bytes_.size())),
          maxNodes(limits.nodes), maxPayloadBytes(limits.payloadBytes)
    {
    }

    std::optional<PlistValue> read()
    {
        if (!check()) return std::nullopt;
        return build();
    }

    // Every check that `read` makes, without building a value: the graph and its limits,
    // then every text, integer and date that building would convert, and the keys of every
    // dictionary.
    bool open()
    {
        if (!check()) return false;
        // Reals have no record and need no check.
        for (const quint32 index : leaves_) {
            const quint8 kind = objects_[index].kind;
            if ((kind == 0x1 || kind == 0x3 || kind == 0x5 || kind == 0x6) && !scalar(objects_[index])) return false;
        }
        std::vector<QString> keys;
        for (const quint64 index : order_) {
            const Object& o = objects_[size_t(index)];
            if (o.kind != 0xD) continue;
            keys.clear();
            for (quint64 i = 0; i < o.length; ++i) keys.push_back(scalar(objects_[size_t(child(o, i))])->toString());
            std::sort(keys.begin(), keys.end());
            if (std::adjacent_find(keys.begin(), keys.end()) != keys.end()) return false; // a repeated key
        }
        return true;
    }

    // What the view reads, on a reader that opened.
    quint64 root() const { return root_; }
    Object at(quint64 index) const { return record(index); }
    quint64 childOf(quint64 index, quint64 i) const { return child(at(index), i); }
    std::optional<PlistValue> leaf(quint64 index) const { return scalar(at(index)); }
    // Straight from the bytes for the common 8-byte real, without touching the object's
    // record: the tables of a curve are read in file order.
    std::optional<double> number(quint64 index) const
    {
        const size_t offset = size_t(bigEndian(table_ + size_t(index) * offsetWidth_, offsetWidth_));
        if (data_[offset] == 0x23) return std::bit_cast<double>(bigEndian(offset + 1, 8));
        const Object o = at(index);
        if (o.kind == 0x2) return real(o);
        if (o.kind == 0x1) return scalar(o)->toReal();
        return std::nullopt;
    }
    // The first entry of an array of 8-byte reals laid out one after another, each a
    // marker and 8 bytes; null for any other object.
    const uchar* laidOut(quint64 index) const
    {
        if (!(states_[size_t(index)] & laidOutBit)) return nullptr;
        return data_ + offsetOf(child(objects_[size_t(index)], 0));
    }
    // The numbers of an array, converted; false at the first entry that is not a number.
    template <typename Convert>
    bool numbers(quint64 array, float* out, Convert convert) const
    {
        const Object a = at(array);
        if (const uchar* reals = laidOut(array)) {
            for (quint64 i = 0; i < a.length; ++i)
                out[i] = convert(BinaryView::laidOutReal(reals, size_t(i)));
            return true;
        }
        for (quint64 i = 0; i < a.length; ++i) {
            const quint64 index = child(a, i);
            const size_t offset = size_t(bigEndian(table_ + size_t(index) * offsetWidth_, offsetWidth_));
            if (data_[offset] == 0x23) {
                out[i] = convert(std::bit_cast<double>(qFromBigEndian<quint64>(data_ + offset + 1)));
                continue;
            }
            const std::optional<double> v = number(index);
            if (!v) return false;
            out[i] = convert(*v);
        }
        return true;
    }
    double real(const Object& o) const
    {
        if (o.low == 2) return double(std::bit_cast<float>(quint32(bigEndian(o.body, 4))));
        return std::bit_cast<double>(bigEndian(o.body, 8));
    }

private:
    bool check()
    {
        if (!readTrailer()) return false;
        states_.assign(size_t(count_), unseen);
        objects_ = std::make_unique_for_overwrite<Object[]>(size_t(count_));
        return measure();
    }

    size_t offsetOf(quint64 index) const { return size_t(bigEndian(table_ + size_t(index) * offsetWidth_, offsetWidth_)); }

    // An 8-byte real inside the object area: the header parse would give it, checked
    // straight from its marker.
    bool isPlainReal(quint64 index) const
    {
        const size_t offset = offsetOf(index);
        return offset >= headerSize && offset < end_ && data_[offset] == 0x23 && end_ - offset - 1 >= 8;
    }

    // The header of a reached object: its record, or for a real without one, what parsing
    // it would give.
    Object record(quint64 index) const
    {
        if (states_[size_t(index)] & parsedBit) return objects_[size_t(index)];
        return Object{0x2, 0x3, quint32(offsetOf(index) + 1), 0};
    }

    quint64 bigEndian(size_t at, size_t width) const { return readBigEndian(data_ + at, width); }

    bool readTrailer()
    {
        if (size_ < headerSize + trailerSize || std::memcmp(data_, "bplist00", headerSize) != 0) return false;
        // Offsets and lengths are then far inside every width used here.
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
        if (states_[size_t(index)] & parsedBit) return true;
        const quint64 offset = offsetOf(index);
        if (offset < headerSize || offset >= end_) return false;
        size_t at = size_t(offset);
        const quint8 marker = data_[at++];
        Object o{quint8(marker >> 4), quint8(marker & 0xF), quint32(at), 0};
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
            o.body = quint32(at);
            const quint64 unit = o.kind == 0x6 ? 2 : o.kind == 0xA ? refWidth_ : o.kind == 0xD ? 2 * refWidth_ : 1;
            if (length > (end_ - at) / unit) return false; // the body overruns the objects
            o.length = quint32(length);
            break;
        }
        default: return false; // sets, keyed-archive UIDs and unknown kinds have no value here
        }
        objects_[size_t(index)] = o;
        states_[size_t(index)] |= parsedBit;
        if (!isContainer(o)) leaves_.push_back(quint32(index));
        return true;
    }

    quint64 entries(const Object& o) const { return o.kind == 0xD ? 2 * o.length : o.kind == 0xA ? o.length : 0; }

    quint64 child(const Object& o, quint64 i) const { return bigEndian(o.body + size_t(i) * refWidth_, refWidth_); }

    static bool isContainer(const Object& o) { return o.kind == 0xA || o.kind == 0xD; }

    // Texts count as the UTF-16 they become, as the writer counts them.
    static quint64 ownPayload(const Object& o)
    {
        if (o.kind == 0x5 || o.kind == 0x6) return 2 * o.length;
        return o.kind == 0x4 ? o.length : 0;
    }

    // Counts the 8-byte reals among a container's entries from `next` on, up to the first
    // entry that is something else, and keeps whether they lie one after another. False when
    // they are more than a tree may hold. The widths of references and offsets the writers
    // use get a loop of their own.
    bool countReals(quint64& next, quint64& nodes, bool& laidOut, const Object& o) const
    {
        const auto widths = [&]<size_t refWidth>() {
            switch (offsetWidth_) {
            case 1: return countRealsOf<refWidth, 1>(next, nodes, laidOut, o);
            case 2: return countRealsOf<refWidth, 2>(next, nodes, laidOut, o);
            case 4: return countRealsOf<refWidth, 4>(next, nodes, laidOut, o);
            }
            return countRealsOf<refWidth, 0>(next, nodes, laidOut, o);
        };
        switch (refWidth_) {
        case 1: return widths.template operator()<1>();
        case 2: return widths.template operator()<2>();
        case 4: return widths.template operator()<4>();
        }
        return widths.template operator()<0>();
    }

    // Widths of 0 stand for the widths of the file.
    template <size_t refWidth, size_t offsetWidth>
    bool countRealsOf(quint64& next, quint64& nodes, bool& laidOut, const Object& o) const
    {
        const size_t rw = refWidth ? refWidth : refWidth_;
        const size_t ow = offsetWidth ? offsetWidth : offsetWidth_;
        const quint64 all = o.kind == 0xD ? 2 * quint64(o.length) : o.length;
        const uchar* refs = data_ + o.body;
        const uchar* offsets = data_ + table_;
        const quint64 from = next;
        size_t expected = 0; // where the next real lies when they follow one another
        for (; next < all; ++next) {
            const quint64 c = readBigEndian(refs + size_t(next) * rw, rw);
            if (c >= count_) break;
            const size_t offset = size_t(readBigEndian(offsets + size_t(c) * ow, ow));
            // Inside the object area with its 8 bytes, as parsing it would require.
            if (offset < headerSize || offset + realSize > end_ || data_[offset] != 0x23) break;
            if (next != from && offset != expected) laidOut = false;
            expected = offset + realSize;
        }
        nodes += next - from;
        return nodes <= maxNodes;
    }

    // Depth-first over the graph without recursion: refuses cycles, shared containers, bad
    // references and anything that would expand beyond the limits, and records the
    // containers in children-first order. Each reference is read once; a container's
    // totals gather on its frame while its children are visited.
    bool measure()
    {
        struct Frame {
            quint64 index;
            quint64 next = 0;
            quint64 nodes = 1;
            quint64 payload = 0;
            int height = 0;
            bool laidOut = true; // every entry so far an 8-byte real right after the one before
        };
        std::vector<Frame> path;
        if (!parse(root_)) return false;
        if (!isContainer(objects_[size_t(root_)])) {
            states_[size_t(root_)] |= measured;
            return ownPayload(objects_[size_t(root_)]) <= maxPayloadBytes;
        }
        states_[size_t(root_)] |= onPath;
        path.push_back({root_});
        while (!path.empty()) {
            Frame& top = path.back();
            const Object& o = objects_[size_t(top.index)];
            const quint64 all = entries(o);
            // The reals of a table are counted straight from their markers: no record, no
            // state, and no payload to add. A key is never a real, so the keys of a
            // dictionary go the long way.
            const quint64 firstValue = o.kind == 0xD ? o.length : 0;
            if (top.next >= firstValue && !countReals(top.next, top.nodes, top.laidOut, o)) return false;
            if (top.next > firstValue) top.height = std::max(top.height, 1);
            if (top.next < all) {
                top.laidOut = false;
                const bool isKey = top.next < firstValue;
                const quint64 c = child(o, top.next++);
                if (c >= count_) return false;
                quint8& state = states_[size_t(c)];
                if ((state & stateMask) == onPath) return false; // a cycle
                if ((state & stateMask) == unseen) {
                    if (!parse(c)) return false;
                    const Object& co = objects_[size_t(c)];
                    // Checked before a container is entered, so no array or dictionary
                    // can stand as a key.
                    if (isKey && co.kind != 0x5 && co.kind != 0x6) return false;
                    if (isContainer(co)) {
                        if (path.size() > size_t(maxDepth)) return false;
                        state |= onPath;
                        path.push_back({c});
                        continue;
                    }
                    state |= measured; // a leaf is measured at once
                } else if (isContainer(objects_[size_t(c)])) {
                    return false; // a shared container
                }
                const Object& co = objects_[size_t(c)];
                if (isKey && co.kind != 0x5 && co.kind != 0x6) return false; // keys are texts
                top.nodes += 1;
                top.payload += std::min(ownPayload(co), maxPayloadBytes + 1);
                top.height = std::max(top.height, 1);
                // Each child adds at most the limit, so the sums cannot wrap before this stops.
                if (top.nodes > maxNodes || top.payload > maxPayloadBytes) return false;
                continue;
            }
            if (top.height > maxDepth) return false;
            const bool table = o.kind == 0xA && o.length > 0 && top.laidOut;
            states_[size_t(top.index)] = measured | parsedBit | (table ? laidOutBit : 0);
            order_.push_back(top.index);
            const Frame done = top;
            path.pop_back();
            if (path.empty()) break;
            Frame& parent = path.back();
            parent.nodes += done.nodes;
            parent.payload += done.payload;
            parent.height = std::max(parent.height, done.height + 1);
            if (parent.nodes > maxNodes || parent.payload > maxPayloadBytes) return false;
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

    // Builds every container after its children: a child container used once is moved into
    // its parent; leaves are made where they are used.
    std::optional<PlistValue> build()
    {
        const Object rootObject = record(root_);
        if (!isContainer(rootObject)) return scalar(rootObject);
        // Each container's place in the children-first order.
        std::vector<quint32> places(static_cast<size_t>(count_));
        for (size_t i = 0; i < order_.size(); ++i) places[size_t(order_[i])] = quint32(i);
        std::vector<PlistValue> built(order_.size());
        bool ok = true;
        auto take = [&](quint64 c) -> PlistValue {
            const Object co = record(c);
            if (isContainer(co)) return std::move(built[places[size_t(c)]]);
            std::optional<PlistValue> v = scalar(co);
            if (!v) {
                ok = false;
                return PlistValue();
            }
            return std::move(*v);
        };
        for (const quint64 index : order_) {
            const Object& o = objects_[size_t(index)];
            if (o.kind == 0xA) {
                PlistValue::Array items;
                items.reserve(size_t(o.length));
                for (quint64 i = 0; i < o.length; ++i) {
                    const quint64 c = child(o, i);
                    // Reals, the bulk of every curve table, go in without a detour.
                    if (isPlainReal(c)) items.emplace_back(std::bit_cast<double>(bigEndian(offsetOf(c) + 1, 8)));
                    else items.push_back(take(c));
                }
                if (!ok) return std::nullopt;
                built[places[size_t(index)]] = PlistValue(std::move(items));
            } else {
                PlistValue::Dictionary members;
                for (quint64 i = 0; i < o.length; ++i) {
                    const QString key = take(child(o, i)).toString();
                    PlistValue value = take(child(o, o.length + i));
                    if (!ok) return std::nullopt;
                    members.emplace_hint(members.end(), key, std::move(value));
                    if (members.size() != size_t(i) + 1) return std::nullopt; // a repeated key
                }
                built[places[size_t(index)]] = PlistValue(std::move(members));
            }
        }
        return std::move(built[places[size_t(root_)]]);
    }

    const QByteArray bytes_; // shared, so a view keeps its bytes
    const uchar* data_;
    size_t size_;
    const quint64 maxNodes;
    const quint64 maxPayloadBytes;
    size_t table_ = 0;
    size_t end_ = 0;
    size_t offsetWidth_ = 0;
    size_t refWidth_ = 0;
    quint64 count_ = 0;
    quint64 root_ = 0;
    std::vector<quint8> states_;
    std::vector<quint32> leaves_; // the objects with a record that are not containers
    std::unique_ptr<Object[]> objects_;
    std::vector<quint64> order_;
};

namespace PropertyList {

bool isBinary(const QByteArray& bytes) { return bytes.startsWith("bplist"); }

std::optional<PlistValue> decodeBinary(const QByteArray& bytes, Limits limits) { return BinaryReader(bytes, limits).read(); }

std::optional<BinaryView> BinaryView::open(const QByteArray& bytes)
{
    if (!isBinary(bytes)) return std::nullopt;
    auto reader = std::make_shared<BinaryReader>(bytes);
    if (!reader->open()) return std::nullopt;
    return BinaryView(std::move(reader));
}

BinaryView::Ref BinaryView::root() const { return reader_->root(); }

bool BinaryView::isArray(Ref ref) const { return reader_->at(ref).kind == 0xA; }

bool BinaryView::isDictionary(Ref ref) const { return reader_->at(ref).kind == 0xD; }

bool BinaryView::isString(Ref ref) const
{
    const quint8 kind = reader_->at(ref).kind;
    return kind == 0x5 || kind == 0x6;
}

std::size_t BinaryView::size(Ref ref) const
{
    const auto& o = reader_->at(ref);
    return o.kind == 0xA || o.kind == 0xD ? std::size_t(o.length) : 0;
}

BinaryView::Ref BinaryView::item(Ref array, std::size_t i) const { return reader_->childOf(array, i); }

QString BinaryView::key(Ref dictionary, std::size_t i) const
{
    return reader_->leaf(reader_->childOf(dictionary, i))->toString();
}

BinaryView::Ref BinaryView::member(Ref dictionary, std::size_t i) const
{
    return reader_->childOf(dictionary, reader_->at(dictionary).length + i);
}

std::optional<BinaryView::Ref> BinaryView::member(Ref dictionary, const QString& name) const
{
    if (!isDictionary(dictionary)) return std::nullopt;
    for (std::size_t i = 0; i < size(dictionary); ++i)
        if (key(dictionary, i) == name) return member(dictionary, i);
    return std::nullopt;
}

std::optional<double> BinaryView::number(Ref ref) const { return reader_->number(ref); }

bool BinaryView::numbers(Ref array, std::vector<float>& out, float (*convert)(double)) const
{
    out.resize(size(array));
    return isArray(array) && reader_->numbers(array, out.data(), convert);
}

const uchar* BinaryView::laidOutReals(Ref array) const { return reader_->laidOut(array); }

QString BinaryView::text(Ref ref) const { return isString(ref) ? reader_->leaf(ref)->toString() : QString(); }

} // namespace PropertyList
