#pragma once

#include <QFont>
#include <QFontInfo>

#include <algorithm>

// Text sizes of our windows are logical pixels. A point size grows with the screen's dots per
// inch (a 13-point text is 17 pixels on a 96-dpi screen) and overflows the fixed boxes the
// views lay their text into; a pixel size scales only with the device pixel ratio.
inline QFont sized(QFont font, qreal pixels, QFont::Weight weight = QFont::Normal)
{
    font.setPixelSize(std::max(1, qRound(pixels)));
    font.setWeight(weight);
    return font;
}

// The pixel size `font` is drawn at, also when it was given in points.
inline int pixelSizeOf(const QFont& font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

// `font` at `scale` of its size, for a line that shrinks to fit its box.
inline QFont scaledFont(QFont font, qreal scale)
{
    font.setPixelSize(std::max(1, int(pixelSizeOf(font) * scale)));
    return font;
}
