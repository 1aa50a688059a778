#include "core/DisplayModeText.h"

#include <charconv>
#include <cmath>

bool retina(const DisplayMode& mode) { return mode.width < mode.pixelWidth; }

QString sizeLabel(const DisplayMode& mode)
{
    QString label = QString::number(mode.width) + QStringLiteral(" \u00D7 ") + QString::number(mode.height);
    if (retina(mode)) label += QStringLiteral("  HiDPI");
    return label;
}

QString hz(const DisplayMode& mode)
{
    const double rate = mode.refreshRate;
    if (!(rate > 0)) return QStringLiteral("자동");
    const double rounded = std::round(rate * 100) / 100;
    // "%g" as in the C locale whatever the process locale is: six significant digits, no
    // trailing zeros, and always a full stop.
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, rounded, std::chars_format::general, 6);
    return QString::fromLatin1(text, end.ptr - text) + QStringLiteral(" Hz");
}

QString key(const DisplayMode& mode)
{
    return QString::number(mode.ioModeID) + QLatin1Char('-') + sizeLabel(mode) + QLatin1Char('-') + hz(mode);
}
