#pragma once

// The picture path of a captured frame in plain C++: a colour-controls saturation, an
// optional 33 x 33 x 33 colour cube, and an RGBA8 image out. Values are taken as they are
// encoded (sRGB), which is the working space of the frame path; nothing is linearised.

#include <QByteArray>
#include <QImage>
#include <array>
#include <cstdint>

namespace ImagePipeline {

// Luminance weights of the colour-controls saturation (Rec. 709 primaries).
constexpr float lumaRed = 0.2125f, lumaGreen = 0.7154f, lumaBlue = 0.0721f;

// The number of bytes a 33-point cube of four floats takes.
constexpr qsizetype cubeBytes = qsizetype(33) * 33 * 33 * 4 * qsizetype(sizeof(float));

// A colour cube made ready for frames: 33^3 entries of four native floats (red, green,
// blue, alpha; red fastest), looked up with trilinear interpolation. A cube whose red
// output depends on red alone (and green on green, blue on blue), as the cubes of a tone
// are, is kept as three tables of the 256 input levels, which gives the same result as
// the interpolation at a fraction of its cost.
class Cube {
public:
    Cube() = default;
    // An empty cube for data of another size.
    explicit Cube(const QByteArray& data);
    bool isEmpty() const { return data_.isEmpty(); }
    bool separable() const { return separable_; }

private:
    friend QImage render(const QImage&, double, const Cube*);
    QByteArray data_;
    bool separable_ = false;
    // Per input level, the output level already moved to its byte of an RGBA8 word.
    std::array<std::array<std::uint32_t, 256>, 3> levels_{};
};

// `frame` mixed with its luminance by `saturation` (1 unchanged, 0 grey, above 1 more
// colourful; results clamped to the displayable range), then looked up in `cube` when one
// is given and not empty. Any input format is accepted; the result is Format_RGBA8888 of
// the same size (null for a null frame).
QImage render(const QImage& frame, double saturation, const Cube* cube = nullptr);

} // namespace ImagePipeline
