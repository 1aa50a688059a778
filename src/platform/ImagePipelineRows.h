#pragma once

// The per-row kernels of the picture path, apart from the image handling so that each
// variant can be held against the plain one on the machine that runs the tests. Words
// are read as ARGB32 pixels and written as RGBA8 pixels (red in the lowest byte in memory).

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace ImagePipeline::Rows {

// The mixing with the luminance as a 3 x 3 matrix in 16.16 fixed point, rows of red,
// green and blue out.
using Matrix = std::int32_t[9];
// The matrix of a saturation (1 unchanged, 0 grey).
void saturationMatrix(double saturation, Matrix& m);

// Per input level, a separable cube's output level of red, green and blue, already moved
// to its byte of an RGBA8 word.
using Levels = std::array<std::array<std::uint32_t, 256>, 3>;

// A cube's output value as a byte, clamped to the displayable range.
inline std::uint8_t toByte(float v)
{
    v = std::clamp(v, 0.0f, 1.0f);
    return std::uint8_t(v * 255.0f + 0.5f);
}

// The grid cell of each 8-bit level in a cube of 33 points a side (33^3 entries of four
// floats, red fastest).
struct Grid {
    std::array<int, 256> index;   // the lower grid index
    std::array<float, 256> weight; // the weight of the next one
};
const Grid& grid();

// `src` mixed by `m` into `dst`.
void mix(const std::uint32_t* src, std::uint32_t* dst, int width, const Matrix& m);
// `src` mixed by `m` and looked up in `levels` into `dst`.
void mixAndLevel(const std::uint32_t* src, std::uint32_t* dst, int width, const Matrix& m, const Levels& levels);

// The rows of a whole frame, `stride` words apart in each image.
struct Frame {
    const std::uint32_t* src;
    std::ptrdiff_t srcStride;
    std::uint32_t* dst;
    std::ptrdiff_t dstStride;
    int width, height;
};
// The RGBA8 words of `words` looked up in `cube` by trilinear interpolation, in place.
void trilinear(std::uint32_t* words, int width, const float* cube);

// The same kernels written for AVX2, giving the same bytes; to be called only where
// `hasAvx2()` says the processor runs them.
bool hasAvx2();
void mixAndLevelAvx2(const Frame& frame, const Matrix& m, const Levels& levels);

} // namespace ImagePipeline::Rows
