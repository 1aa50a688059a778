#include "ImagePipeline.h"

#include <QtEndian>
#include <QtGlobal>
#include <algorithm>
#include <cmath>

namespace {

constexpr int n = 33;
constexpr int dy = n, dz = n * n; // cube strides in entries (red fastest)

inline std::uint8_t toByte(float v)
{
    v = std::clamp(v, 0.0f, 1.0f);
    return std::uint8_t(v * 255.0f + 0.5f);
}

// The cube coordinate of each 8-bit level: the lower grid index and the weight of the
// next one, so a pixel needs no division.
struct Grid {
    std::array<int, 256> index;
    std::array<float, 256> weight;
    Grid()
    {
        for (int v = 0; v < 256; ++v) {
            const float x = float(v) / 255.0f * float(n - 1);
            const int i = std::min(n - 2, int(x));
            index[v] = i;
            weight[v] = x - float(i);
        }
    }
};

const Grid& grid()
{
    static const Grid g;
    return g;
}

// Trilinear interpolation of one channel at grid cell `base`.
inline float lookup(const float* base, int ch, float fr, float fg, float fb)
{
    const float c000 = base[ch], c100 = base[4 + ch];
    const float c010 = base[4 * dy + ch], c110 = base[4 * (dy + 1) + ch];
    const float c001 = base[4 * dz + ch], c101 = base[4 * (dz + 1) + ch];
    const float c011 = base[4 * (dz + dy) + ch], c111 = base[4 * (dz + dy + 1) + ch];
    const float c00 = c000 + fr * (c100 - c000), c10 = c010 + fr * (c110 - c010);
    const float c01 = c001 + fr * (c101 - c001), c11 = c011 + fr * (c111 - c011);
    const float c0 = c00 + fg * (c10 - c00), c1 = c01 + fg * (c11 - c01);
    return c0 + fb * (c1 - c0);
}

// The mixing with the luminance of one row: a fixed 3 x 3 matrix in 16.16 fixed point,
// from BGRA words to RGBA8 bytes, each pixel stored as one whole word (red in the lowest
// byte in memory). Kept free of lookups and byte stores so the compiler can vectorise it;
// machines with 32-bit vector multiplies get their own copy.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("arch=x86-64-v3", "arch=x86-64-v2", "default")))
#endif
void mixRow(const std::uint32_t* src, std::uint32_t* dst, int width, const std::int32_t (&m)[9])
{
    for (int x = 0; x < width; ++x) {
        const std::uint32_t p = src[x];
        const std::int32_t r = std::int32_t((p >> 16) & 255), g = std::int32_t((p >> 8) & 255),
                           b = std::int32_t(p & 255);
        const std::int32_t r1 = (m[0] * r + m[1] * g + m[2] * b + 32768) >> 16;
        const std::int32_t g1 = (m[3] * r + m[4] * g + m[5] * b + 32768) >> 16;
        const std::int32_t b1 = (m[6] * r + m[7] * g + m[8] * b + 32768) >> 16;
        const std::uint32_t word = std::uint32_t(std::clamp(r1, 0, 255)) | std::uint32_t(std::clamp(g1, 0, 255)) << 8
                                 | std::uint32_t(std::clamp(b1, 0, 255)) << 16 | (p & 0xff000000u);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        dst[x] = word;
#else
        dst[x] = qbswap(word);
#endif
    }
}

// The separable cube on one row of RGBA8 words (red in the low byte): three table lookups
// a pixel, which machines with vector gathers do several at a time.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("arch=x86-64-v3", "default")))
#endif
void levelRow(std::uint32_t* words, int width, const std::uint32_t* red, const std::uint32_t* green,
              const std::uint32_t* blue)
{
    for (int x = 0; x < width; ++x) {
        const std::uint32_t v = words[x];
        words[x] = red[v & 255] | green[(v >> 8) & 255] | blue[(v >> 16) & 255] | (v & 0xff000000u);
    }
}

} // namespace

