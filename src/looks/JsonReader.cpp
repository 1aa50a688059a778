#include "looks/JsonReader.h"

#include "looks/StrictJson.h"

#include <QString>
#include <QStringDecoder>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace JsonReader {

namespace {

// Qt's parser refuses documents nested deeper than this.
constexpr int nestingLimit = 1024;
// Further than this from the reference a calibration is no calendar date (as Look reads it).
constexpr double maxSeconds = 9.0e15;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Past white space. An indented file is mostly runs of spaces, taken many bytes at a time.
const char* skipSpaceRun(const char* p, const char* end)
{
    while (p < end) {
        if (*p != ' ') {
            if (!isSpace(*p)) return p;
            ++p;
            continue;
        }
#if defined(__SSE2__)
        // Sixteen bytes at a time where the vector unit is there.
        if (end - p >= 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const unsigned spaces = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(' '))));
            p += std::countr_one(spaces);
            continue;
        }
#endif
        if (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, 8);
            const quint64 other = word ^ 0x2020202020202020ull; // zero bytes where spaces are
            if (other == 0) {
                p += 8;
            } else {
                const int bits = std::endian::native == std::endian::little ? std::countr_zero(other) : std::countl_zero(other);
                p += bits / 8;
            }
            continue;
        }
        ++p;
    }
    return p;
}

// Compact bytes have no white space between values: that case costs one comparison.
inline const char* skipSpace(const char* p, const char* end)
{
    if (p < end && static_cast<unsigned char>(*p) > ' ') return p;
    return skipSpaceRun(p, end);
}

