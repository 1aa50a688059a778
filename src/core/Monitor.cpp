#include "core/Monitor.h"

#include "platform/Platform.h"

#include <QMetaType>
#include <QUuid>

namespace {

// The display number a screen carries, as an unsigned 32-bit value; 0 when it holds none
// or something other than a number (a text is not a number even when it reads as one).
DisplayID displayNumber(const QVariant& number)
{
    switch (number.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char:
        return DisplayID(number.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return DisplayID(number.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        // Truncated toward zero; a value no 32-bit ID can hold (or NaN) is no ID.
        const double value = number.toDouble();
        if (!(value > -1.0 && value < 4294967296.0)) return 0;
        return DisplayID(value);
    }
    default:
        return 0;
    }
}

} // namespace

Monitor::Monitor(const Screen& screen)
    : id(displayNumber(screen.screenNumber)), name(screen.localizedName)
{
    const std::optional<QUuid> uuid = platform().displays().uuid(id);
    token = uuid ? uuid->toString(QUuid::WithoutBraces).toUpper() : QString::number(id);
}

Monitor::Monitor(DisplayID id, QString name, QString token)
    : id(id), name(std::move(name)), token(std::move(token))
{
}

bool Monitor::streamed() const
{
    if (platform().displays().isBuiltin(id)) return false;
    return name.contains(QStringLiteral("Sidecar"), Qt::CaseInsensitive)
        || name.contains(QStringLiteral("AirPlay"), Qt::CaseInsensitive)
        || name.contains(QStringLiteral("사이드카"), Qt::CaseInsensitive);
}
