/*
 * Keeps a value in a variant whose alternatives stand in the order of the Type enum, so the
 * variant's index is the type. Constructors choose the alternative; typed reads check it before
 * std::get and fall back to a zero, empty or NaN result, so they never throw for a wrong type.
 * Dates are held as seconds since 2001 and meet QDateTime's milliseconds since 1970 only in one
 * constructor and in toDate.
 */
#include "platform/qt/PlistValue.h"

#include <QTimeZone>
#include <bit>
#include <cmath>
#include <limits>

namespace {

// 2001-01-01T00:00:00Z in milliseconds since 1970.
constexpr qint64 referenceMSecs = 978307200000;
// Beyond this many seconds the millisecond count leaves qint64.
constexpr double maxDateSeconds = 9.0e15;

} // namespace

PlistValue::PlistValue(bool v) : value_(v) {}
PlistValue::PlistValue(int v) : value_(qint64(v)) {}
PlistValue::PlistValue(qint64 v) : value_(v) {}
PlistValue::PlistValue(quint32 v) : value_(qint64(v)) {}
PlistValue::PlistValue(double v) : value_(v) {}
// Without this overload a string literal would become a bool, since that built-in conversion is
// preferred to the one through QString.
PlistValue::PlistValue(const char* v) : value_(QString::fromUtf8(v)) {}
PlistValue::PlistValue(const QString& v) : value_(v) {}
PlistValue::PlistValue(const QByteArray& v) : value_(v) {}
// For 2001-01-01T00:00:01.500Z, 978307201500 less the reference leaves 1500 ms, stored as 1.5.
PlistValue::PlistValue(const QDateTime& v)
    : value_(DateSeconds{v.isValid() ? double(v.toMSecsSinceEpoch() - referenceMSecs) / 1000.0
                                     : std::numeric_limits<double>::quiet_NaN()})
{
}
PlistValue::PlistValue(Array v) : value_(std::move(v)) {}
PlistValue::PlistValue(Dictionary v) : value_(std::move(v)) {}

PlistValue PlistValue::date(double secondsSinceReference)
{
    PlistValue v;
    v.value_ = DateSeconds{secondsSinceReference};
    return v;
}

bool PlistValue::toBool() const { return isBool() && std::get<bool>(value_); }
qint64 PlistValue::toInteger() const { return isInteger() ? std::get<qint64>(value_) : 0; }
// Integers beyond 2^53 in magnitude may be rounded here.
double PlistValue::toReal() const
{
    if (isReal()) return std::get<double>(value_);
    return isInteger() ? static_cast<double>(std::get<qint64>(value_)) : 0.0;
}
QString PlistValue::toString() const { return isString() ? std::get<QString>(value_) : QString(); }
QByteArray PlistValue::toData() const { return isData() ? std::get<QByteArray>(value_) : QByteArray(); }

double PlistValue::dateSeconds() const
{
    return isDate() ? std::get<DateSeconds>(value_).seconds : std::numeric_limits<double>::quiet_NaN();
}

QDateTime PlistValue::toDate() const
{
    const double seconds = dateSeconds();
    // Written as a negated `<=` so that NaN, which fails every comparison, is turned away too. The
    // bound keeps the product at or below 9.0e18, so llround and the added reference stay within
    // qint64.
    if (!(std::fabs(seconds) <= maxDateSeconds)) return QDateTime();
    return QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000.0) + referenceMSecs, QTimeZone::utc());
}

const PlistValue::Array& PlistValue::toArray() const
{
    // Static, so the reference handed out for another type outlives the call.
    static const Array empty;
    return isArray() ? std::get<Array>(value_) : empty;
}

const PlistValue::Dictionary& PlistValue::toDictionary() const
{
    static const Dictionary empty;
    return isDictionary() ? std::get<Dictionary>(value_) : empty;
}

// A miss gives a lasting invalid value, so lookups can be chained: v["a"]["b"] is invalid when "a"
// is absent.
const PlistValue& PlistValue::operator[](const QString& key) const
{
    static const PlistValue invalid;
    if (!isDictionary()) return invalid;
    const Dictionary& m = std::get<Dictionary>(value_);
    const auto it = m.find(key);
    return it == m.end() ? invalid : it->second;
}

bool operator==(const PlistValue& a, const PlistValue& b)
{
    if (a.type() != b.type()) return false;
    switch (a.type()) {
    case PlistValue::Type::Invalid: return true;
    case PlistValue::Type::Bool: return a.toBool() == b.toBool();
    case PlistValue::Type::Integer: return a.toInteger() == b.toInteger();
    // Identical bits: -0.0 is not 0.0 and a NaN equals itself, so a stored value compares
    // equal to what is read back and to nothing else.
    case PlistValue::Type::Real: return std::bit_cast<quint64>(a.toReal()) == std::bit_cast<quint64>(b.toReal());
    case PlistValue::Type::Date:
        return std::bit_cast<quint64>(a.dateSeconds()) == std::bit_cast<quint64>(b.dateSeconds());
    case PlistValue::Type::String: return std::get<QString>(a.value_) == std::get<QString>(b.value_);
    case PlistValue::Type::Data: return std::get<QByteArray>(a.value_) == std::get<QByteArray>(b.value_);
    // Entries compare through this same operator, so the bitwise rule for reals and dates holds at
    // every depth.
    case PlistValue::Type::Array: return a.toArray() == b.toArray();
    case PlistValue::Type::Dictionary: return a.toDictionary() == b.toDictionary();
    }
    return false;
}
