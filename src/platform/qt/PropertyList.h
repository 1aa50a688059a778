#pragma once

// Property-list values and their binary coding (through libplist). Types are kept exactly:
// a Boolean is never a number, an integer never a real, a text never data, and reals
// round-trip bit for bit.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <map>
#include <optional>
#include <vector>

class PlistValue {
public:
    enum class Type { Invalid, Bool, Integer, Real, String, Data, Date, Array, Dictionary };
    using Array = std::vector<PlistValue>;
    using Dictionary = std::map<QString, PlistValue>;

    PlistValue() = default; // Invalid: no value
    PlistValue(bool v);
    PlistValue(int v);
    PlistValue(qint64 v);
    PlistValue(quint32 v);
    PlistValue(double v);
    PlistValue(const char* v);
    PlistValue(const QString& v);
    PlistValue(const QByteArray& v); // data
    PlistValue(const QDateTime& v);
    PlistValue(Array v);
    PlistValue(Dictionary v);

    Type type() const { return type_; }
    bool isValid() const { return type_ != Type::Invalid; }
    bool isBool() const { return type_ == Type::Bool; }
    bool isInteger() const { return type_ == Type::Integer; }
    bool isReal() const { return type_ == Type::Real; }
    bool isNumber() const { return isInteger() || isReal(); }
    bool isString() const { return type_ == Type::String; }
    bool isData() const { return type_ == Type::Data; }
    bool isDate() const { return type_ == Type::Date; }
    bool isArray() const { return type_ == Type::Array; }
    bool isDictionary() const { return type_ == Type::Dictionary; }

    // Typed reads; each gives its type's zero value for a value of another type.
    bool toBool() const;
    qint64 toInteger() const;
    double toReal() const; // integers convert
    QString toString() const;
    QByteArray toData() const;
    QDateTime toDate() const;
    const Array& toArray() const;
    const Dictionary& toDictionary() const;

    // Dictionary member, or an invalid value when absent or not a dictionary.
    const PlistValue& operator[](const QString& key) const;

    // Same type and same value; reals compare by their bits (-0.0 is not 0.0, a NaN equals
    // itself), so a value equals exactly what reads back after coding.
    friend bool operator==(const PlistValue& a, const PlistValue& b);

private:
    Type type_ = Type::Invalid;
    bool b_ = false;
    qint64 i_ = 0;
    double r_ = 0;
    QString s_;
    QByteArray d_;
    QDateTime t_;
    Array a_;
    Dictionary m_;
};

namespace PropertyList {
// The binary property-list form of `value`; none when it cannot be encoded (an invalid value
// anywhere in the tree).
std::optional<QByteArray> encodeBinary(const PlistValue& value);
// Decodes a property list in binary or XML form; none when the bytes are not one.
std::optional<PlistValue> decode(const QByteArray& bytes);
} // namespace PropertyList
