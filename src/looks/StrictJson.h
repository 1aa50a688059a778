#pragma once

// A strict layer over Qt JSON for stored and exported records. Qt alone is lenient: a
// missing key reads as undefined, a wrong type silently converts to a zero value and a NaN
// is written as null. Every getter here fails (gives none) on a missing key, a null or a
// value of another JSON type; writers refuse non-finite numbers.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>
#include <optional>
#include <vector>

namespace StrictJson {

// ---- reading ---------------------------------------------------------------------------

// Whether the key is there with a value other than null: how optional fields are told
// apart from absent ones (absent and null both mean absent).
bool present(const QJsonObject& object, const QString& key);

std::optional<QString> string(const QJsonObject& object, const QString& key);
std::optional<bool> boolean(const QJsonObject& object, const QString& key);
// Any finite JSON number, integral ones included; a literal too large for a double (which
// the parser turns into an infinity) is refused.
std::optional<double> number(const QJsonObject& object, const QString& key);
// A JSON number that is a whole number representable as a signed 64-bit integer.
std::optional<qint64> integer(const QJsonObject& object, const QString& key);
std::optional<QJsonArray> array(const QJsonObject& object, const QString& key);
std::optional<QJsonObject> object(const QJsonObject& object, const QString& key);
// An array whose every element is a finite number.
std::optional<std::vector<double>> numbers(const QJsonObject& object, const QString& key);
std::optional<std::vector<double>> numbers(const QJsonValue& value);
// A string in the canonical 36-character hyphenated UUID form, in either letter case.
// Braces, missing hyphens and other forms QUuid would accept are refused.
std::optional<QUuid> uuid(const QJsonObject& object, const QString& key);
std::optional<QUuid> uuid(const QString& text);
// The same for text whose every byte is one character (the raw bytes of a string without
// escapes: any byte beyond ASCII is then no hex digit, as the character it starts is not).
std::optional<QUuid> uuid(QLatin1StringView text);

// The top-level value of a JSON document: none when the bytes are not JSON. Qt's parser
// only takes an array or an object at the top.
std::optional<QJsonArray> parseArray(const QByteArray& bytes);
std::optional<QJsonObject> parseObject(const QByteArray& bytes);

// ---- writing ---------------------------------------------------------------------------

// None for NaN and the infinities, which JSON cannot hold.
std::optional<QJsonValue> number(double value);
std::optional<QJsonArray> numbers(const std::vector<double>& values);
// Upper-case 36-character text without braces.
QString uuidText(const QUuid& id);

// Compact UTF-8 bytes without spaces or line breaks.
QByteArray compact(const QJsonArray& array);
QByteArray compact(const QJsonObject& object);

} // namespace StrictJson
