/*
 * Turns a sequence of calls into JSON text written straight into one byte buffer. Each value or
 * key first goes through beforeValue, which decides on comma and line break from the stack of open
 * containers, or writes nothing when a key has just been written. The writing methods then reserve
 * their largest possible size, fill it through a bare pointer and advance used_ by what they
 * wrote. Nothing here checks the order of calls: callers must pair each begin with its end and
 * give each object member a key before its value.
 */
#include "looks/JsonWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

const char lowerHex[] = "0123456789abcdef";
const char upperHex[] = "0123456789ABCDEF";

} // namespace

void JsonWriter::grow(qsizetype n)
{
    // The size of out_ is the reserved space, while used_ marks the end of the text. Doubling
    // alone may fall short: with 4096 bytes, 4000 of them used, a request for 10000 gives 14000.
    // Resizing may move the bytes, so a pointer from an earlier room() must not be used after
    // another call to it.
    out_.resize(std::max({out_.size() * 2, used_ + n, qsizetype(4096)}));
}

void JsonWriter::lineBreak(int level)
{
    char* p = room(1 + 4 * qsizetype(level));
    *p = '\n';
    std::memset(p + 1, ' ', std::size_t(4 * level));
    used_ += 1 + 4 * qsizetype(level);
}

void JsonWriter::beforeValue()
{
    // The comma and line break were already placed by key(), so the value follows on the same
    // line. Clearing the flag lets the next key get its own separator.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (levels_.empty()) return;
    Level& level = levels_.back();
    if (!level.empty) put(',');
    level.empty = false;
    if (indented_) lineBreak(int(levels_.size()));
}

void JsonWriter::open(char bracket)
{
    // Must run before the push, so that the comma is counted against the enclosing container and
    // not the new one.
    beforeValue();
    put(bracket);
    levels_.push_back({true, bracket == '{'});
}

void JsonWriter::close(char bracket)
{
    // Popping first puts the closing bracket at the depth of the line that opened the container.
    // An open level is required, as popping an empty vector is undefined.
    levels_.pop_back();
    // Even an empty container breaks its line, as Qt's writer does.
    if (indented_) lineBreak(int(levels_.size()));
    put(bracket);
    if (indented_ && levels_.empty()) put('\n');
}

void JsonWriter::key(QStringView name)
{
    beforeValue();
    quoted(name);
    if (indented_) {
        std::memcpy(room(2), ": ", 2);
        used_ += 2;
    } else {
        put(':');
    }
    afterKey_ = true;
}

void JsonWriter::string(QStringView text)
{
    beforeValue();
    quoted(text);
}

void JsonWriter::uuid(const QUuid& id)
{
    beforeValue();
    // 32 hex digits, four hyphens and two quotes.
    char* p = room(38);
    char* const start = p;
    // Takes the highest four bits first and keeps leading zeros: 0x0A2B with four digits uses
    // shifts 12, 8, 4 and 0 and gives 0A2B.
    const auto hex = [&p](quint64 value, int digits) {
        for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) *p++ = upperHex[(value >> shift) & 15];
    };
    *p++ = '"';
    hex(id.data1, 8);
    *p++ = '-';
    hex(id.data2, 4);
    *p++ = '-';
    hex(id.data3, 4);
    *p++ = '-';
    hex(id.data4[0], 2);
    hex(id.data4[1], 2);
    *p++ = '-';
    for (int i = 2; i < 8; ++i) hex(id.data4[i], 2);
    *p++ = '"';
    used_ += p - start;
}

void JsonWriter::quoted(QStringView text)
{
    const qsizetype n = text.size();
    // At most six bytes a unit (an escape; three bytes of UTF-8; four for a pair's two).
    char* p = room(2 + 6 * n);
    // The loop below makes no further room checks, so each branch must stay within six bytes for
    // each unit it consumes.
    char* const start = p;
    const auto escape = [&p](char16_t u) {
        *p++ = '\\';
        *p++ = 'u';
        *p++ = lowerHex[u >> 12];
        *p++ = lowerHex[(u >> 8) & 15];
        *p++ = lowerHex[(u >> 4) & 15];
        *p++ = lowerHex[u & 15];
    };
    const char16_t* s = text.utf16();
    *p++ = '"';
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = s[i];
        if (u < 0x80) {
            if (u >= 0x20 && u != '"' && u != '\\') {
                *p++ = char(u);
                continue;
            }
            *p++ = '\\';
            switch (u) {
            case '"': *p++ = '"'; break;
            case '\\': *p++ = '\\'; break;
            case '\b': *p++ = 'b'; break;
            case '\f': *p++ = 'f'; break;
            case '\n': *p++ = 'n'; break;
            case '\r': *p++ = 'r'; break;
            case '\t': *p++ = 't'; break;
            default: --p; escape(u);
            }
        } else if (u < 0x800) {
            *p++ = char(0xC0 | (u >> 6));
            *p++ = char(0x80 | (u & 0x3F));
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) {
            // The pair D83D DE00 gives 1F600, written as the bytes F0 9F 98 80. The extra
            // increment skips the low half, which is already consumed.
            const char32_t c = QChar::surrogateToUcs4(u, s[i + 1]);
            ++i;
            *p++ = char(0xF0 | (c >> 18));
            *p++ = char(0x80 | ((c >> 12) & 0x3F));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isSurrogate(u)) {
            escape(u); // a lone surrogate has no UTF-8 form
        } else {
            *p++ = char(0xE0 | (u >> 12));
            *p++ = char(0x80 | ((u >> 6) & 0x3F));
            *p++ = char(0x80 | (u & 0x3F));
        }
    }
    *p++ = '"';
    used_ += p - start;
}

