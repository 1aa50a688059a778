#pragma once

// The picture path of a captured frame in plain C++: a colour-controls saturation, an
// optional 33 x 33 x 33 colour cube, and an RGBA8 image out. Values are taken as they are
// encoded (sRGB), which is the working space of the frame path; nothing is linearised.

#include <QByteArray>
#include <QImage>

namespace ImagePipeline {

// Luminance weights of the colour-controls saturation (Rec. 709 primaries).
constexpr float lumaRed = 0.2125f, lumaGreen = 0.7154f, lumaBlue = 0.0721f;

// `frame` mixed with its luminance by `saturation` (1 unchanged, 0 grey, above 1 more
// colourful; results clamped to the displayable range), then, when `cube` holds 33^3
// entries of four native floats (red, green, blue, alpha; red fastest), looked up in it
// with trilinear interpolation. Any input format is accepted; the result is
// Format_RGBA8888 of the same size (null for a null frame or a cube of another size).
QImage render(const QImage& frame, double saturation, const QByteArray& cube = QByteArray());

// The number of bytes a 33-point cube of four floats takes.
constexpr qsizetype cubeBytes = qsizetype(33) * 33 * 33 * 4 * qsizetype(sizeof(float));

} // namespace ImagePipeline
