#pragma once

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>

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

// The height of one line of `font` in its primary face.
inline int lineHeightOf(const QFont& font)
{
    return QFontMetrics(font).height();
}

// The box of a one-line Hangul heading: the primary face's line and a pixel above and below.
// Hangul falls back to a face whose line box is about a quarter taller than the primary
// face's line, though its glyphs fit this box; centred in it they show whole, and the heading
// keeps about the height its size was laid out for.
inline int headingHeightOf(const QFont& font)
{
    return lineHeightOf(font) + 2;
}
