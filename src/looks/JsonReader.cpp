#include "looks/JsonReader.h"

#include "looks/StrictJson.h"

#include <QString>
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

// A string after its opening quote, up to and past its closing quote.
bool scanString(const char*& p, const char* end, QString* out)
{
    const char* start = p;
    bool escaped = false;
    while (p < end && *p != '"') {
        if (*p == '\\') { escaped = true; break; }
        if (static_cast<unsigned char>(*p) < 0x80) { ++p; continue; }
        char32_t c;
        if (!scanUtf8(p, end, c)) return false;
    }
    if (!escaped) {
        if (p + 1 >= end) return false;  // unterminated, or nothing can follow
        if (out) *out = QString::fromUtf8(start, p - start);
        ++p;
        return true;
    }
    QString text;
    if (out) text = QString::fromUtf8(start, p - start);
    while (p < end && *p != '"') {
        char32_t c;
        if (*p == '\\') {
            ++p;
            if (!scanEscape(p, end, c)) return false;
        } else if (!scanUtf8(p, end, c)) {
            return false;
        }
        if (out) text.append(QChar::fromUcs4(c));
    }
    if (p + 1 >= end) return false;
    ++p;
    if (out) *out = std::move(text);
    return true;
}

// Past the closing quote of a string of checked bytes; p after its opening quote.
const char* pastString(const char* p)
{
    while (*p != '"') p += *p == '\\' ? 2 : 1;
    return p + 1;
}

// A string of checked bytes, p after its opening quote: text without escapes is known to be
// well-formed UTF-8 and is taken as it stands.
void readString(const char*& p, const char* end, QString& out)
{
    const char* q = p;
    while (*q != '"' && *q != '\\') ++q;
    if (*q == '"') {
        out = QString::fromUtf8(p, q - p);
        p = q + 1;
        return;
    }
    scanString(p, end, &out);
}

// Where each array and object of a checked document starts and ends, by start.
using Spans = std::vector<std::pair<const char*, const char*>>;

// The whole grammar as Qt's parser checks it, on every value, known or not.
class Checker {
public:
    Checker(const char* p, const char* end, Spans& spans) : p_(p), end_(end), spans_(spans) {}

    bool document()
    {
        if (end_ - p_ > 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;
        p_ = skipSpace(p_, end_);
        if (p_ >= end_ || (*p_ != '[' && *p_ != '{')) return false;
        if (!value()) return false;
        p_ = skipSpace(p_, end_);
        return p_ == end_;
    }

private:
    bool literal(const char* word, std::size_t size)
    {
        if (std::size_t(end_ - p_) < size + 1 || std::memcmp(p_, word, size) != 0) return false;
        p_ += size;
        return true;
    }

    bool value()
    {
        switch (*p_) {
        case 'n': return literal("null", 4);
        case 't': return literal("true", 4);
        case 'f': return literal("false", 5);
        case '"': ++p_; return scanString(p_, end_, nullptr);
        case '[': return array();
        case '{': return object();
        case ',': case ']': case '}': return false;
        default: return scanNumber(p_, end_, nullptr);
        }
    }

    bool array()
    {
        if (++depth_ > nestingLimit) return false;
        const std::size_t span = open();
        ++p_;
        p_ = skipSpace(p_, end_);
        if (p_ >= end_) return false;
        if (*p_ == ']') { ++p_; return close(span); }
        while (true) {
            p_ = skipSpace(p_, end_);
            if (p_ >= end_ || !value()) return false;
            p_ = skipSpace(p_, end_);
            if (p_ >= end_) return false;
            const char c = *p_++;
            if (c == ']') break;
            if (c != ',') return false;
        }
        return close(span);
    }

    std::size_t open()
    {
        spans_.emplace_back(p_, nullptr);
        return spans_.size() - 1;
    }

    bool close(std::size_t span)
    {
        spans_[span].second = p_;
        --depth_;
        return true;
    }

    bool object()
    {
        if (++depth_ > nestingLimit) return false;
        const std::size_t span = open();
        ++p_;
        p_ = skipSpace(p_, end_);
        if (p_ < end_ && *p_ == '}') { ++p_; return close(span); }
        while (true) {
            if (p_ >= end_ || *p_ != '"') return false;
            ++p_;
            if (!scanString(p_, end_, nullptr)) return false;
            p_ = skipSpace(p_, end_);
            if (p_ >= end_ || *p_ != ':') return false;
            p_ = skipSpace(p_ + 1, end_);
            if (p_ >= end_ || !value()) return false;
            p_ = skipSpace(p_, end_);
            if (p_ >= end_) return false;
            const char c = *p_++;
            if (c == '}') break;
            if (c != ',') return false;
            p_ = skipSpace(p_, end_);
        }
        return close(span);
    }

    const char* p_;
    const char* end_;
    Spans& spans_;
    int depth_ = 0;
};

// Typed reading of bytes the checker passed: every value is well-formed, so skipping needs
// no checks. A value is given by the position of its first byte.
class Typed {
public:
    Typed(const char* end, const Spans& spans) : end_(end), spans_(spans) {}

