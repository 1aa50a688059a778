/*
 * Converts a 3x3 colour matrix between floats, sign-magnitude fixed point and 32-bit property
 * items, and turns lists of such matrices into text and back. The functions share no state. Both
 * directions of the text form apply the same name rule, so each line written here can be read
 * again.
 */
#include "X11Ctm.h"

#include <QList>
#include <cctype>
#include <cmath>

namespace {

constexpr quint64 signBit = quint64(1) << 63;
constexpr double unit = 4294967296.0; // 2^32

bool validName(const QByteArray& name)
{
    if (name.isEmpty() || name.size() > 64) return false;
    for (char c : name)
        if (c <= ' ' || c > '~') return false;
    return true;
}

} // namespace

quint64 X11Ctm::encode(double v)
{
    // Infinities end up as 0 along with NaN rather than being clamped, because only finite values
    // reach the limit below.
    if (!std::isfinite(v)) v = 0;
    const bool negative = v < 0;
    const double magnitude = std::round(std::fabs(v) * unit);
    // signBit - 1 has no exact double and rounds up to 2^63, hence the >= below: a magnitude of
    // exactly 2^63 would otherwise spill into the sign bit.
    const double limit = double(signBit - 1);
    const quint64 m = magnitude >= limit ? signBit - 1 : quint64(magnitude);
    // For example, -0.5 gives 0x8000000080000000, while a tiny negative value that rounds to
    // nothing gives plain 0, so there is no negative zero.
    return m == 0 ? 0 : (negative ? signBit | m : m);
}

double X11Ctm::decode(quint64 raw)
{
    const double magnitude = double(raw & ~signBit) / unit;
    return raw & signBit ? -magnitude : magnitude;
}

X11Ctm::Raw X11Ctm::encode(const float* m)
{
    Raw r{};
    for (int i = 0; i < 9; ++i) r[i] = encode(double(m[i]));
    return r;
}

X11Ctm::Raw X11Ctm::identity()
{
    const float one[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    return encode(one);
}

std::vector<unsigned long> X11Ctm::toItems(const Raw& raw)
{
    std::vector<unsigned long> items;
    items.reserve(18);
    for (quint64 v : raw) {
        items.push_back((unsigned long)(v & 0xffffffffu));
        items.push_back((unsigned long)(v >> 32));
    }
    return items;
}

std::optional<X11Ctm::Raw> X11Ctm::fromItems(const std::vector<unsigned long>& items)
{
    if (items.size() != 18) return std::nullopt;
    Raw r{};
    // The masks drop whatever the upper half of a 64-bit long holds, and widening before the shift
    // keeps the high word where long has 32 bits.
    for (int i = 0; i < 9; ++i)
        r[i] = quint64(items[2 * i] & 0xffffffffu) | quint64(items[2 * i + 1] & 0xffffffffu) << 32;
    return r;
}

std::vector<X11Ctm::Entry> X11Ctm::parseRecord(const QByteArray& bytes)
{
    std::vector<Entry> out;
    for (const QByteArray& line : bytes.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        // The empty piece after the final newline has one part and is dropped here too.
        if (parts.size() != 19 || !validName(parts[0])) continue;
        Entry e;
        e.output = QString::fromLatin1(parts[0]);
        bool ok = true;
        for (int i = 0; i < 18 && ok; ++i) {
            const QByteArray& h = parts[i + 1];
            // Length and digits are checked first, since toULongLong would also take shorter
            // numbers or a 0x prefix.
            ok = h.size() == 16;
            for (char c : h) ok = ok && std::isxdigit(static_cast<unsigned char>(c));
            // Fields 0 to 8 fill the original and 9 to 17 the written matrix, so field 9 lands in
            // raw[0].
            if (ok) (i < 9 ? e.original : e.raw)[std::size_t(i % 9)] = h.toULongLong(&ok, 16);
        }
        if (ok) out.push_back(e);
    }
    return out;
}

QByteArray X11Ctm::writeRecord(const std::vector<Entry>& entries)
{
    QByteArray out;
    for (const Entry& e : entries) {
        const QByteArray name = e.output.toLatin1();
        if (!validName(name)) continue;
        out += name;
        for (const Raw* m : {&e.original, &e.raw})
            for (quint64 v : *m) out += ' ' + QByteArray::number(v, 16).rightJustified(16, '0');
        out += '\n';
    }
    return out;
}
