/*
 * Reads and writes JSON values so that a doubtful value becomes none and not a default. The
 * getters that take a key share one lookup, which treats a missing key and a null alike, and then
 * test the type before converting. UUID text takes a separate path: it is checked and turned into
 * bytes in a single walk, for both UTF-16 and Latin-1 text. The writers apply the same rule in the
 * other direction, so one non-finite number makes the whole array fail.
 */
#include "looks/StrictJson.h"

#include <array>
#include <cmath>

namespace StrictJson {

namespace {

// The single place that decides what counts as absent. A change here affects `present` and every
// getter that takes a key.
std::optional<QJsonValue> member(const QJsonObject& object, const QString& key)
{
    auto it = object.constFind(key);
    if (it == object.constEnd() || it->isNull() || it->isUndefined()) return std::nullopt;
    return *it;
}

} // namespace

bool present(const QJsonObject& object, const QString& key)
{
    return member(object, key).has_value();
}

std::optional<QString> string(const QJsonObject& object, const QString& key)
{
    auto v = member(object, key);
    if (!v || !v->isString()) return std::nullopt;
    return v->toString();
}

std::optional<bool> boolean(const QJsonObject& object, const QString& key)
{
    auto v = member(object, key);
    if (!v || !v->isBool()) return std::nullopt;
    return v->toBool();
}

std::optional<double> number(const QJsonObject& object, const QString& key)
{
    auto v = member(object, key);
    if (!v || !v->isDouble() || !std::isfinite(v->toDouble())) return std::nullopt;
    return v->toDouble();
}

std::optional<qint64> integer(const QJsonObject& object, const QString& key)
{
    auto v = member(object, key);
    if (!v || !v->isDouble()) return std::nullopt;
    const double d = v->toDouble();
    if (!std::isfinite(d) || d != std::floor(d)) return std::nullopt;
    // Qt keeps integral JSON numbers that fit exactly as 64-bit integers; toInteger gives
    // its default for anything that does not fit, so two defaults tell the cases apart.
    const qint64 a = v->toInteger(0);
    // For 1e300, a whole number beyond 64 bits, the two calls give 0 and 1, so it is refused. For
    // a stored 0 both give 0, which a single call could not tell from its default.
    const qint64 b = v->toInteger(1);
    if (a != b) return std::nullopt;
    return a;
}

std::optional<QJsonArray> array(const QJsonObject& object, const QString& key)
{
    auto v = member(object, key);
    if (!v || !v->isArray()) return std::nullopt;
    return v->toArray();
}

std::optional<QJsonObject> object(const QJsonObject& object, const QString& key)
{
    auto v = member(object, key);
    if (!v || !v->isObject()) return std::nullopt;
    return v->toObject();
}

// All or nothing: one element of another type or a non-finite one discards the values read so far.
// An empty array gives an empty vector, not none, so checking the length is left to the caller.
std::optional<std::vector<double>> numbers(const QJsonValue& value)
{
    if (!value.isArray()) return std::nullopt;
    const QJsonArray a = value.toArray();
    std::vector<double> out;
    out.reserve(std::size_t(a.size()));
    for (const QJsonValue& e : a) {
        if (!e.isDouble() || !std::isfinite(e.toDouble())) return std::nullopt;
        out.push_back(e.toDouble());
    }
    return out;
}

std::optional<std::vector<double>> numbers(const QJsonObject& object, const QString& key)
{
    auto v = member(object, key);
    if (!v) return std::nullopt;
    return numbers(*v);
}

namespace {

// The value of each hex digit by its code, -1 for any other code below 256.
constexpr std::array<signed char, 256> hexDigits = [] {
    std::array<signed char, 256> table{};
    // Zero initialisation would make every code read as the digit 0, so the table is filled with
    // -1 before the real digits are entered.
    for (signed char& v : table) v = -1;
    for (int c = 0; c < 10; ++c) table[std::size_t('0' + c)] = static_cast<signed char>(c);
    for (int c = 0; c < 6; ++c) {
        table[std::size_t('a' + c)] = static_cast<signed char>(10 + c);
        table[std::size_t('A' + c)] = static_cast<signed char>(10 + c);
    }
    return table;
}();

// The bound keeps wide characters from indexing past the table: a full-width digit such as U+FF11
// gives -1.
inline int hexDigit(char16_t code) { return code < 256 ? hexDigits[code] : -1; }
inline char16_t code(QChar c) { return c.unicode(); }
// `char` may be signed; the cast keeps byte 0xE9 as 233 where sign extension would make it 0xFFE9.
inline char16_t code(QLatin1Char c) { return static_cast<unsigned char>(c.toLatin1()); }

// The canonical form (hyphens after 8, 12, 16 and 20 digits), checked and read in one walk
// over its characters, the sixteen bytes in the order QUuid parses them.
template <typename Text>
std::optional<QUuid> canonicalUuid(const Text& text)
{
    if (text.size() != 36) return std::nullopt;
    uchar bytes[16];
    int k = 0;
    // With the length fixed at 36, the four hyphens leave 32 digits, exactly the 16 bytes of the
    // buffer. Each group between hyphens has an even number of digits, so a pair never spans a
    // hyphen, and the last pair sits at 34 and 35, which keeps `i + 1` inside the text.
    for (qsizetype i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != u'-') return std::nullopt;
            ++i;
            continue;
        }
        const int high = hexDigit(code(text[i]));
        const int low = hexDigit(code(text[i + 1]));
        if (high < 0 || low < 0) return std::nullopt;
        // For the pair "af", 10 shifted by four bits plus 15 gives 175.
        bytes[k++] = uchar(high << 4 | low);
        i += 2;
    }
    // Joins bytes with the most significant first, so 0x12 and 0x34 become 0x1234, whatever the
    // byte order of the machine.
    const auto word = [&bytes](int at, int size) {
        quint32 v = 0;
        for (int j = 0; j < size; ++j) v = (v << 8) | bytes[at + j];
        return v;
    };
    return QUuid(word(0, 4), ushort(word(4, 2)), ushort(word(6, 2)), bytes[8], bytes[9], bytes[10], bytes[11],
                 bytes[12], bytes[13], bytes[14], bytes[15]);
}

} // namespace

std::optional<QUuid> uuid(const QString& text) { return canonicalUuid(text); }

std::optional<QUuid> uuid(QLatin1StringView text) { return canonicalUuid(text); }

std::optional<QUuid> uuid(const QJsonObject& object, const QString& key)
{
    auto text = string(object, key);
    if (!text) return std::nullopt;
    return uuid(*text);
}

std::optional<QJsonArray> parseArray(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) return std::nullopt;
    return doc.array();
}

std::optional<QJsonObject> parseObject(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

std::optional<QJsonValue> number(double value)
{
    if (!std::isfinite(value)) return std::nullopt;
    return QJsonValue(value);
}

std::optional<QJsonArray> numbers(const std::vector<double>& values)
{
    QJsonArray out;
    for (double v : values) {
        auto n = number(v);
        if (!n) return std::nullopt;
        out.append(*n);
    }
    return out;
}

QString uuidText(const QUuid& id)
{
    // Qt writes the digits in lower case, hence the conversion. The `uuid` readers accept either
    // case, so the text reads back to the same id.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QByteArray compact(const QJsonArray& array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace StrictJson