// One UTF-8 sequence starting at p, shortest form only, no surrogates, at most U+10FFFF.
bool scanUtf8(const char*& p, const char* end, char32_t& out)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    const auto* e = reinterpret_cast<const unsigned char*>(end);
    const unsigned char b = *u;
    if (b < 0x80) { out = b; ++p; return true; }
    int more;
    char32_t c, min;
    if (b >= 0xC2 && b <= 0xDF) { more = 1; c = b & 0x1F; min = 0x80; }
    else if (b >= 0xE0 && b <= 0xEF) { more = 2; c = b & 0x0F; min = 0x800; }
    else if (b >= 0xF0 && b <= 0xF4) { more = 3; c = b & 0x07; min = 0x10000; }
    else return false;
    if (e - u <= more) return false;
    for (int i = 1; i <= more; ++i) {
        if ((u[i] & 0xC0) != 0x80) return false;
        c = (c << 6) | (u[i] & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    out = c;
    p += more + 1;
    return true;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// An escape after its backslash: the known ones, \uXXXX as one UTF-16 unit (a lone
// surrogate included), and any other byte standing for itself, as Qt's parser reads them.
bool scanEscape(const char*& p, const char* end, char32_t& out)
{
    if (p >= end) return false;
    const unsigned char c = static_cast<unsigned char>(*p++);
    switch (c) {
    case 'b': out = 0x8; return true;
    case 'f': out = 0xC; return true;
    case 'n': out = 0xA; return true;
    case 'r': out = 0xD; return true;
    case 't': out = 0x9; return true;
    case 'u': {
        if (end - p < 4) return false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const int d = hexDigit(p[i]);
            if (d < 0) return false;
            out = (out << 4) | char32_t(d);
        }
        p += 4;
        return true;
    }
    default: out = c; return true;
    }
}

struct Number {
    bool integral = false;  // kept as a 64-bit integer, as Qt keeps whole numbers that fit
    qint64 whole = 0;
    double value = 0;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A number as Qt's parser scans and converts it; p at its first byte. Without `out` only
// whether it converts is asked, which short whole numbers and plain decimals always do.
bool scanAnyNumber(const char*& p, const char* end, Number* out)
{
    const char* start = p;
    const bool negative = p < end && *p == '-';
    if (negative) ++p;
    // The digits' value, kept while it is exact (at most 15 digits).
    qint64 digitsValue = 0;
    int digits = 0;
    const auto digit = [&](char c) {
        if (++digits <= 15) digitsValue = digitsValue * 10 + (c - '0');
    };
    int wholeDigits = 0;
    if (p < end && *p == '0') {
        digit(*p++);
        wholeDigits = 1;
    } else {
        for (; p < end && isDigit(*p); ++p, ++wholeDigits) digit(*p);
    }
    bool point = false, fractionZero = true;
    int fractionDigits = 0;
    if (p < end && *p == '.') {
        point = true;
        for (++p; p < end && isDigit(*p); ++p, ++fractionDigits) {
            fractionZero = fractionZero && *p == '0';
            digit(*p);
        }
    }
    bool exponent = false;
    if (p < end && (*p == 'e' || *p == 'E')) {
        exponent = true;
        ++p;
        if (p < end && (*p == '-' || *p == '+')) ++p;
        while (p < end && isDigit(*p)) ++p;
    }
    if (p >= end) return false;
    const bool isInt = !exponent && fractionZero;
    const qsizetype length = p - start;
    // A short whole number: at most 16 characters, digits without a point.
    const bool shortWhole = !point && !exponent && length <= 16 && wholeDigits > 0;
    // At most 15 digits with a point between digits: text whose every digit a double holds
    // exactly as a whole number, so the value is beyond doubt. Longer digits without a point
    // are whole numbers that Qt keeps as integers, exactly, where a double would round.
    const bool plainDecimal = !exponent && point && length - (negative ? 1 : 0) <= 16 && wholeDigits > 0
        && fractionDigits > 0;
    if (!out) {
        if (shortWhole || plainDecimal) return true;
    } else if (shortWhole) {
        // Its digits give it exactly.
        qint64 n = digitsValue;
        if (digits > 15)
            for (const char* q = start + (negative ? 1 : 0) + 15; q < p; ++q) n = n * 10 + (*q - '0');
        if (negative) n = -n;
        *out = {true, n, double(n)};
        return true;
    }
    double d = 0;
    bool ok = false;
    if (plainDecimal) {
        // Both the digits and the power of ten are exact doubles, so one division rounds
        // correctly, as Qt's conversion rounds.
        static constexpr double powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        d = double(digitsValue) / powers[fractionDigits];
        if (negative) d = -d;
        ok = true;
    }
    if (!ok) {
        const QByteArray text = QByteArray::fromRawData(start, p - start);
        if (isInt) {
            const qlonglong n = text.toLongLong(&ok);
            if (ok) {
                if (out) *out = {true, n, double(n)};
                return true;
            }
        }
        d = text.toDouble(&ok);
        if (!ok) return false;
    }
    if (!out) return true;
    // Whole doubles within the 64-bit range are kept as integers (-2^63 fits, 2^63 does not).
    if (std::isfinite(d) && d == std::trunc(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0) {
        const qint64 n = qint64(d);
        *out = {true, n, double(n)};
    } else {
        *out = {false, 0, d};
    }
    return true;
}

// The same, with the numbers most looks hold (a few digits and nothing else) taken at once
// where they are read, when they cannot reach the end of the bytes.
inline bool scanNumber(const char*& p, const char* end, Number* out)
{
    if (end - p > 16) {
        const bool negative = *p == '-';
        const char* q = p + (negative ? 1 : 0);
        if (isDigit(*q)) {
            qint64 n = *q - '0';
            const char* r = q + 1;
            if (*q != '0')
                while (r - q < 15 && isDigit(*r)) n = n * 10 + (*r++ - '0');
            if (!isDigit(*r) && *r != '.' && *r != 'e' && *r != 'E') {
                p = r;
                if (out) *out = {true, negative ? -n : n, double(negative ? -n : n)};
                return true;
            }
        }
    }
    return scanAnyNumber(p, end, out);
}

constexpr char byteOrderMark[] = "\xEF\xBB\xBF";

bool opensWithByteOrderMark(const char* p, const char* end)
{
    return end - p >= 3 && std::memcmp(p, byteOrderMark, 3) == 0;
}

// The text of well-formed UTF-8 that converts to `(end - p) - fewerUnits` UTF-16 units, as
// QString::fromUtf8 gives it (which drops a byte order mark that opens it), converted
// straight into a string of its exact size.
QString checkedUtf8(const char* p, const char* end, qsizetype fewerUnits)
{
    if (opensWithByteOrderMark(p, end)) {
        p += 3;
        fewerUnits -= 2;
    }
    QString text((end - p) - fewerUnits, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    const auto* e = reinterpret_cast<const unsigned char*>(end);
    while (u < e) {
        const unsigned char b = *u;
        if (b < 0x80) {
            *out++ = b;
            u += 1;
        } else if (b < 0xE0) {
            *out++ = char16_t(((b & 0x1F) << 6) | (u[1] & 0x3F));
            u += 2;
        } else if (b < 0xF0) {
            *out++ = char16_t(((b & 0x0F) << 12) | ((u[1] & 0x3F) << 6) | (u[2] & 0x3F));
            u += 3;
        } else {
            const char32_t c = (char32_t(b & 0x07) << 18) | (char32_t(u[1] & 0x3F) << 12) | ((u[2] & 0x3F) << 6) | (u[3] & 0x3F);
            *out++ = QChar::highSurrogate(c);
            *out++ = QChar::lowSurrogate(c);
            u += 4;
        }
    }
    return text;
}

// A string after its opening quote, up to and past its closing quote, its text as Qt's
// parser gives it: a string without escapes is converted from UTF-8 as a whole, which drops a
// byte order mark that opens it; one with escapes is read character by character, which
// keeps it. `escaped` tells whether it holds an escape.
bool scanString(const char*& p, const char* end, QString* out, bool* escaped = nullptr)
{
    const char* start = p;
    bool ascii = true;
    qsizetype fewerUnits = 0;  // UTF-16 units fewer than bytes
    while (p < end) {
#if defined(__SSE2__)
        // Past sixteen plain ASCII bytes at a time (neither a quote, a backslash nor beyond
        // ASCII) where the vector unit is there.
        if (end - p >= 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i special = _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('"')),
                                                 _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\\')));
            const unsigned stops = unsigned(_mm_movemask_epi8(_mm_or_si128(special, chunk)));
            if (stops == 0) {
                p += 16;
                continue;
            }
            p += std::countr_zero(stops);
        }
#endif
        if (*p == '"' || *p == '\\') break;
        if (static_cast<unsigned char>(*p) < 0x80) { ++p; continue; }
        ascii = false;
        const char* sequence = p;
        char32_t c;
        if (!scanUtf8(p, end, c)) return false;
        fewerUnits += (p - sequence) - (c >= 0x10000 ? 2 : 1);
    }
    const bool hasEscape = p < end && *p == '\\';
    const bool marked = !ascii && opensWithByteOrderMark(start, p);
    if (escaped) *escaped = hasEscape;
    if (!hasEscape) {
        if (p + 1 >= end) return false;  // unterminated, or nothing can follow
        // ASCII reads the same as Latin-1, which converts without decoding.
        if (out) *out = ascii ? QString::fromLatin1(start, p - start) : checkedUtf8(start, p, fewerUnits);
        ++p;
        return true;
    }
    QString text;
    if (out && !marked) text = QString::fromUtf8(start, p - start);
    // With the mark, the bytes before the escape are read one by one as well.
    const char* q = out && marked ? start : p;
    while (q < end && *q != '"') {
        char32_t c;
        if (*q == '\\') {
            ++q;
            if (!scanEscape(q, end, c)) return false;
        } else if (!scanUtf8(q, end, c)) {
            return false;
        }
        if (out) text.append(QChar::fromUcs4(c));
    }
    p = q;
    if (p + 1 >= end) return false;
    ++p;
    if (out) *out = std::move(text);
    return true;
}

// Any byte a value of another kind cannot start with begins a number (or is no JSON, which
// the number's scan then refuses). A digit or a minus, by far the most common, is told first.
inline bool startsNumber(char c)
{
    if (isDigit(c) || c == '-') return true;
    switch (c) {
    case 'n': case 't': case 'f': case '"': case '[': case '{': case ',': case ']': case '}': return false;
    default: return true;
    }
}

// A number or a truth value as read, none while `has` is false. Unlike std::optional its
// value is always set, which lets GCC see that no read of it is uninitialised.
template <typename T>
struct Scalar {
    T value{};
    bool has = false;
    explicit operator bool() const { return has; }
    T operator*() const { return value; }
    void reset() { has = false; }
    Scalar& operator=(T v)
    {
        value = v;
        has = true;
        return *this;
    }
};

// A member of an object that may be left out: absent (missing or null) or a value of its
// kind; a value of another kind fails the record.
template <typename T>
struct Optional {
    bool present = false;
    std::optional<T> value;
    bool ok() const { return !present || value.has_value(); }
};

// A document read in one pass: the whole grammar is checked as Qt's parser checks it, on
// every value, known or not, while the values of the known records are converted where they
// stand. Each reader starts at the first byte of its value and returns false when the bytes
// are no JSON, which refuses the document whatever was read before. A value of another kind
// than asked gives none but is still checked to its end: a later equal key of the same object
// replaces it (the last of equal keys wins), so nothing is decided before the object closes.
class Reader {
public:
    explicit Reader(const QByteArray& bytes) : p_(bytes.constData()), end_(p_ + bytes.size()) {}

    // An array or an object at the top, read by `top`, with nothing but white space after it.
    template <typename F>
    bool document(F&& top)
    {
        if (end_ - p_ > 3 && opensWithByteOrderMark(p_, end_)) p_ += 3;
        p_ = skipSpace(p_, end_);
        if (p_ >= end_ || (*p_ != '[' && *p_ != '{')) return false;
        if (!top()) return false;
        p_ = skipSpace(p_, end_);
        return p_ == end_;
    }

    bool looks(std::optional<std::vector<Look>>& out)
    {
        return listOf(out, [this](std::optional<Look>& item) { return look(item); });
    }

    bool looksFile(std::optional<LooksFile>& out)
    {
        if (*p_ != '{') return other(out);
        std::optional<std::vector<Look>> presets;
        Scalar<qint64> version;
        const bool ok = object([&](const Key& k) {
            if (is(k, "presets")) return looks(presets);
            if (is(k, "version")) return integer(version);
            return value();
        });
        if (presets && version)
            out = LooksFile{*version, std::move(*presets)};
        else
            out.reset();
        return ok;
    }

private:
    // A member's key: its raw bytes after the opening quote, escapes not yet read.
    struct Key {
        const char* begin;
        const char* end;
        bool escaped;
    };

    // The key's text as a string value reads (a display's token).
    QString text(const Key& k) const
    {
        const char* p = k.begin;
        QString out;
        scanString(p, end_, &out);
        return out;
    }

    // The text by which Qt tells keys apart: without escapes a parsed key is kept as its
    // bytes, so a byte order mark that opens it stays.
    QString identity(const Key& k) const
    {
        if (k.escaped || !opensWithByteOrderMark(k.begin, k.end)) return text(k);
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        return utf8(QByteArrayView(k.begin, k.end - k.begin));
    }

    // Whether the key is `name` (an ASCII name), compared as Qt compares keys.
    template <std::size_t N>
    bool is(const Key& k, const char (&name)[N]) const
    {
        constexpr std::size_t n = N - 1;
        if (!k.escaped) return std::size_t(k.end - k.begin) == n && std::memcmp(k.begin, name, n) == 0;
        return text(k) == QLatin1StringView(name, qsizetype(n));
    }

    // ---- the grammar ------------------------------------------------------------------

    bool literal(const char* word, std::size_t size)
    {
        if (std::size_t(end_ - p_) < size + 1 || std::memcmp(p_, word, size) != 0) return false;
        p_ += size;
        return true;
    }

    // Any value, only checked.
    bool value()
    {
        switch (*p_) {
        case 'n': return literal("null", 4);
        case 't': return literal("true", 4);
        case 'f': return literal("false", 5);
        case '"': ++p_; return scanString(p_, end_, nullptr);
        case '[': return array([this] { return value(); });
        case '{': return object([this](const Key&) { return value(); });
        case ',': case ']': case '}': return false;
        default: return scanNumber(p_, end_, nullptr);
        }
    }

    // An array, p at its bracket; `element` reads each element from its first byte.
    template <typename F>
    bool array(F&& element)
    {
        if (++depth_ > nestingLimit) return false;
        ++p_;
        p_ = skipSpace(p_, end_);
        if (p_ >= end_) return false;
        if (*p_ == ']') { ++p_; --depth_; return true; }
        while (true) {
            p_ = skipSpace(p_, end_);
            if (p_ >= end_ || !element()) return false;
            p_ = skipSpace(p_, end_);
            if (p_ >= end_) return false;
            const char c = *p_++;
            if (c == ']') break;
            if (c != ',') return false;
        }
        --depth_;
        return true;
    }

    // An object, p at its brace; `member` reads each member's value from its first byte.
    template <typename F>
    bool object(F&& member)
    {
        if (++depth_ > nestingLimit) return false;
        ++p_;
        p_ = skipSpace(p_, end_);
        if (p_ < end_ && *p_ == '}') { ++p_; --depth_; return true; }
        while (true) {
            if (p_ >= end_ || *p_ != '"') return false;
            Key key{++p_, nullptr, false};
            if (!scanString(p_, end_, nullptr, &key.escaped)) return false;
            key.end = p_ - 1;
            p_ = skipSpace(p_, end_);
            if (p_ >= end_ || *p_ != ':') return false;
            p_ = skipSpace(p_ + 1, end_);
            if (p_ >= end_ || !member(key)) return false;
            p_ = skipSpace(p_, end_);
            if (p_ >= end_) return false;
            const char c = *p_++;
            if (c == '}') break;
            if (c != ',') return false;
            p_ = skipSpace(p_, end_);
        }
        --depth_;
        return true;
    }

    // ---- values of a kind -------------------------------------------------------------

    // A value of another kind than asked.
    template <typename Out>
    bool other(Out& out)
    {
        out.reset();
        return value();
    }

    // An optional member; null is absent.
    template <typename T, typename F>
    bool optional(Optional<T>& out, F read)
    {
        out.present = *p_ != 'n';
        return read(out.value);
    }

    bool string(std::optional<QString>& out)
    {
        if (*p_ != '"') return other(out);
        ++p_;
        out.emplace();
        return scanString(p_, end_, &*out);
    }

    // An id straight from the bytes when they are its text: any byte beyond ASCII is then no
    // hex digit, as the character it starts is not.
    bool uuid(std::optional<QUuid>& out)
    {
        if (*p_ != '"') return other(out);
        const char* start = ++p_;
        bool escaped = false;
        if (!scanString(p_, end_, nullptr, &escaped)) return false;
        if (!escaped && !opensWithByteOrderMark(start, p_ - 1)) {
            out = StrictJson::uuid(QLatin1StringView(start, p_ - 1 - start));
        } else {
            QString text;
            scanString(start, end_, &text);
            out = StrictJson::uuid(text);
        }
        return true;
    }

    bool boolean(Scalar<bool>& out)
    {
        if (*p_ != 't' && *p_ != 'f') return other(out);
        out = *p_ == 't';
        return value();
    }

    // Any finite number (into a Scalar or an optional).
    template <typename Out>
    bool number(Out& out)
    {
        if (!startsNumber(*p_)) return other(out);
        Number n;
        if (!scanNumber(p_, end_, &n)) return false;
        if (std::isfinite(n.value))
            out = n.value;
        else
            out.reset();
        return true;
    }

    // A whole number that a signed 64-bit integer holds.
    template <typename Out>
    bool integer(Out& out)
    {
        if (!startsNumber(*p_)) return other(out);
        Number n;
        if (!scanNumber(p_, end_, &n)) return false;
        if (n.integral)
            out = n.whole;
        else
            out.reset();
        return true;
    }

    // An array of finite numbers, gathered in a scratch vector first so that the result
    // takes one allocation of its exact size. The array's grammar is the one `array` checks,
    // walked here with a local pointer: the numbers of a look's vector are most of its bytes.
    bool numbers(std::optional<std::vector<double>>& out)
    {
        if (*p_ != '[') return other(out);
        if (++depth_ > nestingLimit) return false;
        scratch_.clear();
        bool all = true;
        const char* p = skipSpace(p_ + 1, end_);
        if (p >= end_) return false;
        if (*p == ']') {
            ++p;
        } else {
            while (true) {
                p = skipSpace(p, end_);
                if (p >= end_) return false;
                if (all && startsNumber(*p)) {
                    Number n;
                    if (!scanNumber(p, end_, &n)) return false;
                    if (std::isfinite(n.value))
                        scratch_.push_back(n.value);
                    else
                        all = false;
                } else {
                    all = false;
                    p_ = p;
                    if (!value()) return false;
                    p = p_;
                }
                p = skipSpace(p, end_);
                if (p >= end_) return false;
                const char c = *p++;
                if (c == ']') break;
                if (c != ',') return false;
            }
        }
        p_ = p;
        --depth_;
        if (all)
            out.emplace(scratch_.begin(), scratch_.end());
        else
            out.reset();
        return true;
    }

    // An array whose every element `read` takes.
    template <typename T, typename F>
    bool listOf(std::optional<std::vector<T>>& out, F read)
    {
        if (*p_ != '[') return other(out);
        std::vector<T> list;
        bool all = true;
        const bool ok = array([&] {
            if (!all) return value();
            std::optional<T> item;
            if (!read(item)) return false;
            if (item)
                list.push_back(std::move(*item));
            else
                all = false;
            return true;
        });
        if (all)
            out = std::move(list);
        else
            out.reset();
        return ok;
    }

    bool part(std::optional<ProfilePart>& out)
    {
        if (*p_ != '{') return other(out);
        std::optional<QString> token, name;
        std::optional<std::vector<double>> values;
        Scalar<double> sat;
        const bool ok = object([&](const Key& k) {
            if (is(k, "token")) return string(token);
            if (is(k, "name")) return string(name);
            if (is(k, "values")) return numbers(values);
            if (is(k, "sat")) return number(sat);
            return value();
        });
        if (token && name && values && sat)
            out = ProfilePart{std::move(*token), std::move(*name), std::move(*values), *sat};
        else
            out.reset();
        return ok;
    }

    bool screen(std::optional<Workspace::Screen>& out)
    {
        if (*p_ != '{') return other(out);
        std::optional<QString> size, hz;
        Scalar<qint64> x, y;
        const bool ok = object([&](const Key& k) {
            if (is(k, "size")) return string(size);
            if (is(k, "hz")) return string(hz);
            if (is(k, "x")) return integer(x);
            if (is(k, "y")) return integer(y);
            return value();
        });
        if (size && hz && x && y)
            out = Workspace::Screen{std::move(*size), std::move(*hz), *x, *y};
        else
            out.reset();
        return ok;
    }

    // Well-formed UTF-16 in the order of its code points, the order of Qt's parsed keys.
    struct CodePointOrder {
        static char16_t rank(QChar c)
        {
            const char16_t u = c.unicode();
            return u < 0xD800 ? u : u < 0xE000 ? char16_t(u + 0x2000) : char16_t(u - 0x800);
        }
        bool operator()(const QString& a, const QString& b) const
        {
            return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                [](QChar x, QChar y) { return rank(x) < rank(y); });
        }
    };

    // The screens of a workspace by key, as Qt's object holds them: the last of equal keys
    // wins, each with its token and its screen as read.
    struct Display {
        QString token;
        std::optional<Workspace::Screen> screen;
    };
    using Screens = std::map<QString, Display, CodePointOrder>;
    bool screens(std::optional<Screens>& out)
    {
        if (*p_ != '{') return other(out);
        Screens byKey;
        const bool ok = object([&](const Key& k) {
            Display& d = byKey[identity(k)];
            d.token = text(k);
            return screen(d.screen);
        });
        out = std::move(byKey);
        return ok;
    }

    bool workspace(std::optional<Workspace>& out)
    {
        if (*p_ != '{') return other(out);
        std::optional<Screens> displays;
        Scalar<bool> modes, layout, split, divider, roomy;
        Optional<QString> host;
        Optional<qint64> percent;
        const bool ok = object([&](const Key& k) {
            if (is(k, "displays")) return screens(displays);
            if (is(k, "modes")) return boolean(modes);
            if (is(k, "layout")) return boolean(layout);
            if (is(k, "split")) return boolean(split);
            if (is(k, "divider")) return boolean(divider);
            if (is(k, "roomy")) return boolean(roomy);
            if (is(k, "host")) return optional(host, [this](auto& v) { return string(v); });
            if (is(k, "percent")) return optional(percent, [this](auto& v) { return integer(v); });
            return value();
        });
        out.reset();
        if (!ok) return false;
        if (!displays || !modes || !layout || !split || !divider || !roomy || !host.ok() || !percent.ok()) return true;
        Workspace w;
        // Two keys may give one token (one of them opened by a byte order mark): the first in
        // the keys' order is kept.
        for (auto& entry : *displays) {
            if (!entry.second.screen) return true;
            w.displays.emplace(entry.second.token, std::move(*entry.second.screen));
        }
        w.modes = *modes;
        w.layout = *layout;
        w.split = *split;
        w.host = std::move(host.value);
        w.percent = percent.value;
        w.divider = *divider;
        w.roomy = *roomy;
        out = std::move(w);
        return true;
    }

    bool look(std::optional<Look>& out)
    {
        if (*p_ != '{') return other(out);
        std::optional<QUuid> id;
        std::optional<QString> name;
        std::optional<std::vector<double>> values;
        Scalar<double> sat;
        Optional<std::vector<ProfilePart>> parts;
        Optional<double> calibration;
        Optional<Workspace> workspaceAt;
        const bool ok = object([&](const Key& k) {
            if (is(k, "id")) return uuid(id);
            if (is(k, "name")) return string(name);
            if (is(k, "values")) return numbers(values);
            if (is(k, "sat")) return number(sat);
            if (is(k, "parts"))
                return optional(parts, [this](auto& v) {
                    return listOf(v, [this](std::optional<ProfilePart>& item) { return part(item); });
                });
            if (is(k, "calibration")) return optional(calibration, [this](auto& v) { return number(v); });
            if (is(k, "workspace")) return optional(workspaceAt, [this](auto& v) { return workspace(v); });
            return value();
        });
        out.reset();
        if (!ok) return false;
        if (!id || !name || !values || !sat || !parts.ok() || !calibration.ok() || !workspaceAt.ok()) return true;
        if (calibration.value && !(std::abs(*calibration.value) <= maxSeconds)) return true;
        out = Look{*id, std::move(*name), std::move(*values), *sat, std::move(parts.value), calibration.value,
                   std::move(workspaceAt.value)};
        return true;
    }

    const char* p_;
    const char* end_;
    int depth_ = 0;
    std::vector<double> scratch_;
};

} // namespace

std::optional<std::vector<Look>> lookList(const QByteArray& bytes)
{
    Reader reader(bytes);
    std::optional<std::vector<Look>> out;
    if (!reader.document([&] { return reader.looks(out); })) return std::nullopt;
    return out;
}

std::optional<LooksFile> looksFile(const QByteArray& bytes)
{
    Reader reader(bytes);
    std::optional<LooksFile> out;
    if (!reader.document([&] { return reader.looksFile(out); })) return std::nullopt;
    return out;
}

} // namespace JsonReader
