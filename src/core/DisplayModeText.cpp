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

namespace {

// The number of the refresh text: the rate rounded to two decimals, as "%g" prints it in the
// C locale whatever the process locale is (six significant digits, no trailing zeros,
// always a full stop). Written into `text`; returns the end.
char* rateDigits(double rate, char* text, char* last)
{
    const double rounded = std::round(rate * 100) / 100;
    return std::to_chars(text, last, rounded, std::chars_format::general, 6).ptr;
}

} // namespace

QString hz(const DisplayMode& mode)
{
    const double rate = mode.refreshRate;
    if (!(rate > 0)) return QStringLiteral("자동");
    char text[64];
    const char* end = rateDigits(rate, text, text + sizeof text);
    return QString::fromLatin1(text, end - text) + QStringLiteral(" Hz");
}

std::string shownAlike(const DisplayMode& mode)
{
    char text[96];
    char* at = std::to_chars(text, text + 24, mode.width).ptr;
    *at++ = 'x';
    at = std::to_chars(at, text + 48, mode.height).ptr;
    *at++ = retina(mode) ? 'R' : '-';
    if (mode.refreshRate > 0) at = rateDigits(mode.refreshRate, at, text + sizeof text);
    else *at++ = 'A';
    return std::string(text, at);
}

QString key(const DisplayMode& mode)
{
    return QString::number(mode.ioModeID) + QLatin1Char('-') + sizeLabel(mode) + QLatin1Char('-') + hz(mode);
}