ImagePipeline::Cube::Cube(const QByteArray& data)
{
    if (data.size() != cubeBytes) return;
    data_ = data;
    const float* c = reinterpret_cast<const float*>(data_.constData());
    // Separable when every entry's red equals the red of its row's first entry along the
    // other two axes, and the same for green and blue.
    separable_ = true;
    for (int b = 0; b < n && separable_; ++b) {
        for (int g = 0; g < n && separable_; ++g) {
            for (int r = 0; r < n; ++r) {
                const float* e = c + 4 * (r + dy * g + dz * b);
                if (e[0] != c[4 * r] || e[1] != c[4 * dy * g + 1] || e[2] != c[4 * dz * b + 2]) {
                    separable_ = false;
                    break;
                }
            }
        }
    }
    if (!separable_) return;
    const Grid& grid = ::grid();
    for (int v = 0; v < 256; ++v) {
        const int i = grid.index[v];
        const float f = grid.weight[v];
        const float* red = c + 4 * i;
        const float* green = c + 4 * dy * i + 1;
        const float* blue = c + 4 * dz * i + 2;
        levels_[0][v] = toByte(red[0] + f * (red[4] - red[0]));
        levels_[1][v] = std::uint32_t(toByte(green[0] + f * (green[4 * dy] - green[0]))) << 8;
        levels_[2][v] = std::uint32_t(toByte(blue[0] + f * (blue[4 * dz] - blue[0]))) << 16;
    }
}

QImage ImagePipeline::render(const QImage& frame, double saturation, const Cube* cube)
{
    if (frame.isNull()) return QImage();
    if (cube && cube->isEmpty()) cube = nullptr;

    const QImage in = frame.format() == QImage::Format_ARGB32 ? frame : frame.convertToFormat(QImage::Format_ARGB32);
    QImage out(in.size(), QImage::Format_RGBA8888);
    if (out.isNull()) return QImage();

    const double s = saturation;
    const double w[3] = {lumaRed, lumaGreen, lumaBlue};
    std::int32_t m[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[3 * i + j] = std::int32_t(std::lround(((1 - s) * w[j] + (i == j ? s : 0)) * 65536.0));

    const bool separable = cube && cube->separable();
    const float* c = cube && !separable ? reinterpret_cast<const float*>(cube->data_.constData()) : nullptr;
    const Grid& g = grid();
    const int width = in.width();

    for (int y = 0; y < in.height(); ++y) {
        std::uint8_t* dst = out.scanLine(y);
        mixRow(reinterpret_cast<const std::uint32_t*>(in.constScanLine(y)), reinterpret_cast<std::uint32_t*>(dst), width, m);
        if (separable) {
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
            levelRow(reinterpret_cast<std::uint32_t*>(dst), width, cube->levels_[0].data(), cube->levels_[1].data(),
                     cube->levels_[2].data());
#else
            for (int x = 0; x < width; ++x) {
                std::uint8_t* o = dst + 4 * x;
                o[0] = std::uint8_t(cube->levels_[0][o[0]]);
                o[1] = std::uint8_t(cube->levels_[1][o[1]] >> 8);
                o[2] = std::uint8_t(cube->levels_[2][o[2]] >> 16);
            }
#endif
        } else if (c) {
            for (int x = 0; x < width; ++x) {
                std::uint8_t* o = dst + 4 * x;
                const float fr = g.weight[o[0]], fg = g.weight[o[1]], fb = g.weight[o[2]];
                const float* base = c + 4 * (g.index[o[0]] + dy * g.index[o[1]] + dz * g.index[o[2]]);
                const float r = lookup(base, 0, fr, fg, fb), gg = lookup(base, 1, fr, fg, fb),
                            b = lookup(base, 2, fr, fg, fb);
                o[0] = toByte(r);
                o[1] = toByte(gg);
                o[2] = toByte(b);
            }
        }
    }
    return out;
}