bool JsonWriter::number(double value)
{
    // Tested before beforeValue, so a refused number leaves no stray comma; a key written for it
    // does stay in the buffer.
    if (!std::isfinite(value)) return false;
    constexpr double wholeLimit = 9007199254740992.0; // 2^53
    // Within 2^53 the conversion to an integer truncates exactly, so it tells whole numbers.
    if (std::fabs(value) <= wholeLimit && double(qint64(value)) == value) {
        integer(qint64(value));
        return true;
    }
    beforeValue();
    // The shortest digits that read back, from the exponent form: d[.ddd]e±x.
    char sci[32];
    const char* const sciEnd = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific).ptr;
    const char* m = sci;
    const bool negative = *m == '-';
    if (negative) ++m;
    char digits[24];
    int count = 0;
    // Gathers the significant digits without the point: 0.00015 arrives as 1.5e-04 and leaves the
    // digits 15 with exponent -4.
    for (; *m != 'e'; ++m)
        if (*m != '.') digits[count++] = *m;
    int exponent = 0;
    // from_chars accepts a minus sign but not a plus, so a plus is stepped over.
    std::from_chars(m + 1 + (m[1] == '+'), sciEnd, exponent);
    const int power = std::abs(exponent);
    const int powerDigits = power < 10 ? 1 : power < 100 ? 2 : 3;

    // d[.ddd]e±xx, the power at least two digits, against the fixed form.
    const int scientificSize = count + (count > 1 ? 1 : 0) + 2 + std::max(2, powerDigits);
    const int point = exponent + 1; // digits before the decimal point
    // Three fixed shapes: zeros after "0.", a point inside the digits, or zeros after them. The
    // sign is left out of both sizes since it adds the same to each. For 0.00015 point is -3 and
    // both sizes are 7; for 0.000015 the fixed size is 8 against 7.
    const int fixedSize = point <= 0 ? 2 - point + count : point < count ? count + 1 : point;

    char* p = room(1 + std::max(scientificSize, fixedSize));
    char* const start = p;
    if (negative) *p++ = '-';
    // A tie goes to the fixed form, so 0.00015 stays as it is while 0.000015 becomes 1.5e-05.
    if (scientificSize < fixedSize) {
        *p++ = digits[0];
        if (count > 1) {
            *p++ = '.';
            std::memcpy(p, digits + 1, std::size_t(count - 1));
            p += count - 1;
        }
        *p++ = 'e';
        *p++ = exponent < 0 ? '-' : '+';
        if (powerDigits < 2) *p++ = '0';
        p = std::to_chars(p, p + 3, power).ptr;
    } else if (point <= 0) {
        *p++ = '0';
        *p++ = '.';
        std::memset(p, '0', std::size_t(-point));
        p += -point;
        std::memcpy(p, digits, std::size_t(count));
        p += count;
    } else if (point < count) {
        // For 12.5 the digits are 125 and point is 2, giving 12, the point, then 5.
        std::memcpy(p, digits, std::size_t(point));
        p += point;
        *p++ = '.';
        std::memcpy(p, digits + point, std::size_t(count - point));
        p += count - point;
    } else {
        std::memcpy(p, digits, std::size_t(count));
        p += count;
        std::memset(p, '0', std::size_t(point - count));
        p += point - count;
    }
    used_ += p - start;
    return true;
}

void JsonWriter::integer(qint64 value)
{
    beforeValue();
    // The longest qint64, the most negative one, takes 19 digits and a sign.
    char* p = room(20);
    used_ += std::to_chars(p, p + 20, value).ptr - p;
}

void JsonWriter::boolean(bool value)
{
    beforeValue();
    if (value) {
        std::memcpy(room(4), "true", 4);
        used_ += 4;
    } else {
        std::memcpy(room(5), "false", 5);
        used_ += 5;
    }
}

QByteArray JsonWriter::take()
{
    // Cuts off the reserved but unwritten tail, which would otherwise be returned as part of the
    // text.
    out_.truncate(used_);
    used_ = 0;
    return std::move(out_);
}

bool writeNumbers(JsonWriter& out, const std::vector<double>& values)
{
    out.beginArray();
    // A refusal leaves the array open in the writer, so the caller has to abandon the whole text.
    for (const double v : values)
        if (!out.number(v)) return false;
    out.endArray();
    return true;
}
