#pragma once

// One property-list value. Types are kept exactly: a Boolean is never a number, an integer
// never a real, a text never data, and reals and dates keep their bits.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <map>
#include <variant>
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
    // The instant to the millisecond; an invalid QDateTime gives a date that cannot be stored.
    PlistValue(const QDateTime& v);
    PlistValue(Array v);
    PlistValue(Dictionary v);
    // A date as seconds since 2001-01-01T00:00:00Z, the form the files hold, kept exactly.
    static PlistValue date(double secondsSinceReference);

    Type type() const { return Type(value_.index()); }
    bool isValid() const { return type() != Type::Invalid; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isReal() const { return type() == Type::Real; }
    bool isNumber() const { return isInteger() || isReal(); }
    bool isString() const { return type() == Type::String; }
    bool isData() const { return type() == Type::Data; }
    bool isDate() const { return type() == Type::Date; }
    bool isArray() const { return type() == Type::Array; }
    bool isDictionary() const { return type() == Type::Dictionary; }

    // Typed reads; each gives its type's zero value for a value of another type.
    bool toBool() const;
    qint64 toInteger() const;
    double toReal() const; // integers convert
    QString toString() const;
    QByteArray toData() const;
    // The date to the nearest millisecond; invalid for a date QDateTime cannot hold.
    QDateTime toDate() const;
    // Seconds since 2001-01-01T00:00:00Z; NaN for a value that is not a date.
    double dateSeconds() const;
    const Array& toArray() const;
    const Dictionary& toDictionary() const;

    // Dictionary member, or an invalid value when absent or not a dictionary.
    const PlistValue& operator[](const QString& key) const;

    // Same type and same value; reals and dates compare by their bits (-0.0 is not 0.0, a
    // NaN equals itself), so a value equals exactly what reads back after coding.
    friend bool operator==(const PlistValue& a, const PlistValue& b);

private:
    struct DateSeconds {
        double seconds;
    };
    using Storage =
        std::variant<std::monostate, bool, qint64, double, QString, QByteArray, DateSeconds, Array, Dictionary>;
    Storage value_;
};
