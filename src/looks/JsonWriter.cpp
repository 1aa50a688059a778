#include "looks/JsonWriter.h"

#include <charconv>
#include <cmath>
#include <cstring>

void JsonWriter::indent(int level) { out_.append(qsizetype(4 * level), ' '); }

void JsonWriter::beforeValue()
{
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (levels_.empty()) return;
    Level& level = levels_.back();
    if (!level.empty) out_ += ',';
    level.empty = false;
    if (indented_) {
        out_ += '\n';
        indent(int(levels_.size()));
    }
}

void JsonWriter::open(char bracket)
{
    beforeValue();
    out_ += bracket;
    levels_.push_back({true, bracket == '{'});
}

void JsonWriter::close(char bracket)
{
    levels_.pop_back();
    if (indented_) {
        // Even an empty container breaks its line, as Qt's writer does.
        out_ += '\n';
        indent(int(levels_.size()));
    }
    out_ += bracket;
    if (indented_ && levels_.empty()) out_ += '\n';
}

void JsonWriter::key(QStringView name)
{
    beforeValue();
    quoted(name);
    out_ += indented_ ? ": " : ":";
    afterKey_ = true;
}

void JsonWriter::string(QStringView text)
{
    beforeValue();
    quoted(text);
}

void JsonWriter::quoted(QStringView text)
{
    static const char hex[] = "0123456789abcdef";
    const auto escape = [this](char16_t u) {
        const char e[6] = {'\\', 'u', hex[u >> 12], hex[(u >> 8) & 15], hex[(u >> 4) & 15], hex[u & 15]};
        out_.append(e, 6);
    };
    out_ += '"';
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80) {
            switch (u) {
            case '"': out_ += "\\\""; break;
            case '\\': out_ += "\\\\"; break;
            case '\b': out_ += "\\b"; break;
            case '\f': out_ += "\\f"; break;
            case '\n': out_ += "\\n"; break;
            case '\r': out_ += "\\r"; break;
            case '\t': out_ += "\\t"; break;
            default:
                if (u < 0x20) escape(u);
                else out_ += char(u);
            }
        } else if (u < 0x800) {
            out_ += char(0xC0 | (u >> 6));
            out_ += char(0x80 | (u & 0x3F));
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            const char32_t c = QChar::surrogateToUcs4(u, text[i + 1].unicode());
            ++i;
            out_ += char(0xF0 | (c >> 18));
            out_ += char(0x80 | ((c >> 12) & 0x3F));
            out_ += char(0x80 | ((c >> 6) & 0x3F));
            out_ += char(0x80 | (c & 0x3F));
        } else if (QChar::isSurrogate(u)) {
            escape(u); // a lone surrogate has no UTF-8 form
        } else {
            out_ += char(0xE0 | (u >> 12));
            out_ += char(0x80 | ((u >> 6) & 0x3F));
            out_ += char(0x80 | (u & 0x3F));
        }
    }
    out_ += '"';
}

bool JsonWriter::number(double value)
{
    if (!std::isfinite(value)) return false;
    constexpr double wholeLimit = 9007199254740992.0; // 2^53
    if (value == std::trunc(value) && std::fabs(value) <= wholeLimit) {
        integer(qint64(value));
        return true;
    }
    beforeValue();
    // The shortest digits that read back, from the exponent form: d[.ddd]e±x.
    char sci[32];
    const auto done = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific);
    const char* p = sci;
    QByteArray sign;
    if (*p == '-') {
        sign = "-";
        ++p;
    }
    const char* e = static_cast<const char*>(std::memchr(p, 'e', size_t(done.ptr - p)));
    QByteArray digits;
    for (const char* q = p; q < e; ++q)
        if (*q != '.') digits += *q;
    int exponent = 0;
    std::from_chars(e + 1 + (e[1] == '+'), done.ptr, exponent);

    QByteArray scientific = digits.left(1);
    if (digits.size() > 1) scientific += '.' + digits.mid(1);
    scientific += exponent < 0 ? "e-" : "e+";
    const QByteArray power = QByteArray::number(std::abs(exponent));
    scientific += (power.size() < 2 ? "0" : "") + power;

    const qsizetype point = exponent + 1; // digits before the decimal point
    QByteArray fixed;
    if (point <= 0) fixed = "0." + QByteArray(-point, '0') + digits;
    else if (point < digits.size()) fixed = digits.left(point) + '.' + digits.mid(point);
    else fixed = digits + QByteArray(point - digits.size(), '0');

    out_ += sign + (scientific.size() < fixed.size() ? scientific : fixed);
    return true;
}

void JsonWriter::integer(qint64 value)
{
    beforeValue();
    out_ += QByteArray::number(value);
}

void JsonWriter::boolean(bool value)
{
    beforeValue();
    out_ += value ? "true" : "false";
}

QByteArray JsonWriter::take() { return std::move(out_); }

bool writeNumbers(JsonWriter& out, const std::vector<double>& values)
{
    out.beginArray();
    for (const double v : values)
        if (!out.number(v)) return false;
    out.endArray();
    return true;
}
