#include "looks/StrictJson.h"

#include <cmath>

namespace StrictJson {

namespace {

std::optional<QJsonValue> member(const QJsonObject& object, const QString& key)
{
    auto it = object.constFind(key);
    if (it == object.constEnd() || it->isNull() || it->isUndefined()) return std::nullopt;
    return *it;
}

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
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

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    return u <= u'9' ? u - u'0' : (u | 0x20) - u'a' + 10;
}

// The canonical form checked on the text's characters and read from its digits, field by
// field as QUuid parses it (the all-zero text alone gives the null UUID).
template <typename Text>
std::optional<QUuid> canonicalUuid(const Text& text)
{
    if (text.size() != 36) return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        const QChar c(text[i]);
        if (hyphen ? c != u'-' : !isHex(c)) return std::nullopt;
    }
    const auto field = [&text](qsizetype from, int digits) {
        quint32 v = 0;
        for (int i = 0; i < digits; ++i) v = (v << 4) | quint32(hexValue(QChar(text[from + i])));
        return v;
    };
    return QUuid(field(0, 8), ushort(field(9, 4)), ushort(field(14, 4)), uchar(field(19, 2)), uchar(field(21, 2)),
                 uchar(field(24, 2)), uchar(field(26, 2)), uchar(field(28, 2)), uchar(field(30, 2)),
                 uchar(field(32, 2)), uchar(field(34, 2)));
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