    const char* skip(const char* p) const
    {
        switch (*p) {
        case 'n': case 't': return p + 4;
        case 'f': return p + 5;
        case '"': return pastString(p + 1);
        case '[': case '{': {
            const auto it = std::lower_bound(spans_.begin(), spans_.end(), p,
                                             [](const auto& span, const char* at) { return span.first < at; });
            return it->second;
        }
        default:
            while (p < end_ && ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.' || *p == 'e' || *p == 'E'))
                ++p;
            return p;
        }
    }

    // Calls f(key start, key end, value) for every member; the key bytes are raw (escapes
    // not yet read).
    template <typename F>
    void members(const char* p, F&& f) const
    {
        p = skipSpace(p + 1, end_);
        while (*p == '"') {
            const char* keyStart = p + 1;
            const char* q = pastString(keyStart);
            const char* keyEnd = q - 1;
            q = skipSpace(q, end_);
            const char* v = skipSpace(q + 1, end_);
            f(keyStart, keyEnd, v);
            p = skipSpace(skip(v), end_);
            if (*p == ',') p = skipSpace(p + 1, end_);
        }
    }

    template <typename F>
    void elements(const char* p, F&& f) const
    {
        p = skipSpace(p + 1, end_);
        while (*p != ']') {
            if (!f(p)) return;
            p = skipSpace(skip(p), end_);
            if (*p == ',') p = skipSpace(p + 1, end_);
        }
    }

    // The text of a key whose bytes start at s (after the opening quote).
    QString keyText(const char* s) const
    {
        QString out;
        readString(s, end_, out);
        return out;
    }

    // Whether the raw key bytes read as `name` (an ASCII name).
    bool keyIs(const char* s, const char* e, const char* name) const
    {
        const std::size_t n = std::strlen(name);
        if (std::memchr(s, '\\', std::size_t(e - s)) == nullptr)
            return std::size_t(e - s) == n && std::memcmp(s, name, n) == 0;
        return keyText(s) == QLatin1StringView(name, qsizetype(n));
    }

    static bool isNull(const char* v) { return v == nullptr || *v == 'n'; }

    std::optional<QString> string(const char* v) const
    {
        if (isNull(v) || *v != '"') return std::nullopt;
        ++v;
        QString out;
        readString(v, end_, out);
        return out;
    }

    // An id straight from the bytes when its string holds no escape.
    std::optional<QUuid> uuid(const char* v) const
    {
        if (isNull(v) || *v != '"') return std::nullopt;
        const char* s = v + 1;
        const char* e = s;
        while (*e != '"' && *e != '\\') ++e;
        if (*e == '"') return StrictJson::uuid(QLatin1StringView(s, e - s));
        auto text = string(v);
        return text ? StrictJson::uuid(*text) : std::nullopt;
    }

    static std::optional<bool> boolean(const char* v)
    {
        if (isNull(v) || (*v != 't' && *v != 'f')) return std::nullopt;
        return *v == 't';
    }

    // Checked bytes: any value that is not a literal, a string or a container is a number.
    static bool isNumber(const char* v)
    {
        return v != nullptr && *v != 'n' && *v != 't' && *v != 'f' && *v != '"' && *v != '[' && *v != '{';
    }

    std::optional<double> number(const char* v) const
    {
        if (!isNumber(v)) return std::nullopt;
        Number n;
        scanNumber(v, end_, &n);
        if (!std::isfinite(n.value)) return std::nullopt;
        return n.value;
    }

    std::optional<qint64> integer(const char* v) const
    {
        if (!isNumber(v)) return std::nullopt;
        Number n;
        scanNumber(v, end_, &n);
        if (!n.integral) return std::nullopt;
        return n.whole;
    }

    // An array whose every element `read` takes; none for anything else.
    template <typename T, typename F>
    std::optional<std::vector<T>> listOf(const char* v, F read) const
    {
        if (isNull(v) || *v != '[') return std::nullopt;
        std::vector<T> out;
        bool ok = true;
        elements(v, [&](const char* e) {
            auto item = read(e);
            if (!item) { ok = false; return false; }
            out.push_back(std::move(*item));
            return true;
        });
        if (!ok) return std::nullopt;
        return out;
    }

    // Read in one pass that moves past each number as it converts it, into a scratch
    // vector first, so the result takes one allocation of its exact size.
    std::optional<std::vector<double>> numbers(const char* v) const
    {
        if (isNull(v) || *v != '[') return std::nullopt;
        scratch_.clear();
        const char* p = skipSpace(v + 1, end_);
        while (*p != ']') {
            if (!isNumber(p)) return std::nullopt;
            Number n;
            scanNumber(p, end_, &n);
            if (!std::isfinite(n.value)) return std::nullopt;
            scratch_.push_back(n.value);
            p = skipSpace(p, end_);
            if (*p == ',') p = skipSpace(p + 1, end_);
        }
        return std::vector<double>(scratch_.begin(), scratch_.end());
    }

    std::optional<ProfilePart> part(const char* v) const
    {
        if (*v != '{') return std::nullopt;
        const char *token = nullptr, *name = nullptr, *values = nullptr, *sat = nullptr;
        members(v, [&](const char* s, const char* e, const char* val) {
            if (keyIs(s, e, "token")) token = val;
            else if (keyIs(s, e, "name")) name = val;
            else if (keyIs(s, e, "values")) values = val;
            else if (keyIs(s, e, "sat")) sat = val;
        });
        auto t = string(token);
        auto n = string(name);
        auto vs = numbers(values);
        auto st = number(sat);
        if (!t || !n || !vs || !st) return std::nullopt;
        return ProfilePart{*t, *n, std::move(*vs), *st};
    }

    std::optional<Workspace::Screen> screen(const char* v) const
    {
        if (*v != '{') return std::nullopt;
        const char *size = nullptr, *hz = nullptr, *x = nullptr, *y = nullptr;
        members(v, [&](const char* s, const char* e, const char* val) {
            if (keyIs(s, e, "size")) size = val;
            else if (keyIs(s, e, "hz")) hz = val;
            else if (keyIs(s, e, "x")) x = val;
            else if (keyIs(s, e, "y")) y = val;
        });
        auto sz = string(size);
        auto h = string(hz);
        auto xi = integer(x);
        auto yi = integer(y);
        if (!sz || !h || !xi || !yi) return std::nullopt;
        return Workspace::Screen{*sz, *h, *xi, *yi};
    }

    std::optional<Workspace> workspace(const char* v) const
    {
        if (*v != '{') return std::nullopt;
        const char *displays = nullptr, *modes = nullptr, *layout = nullptr, *split = nullptr,
                   *divider = nullptr, *roomy = nullptr, *host = nullptr, *percent = nullptr;
        members(v, [&](const char* s, const char* e, const char* val) {
            if (keyIs(s, e, "displays")) displays = val;
            else if (keyIs(s, e, "modes")) modes = val;
            else if (keyIs(s, e, "layout")) layout = val;
            else if (keyIs(s, e, "split")) split = val;
            else if (keyIs(s, e, "divider")) divider = val;
            else if (keyIs(s, e, "roomy")) roomy = val;
            else if (keyIs(s, e, "host")) host = val;
            else if (keyIs(s, e, "percent")) percent = val;
        });
        auto m = boolean(modes), l = boolean(layout), sp = boolean(split), d = boolean(divider), r = boolean(roomy);
        if (isNull(displays) || *displays != '{' || !m || !l || !sp || !d || !r) return std::nullopt;
        Workspace w;
        // The last of equal keys wins, as in a parsed object.
        std::map<QString, const char*> screens;
        members(displays, [&](const char* s, const char*, const char* val) { screens[keyText(s)] = val; });
        for (const auto& [token, at] : screens) {
            auto sc = screen(at);
            if (!sc) return std::nullopt;
            w.displays.emplace(token, *sc);
        }
        w.modes = *m;
        w.layout = *l;
        w.split = *sp;
        if (!isNull(host)) {
            auto h = string(host);
            if (!h) return std::nullopt;
            w.host = *h;
        }
        if (!isNull(percent)) {
            auto pc = integer(percent);
            if (!pc) return std::nullopt;
            w.percent = *pc;
        }
        w.divider = *d;
        w.roomy = *r;
        return w;
    }

    std::optional<Look> look(const char* v) const
    {
        if (*v != '{') return std::nullopt;
        const char *id = nullptr, *name = nullptr, *values = nullptr, *sat = nullptr,
                   *parts = nullptr, *calibration = nullptr, *workspaceAt = nullptr;
        members(v, [&](const char* s, const char* e, const char* val) {
            if (keyIs(s, e, "id")) id = val;
            else if (keyIs(s, e, "name")) name = val;
            else if (keyIs(s, e, "values")) values = val;
            else if (keyIs(s, e, "sat")) sat = val;
            else if (keyIs(s, e, "parts")) parts = val;
            else if (keyIs(s, e, "calibration")) calibration = val;
            else if (keyIs(s, e, "workspace")) workspaceAt = val;
        });
        auto uuid = this->uuid(id);
        auto n = string(name);
        auto vs = numbers(values);
        auto st = number(sat);
        if (!uuid || !n || !vs || !st) return std::nullopt;
        Look out{*uuid, *n, std::move(*vs), *st, std::nullopt, std::nullopt, std::nullopt};
        if (!isNull(parts)) {
            auto list = listOf<ProfilePart>(parts, [this](const char* e) { return part(e); });
            if (!list) return std::nullopt;
            out.parts = std::move(*list);
        }
        if (!isNull(calibration)) {
            auto seconds = number(calibration);
            if (!seconds || !(std::abs(*seconds) <= maxSeconds)) return std::nullopt;
            out.calibration = *seconds;
        }
        if (!isNull(workspaceAt)) {
            auto w = workspace(workspaceAt);
            if (!w) return std::nullopt;
            out.workspace = std::move(*w);
        }
        return out;
    }

    std::optional<std::vector<Look>> looks(const char* v) const
    {
        return listOf<Look>(v, [this](const char* e) { return look(e); });
    }

private:
    const char* end_;
    const Spans& spans_;
    mutable std::vector<double> scratch_;
};

// The first byte of the checked document's top value.
const char* top(const QByteArray& bytes)
{
    const char* p = bytes.constData();
    const char* end = p + bytes.size();
    if (end - p > 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) p += 3;
    return skipSpace(p, end);
}

bool checked(const QByteArray& bytes, Spans& spans)
{
    return Checker(bytes.constData(), bytes.constData() + bytes.size(), spans).document();
}

} // namespace

std::optional<std::vector<Look>> lookList(const QByteArray& bytes)
{
    Spans spans;
    if (!checked(bytes, spans)) return std::nullopt;
    return Typed(bytes.constData() + bytes.size(), spans).looks(top(bytes));
}

std::optional<LooksFile> looksFile(const QByteArray& bytes)
{
    Spans spans;
    if (!checked(bytes, spans)) return std::nullopt;
    const Typed typed(bytes.constData() + bytes.size(), spans);
    const char* root = top(bytes);
    if (*root != '{') return std::nullopt;
    const char *presets = nullptr, *version = nullptr;
    typed.members(root, [&](const char* s, const char* e, const char* val) {
        if (typed.keyIs(s, e, "presets")) presets = val;
        else if (typed.keyIs(s, e, "version")) version = val;
    });
    auto v = typed.integer(version);
    if (!v) return std::nullopt;
    auto list = typed.looks(presets);
    if (!list) return std::nullopt;
    return LooksFile{*v, std::move(*list)};
}

} // namespace JsonReader
