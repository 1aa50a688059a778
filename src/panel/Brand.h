#pragma once

#include <QColor>

// The accent colour of every panel view: sRGB 237/81/32 at full opacity.
inline const QColor& brand()
{
    static const QColor colour = QColor::fromRgbF(237 / 255.0f, 81 / 255.0f, 32 / 255.0f, 1.0f);
    return colour;
}
