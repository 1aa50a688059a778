#pragma once

// Property-list coding: our own strict reader and writer of the binary form, and a reader of
// the XML form. No input can make the readers recurse, run long or allocate without bound:
// every limit below is checked before the values are built.

#include "platform/qt/PlistValue.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <bit>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace PropertyList {

// Containers nested deeper than this are refused both ways.
constexpr int maxDepth = 512;
// Values in the decoded tree, dictionary keys included, counting every use of a shared
// object. A binary file may share texts, numbers and data between their uses, but not
// arrays or dictionaries (no writer does, and a few hundred bytes of shared containers could
// otherwise stand for millions of values), so the values grow only with the file.
// The largest list the program writes is its session memory: 16 displays with 4096-entry
// curves make about 197,000 values (one display with 65536-entry curves as many). 2^19
// leaves more than twice that.
constexpr quint64 maxNodes = quint64(1) << 19;
// Bytes of texts (two per UTF-16 unit) and data in the decoded tree, counting every use:
// as much as a preferences file may hold at all (16 MB).
constexpr quint64 maxPayloadBytes = quint64(1) << 24;

// Tighter limits for one kind of list: a preferences file holds a few settings and two data
// values, so it is read with far fewer values allowed than the lists inside it.
struct Limits {
    quint64 nodes = maxNodes;
    quint64 payloadBytes = maxPayloadBytes;
};

// The binary property-list form of `value`; none when it cannot be written faithfully: an
// invalid value, a text or key holding a NUL or a lone surrogate, a date that is not a
// finite instant, or a tree beyond a limit the reader enforces (nesting deeper than maxDepth,
// more than maxNodes values or maxPayloadBytes of texts and data). Linear in the size of the
// tree.
std::optional<QByteArray> encodeBinary(const PlistValue& value, Limits limits = {});

// A tree to write in which a long table of numbers needs no value per entry: a value, an
// array of single-precision numbers (written as reals, as an array of those reals as
// values would be), or an array or dictionary of such trees. A table is referred to, not
// copied, and must outlive the writing.
struct Draft {
    enum class Kind { Value, Reals, Array, Dictionary };
    Kind kind = Kind::Value;
    PlistValue value;
    const std::vector<float>* reals = nullptr;
    std::vector<Draft> items;
    std::map<QString, Draft> members;

    static Draft of(PlistValue v) { return Draft{Kind::Value, std::move(v), nullptr, {}, {}}; }
    static Draft table(const std::vector<float>& t) { return Draft{Kind::Reals, {}, &t, {}, {}}; }
    static Draft array(std::vector<Draft> a) { return Draft{Kind::Array, {}, nullptr, std::move(a), {}}; }
    static Draft dictionary(std::map<QString, Draft> d) { return Draft{Kind::Dictionary, {}, nullptr, {}, std::move(d)}; }
};
// The same bytes as encodeBinary gives for the tree of values the draft stands for, with
// the same refusals.
std::optional<QByteArray> encodeBinary(const Draft& draft, Limits limits = {});

class BinaryReader;

// A property list in binary form read in place, for readers of large tables that need no
// value per entry. It opens exactly where `decode` gives a value, after the same checks, and
// reads what `decode` would have built; references are object indices of the file.
class BinaryView {
public:
    using Ref = quint64;
    static std::optional<BinaryView> open(const QByteArray& bytes);

    Ref root() const;
    bool isArray(Ref ref) const;
    bool isDictionary(Ref ref) const;
    bool isString(Ref ref) const;
    // The entries of an array or dictionary; 0 for anything else.
    std::size_t size(Ref ref) const;
    Ref item(Ref array, std::size_t i) const;
    // A dictionary's entries in stored order.
    QString key(Ref dictionary, std::size_t i) const;
    Ref member(Ref dictionary, std::size_t i) const;
    // The member under `name`; none when absent or not a dictionary.
    std::optional<Ref> member(Ref dictionary, const QString& name) const;
    // An integer or a real as a double (integers convert, as PlistValue::toReal does); none
    // for anything else.
    std::optional<double> number(Ref ref) const;
    // The numbers of an array through `convert`, as `number` reads each; false when it is
    // not an array or an entry is not a number.
    bool numbers(Ref array, std::vector<float>& out, float (*convert)(double)) const;
    // For an array of 8-byte reals lying one after another in the file (as every writer
    // lays out a table), where they start; null for anything else. Entry i is then
    // laidOutReal(start, i), for i below size(array).
    const uchar* laidOutReals(Ref array) const;
    static double laidOutReal(const uchar* start, std::size_t i)
    {
        return std::bit_cast<double>(qFromBigEndian<quint64>(start + 9 * i + 1));
    }
    // A text; empty for anything else.
    QString text(Ref ref) const;

private:
    explicit BinaryView(std::shared_ptr<const BinaryReader> reader) : reader_(std::move(reader)) {}
    std::shared_ptr<const BinaryReader> reader_;
};

// Decodes a property list in binary or XML form; none when the bytes are not one or exceed
// a limit. Whatever decodes encodes again and decodes to an equal value.
std::optional<PlistValue> decode(const QByteArray& bytes, Limits limits = {});

// The XML form read a chunk at a time, for a file that is not held whole: the source puts
// the next chunk into its argument and returns 1, or 0 at the end, or -1 on a read error.
using XmlSource = std::function<int(QByteArray&)>;
// Decodes the file open on `fd`, of `size` bytes: the binary form is read whole, the XML
// form as it is parsed (never more than `size` bytes). None as for decode, or when the file
// cannot be read.
std::optional<PlistValue> decodeFile(int fd, qint64 size, Limits limits = {});

} // namespace PropertyList
