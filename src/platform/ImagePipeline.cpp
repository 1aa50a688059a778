#include "ImagePipeline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace {

constexpr int n = 33;

inline std::uint8_t toByte(float v)
{
    v = std::clamp(v, 0.0f, 1.0f);
    return std::uint8_t(v * 255.0f + 0.5f);
}

// The cube coordinate of each 8-bit level: the lower grid index and the weight of the
// next one, so a pixel needs no division.
struct Grid {
    std::array<std::uint8_t, 256> index;
    std::array<float, 256> weight;
    Grid()
    {
        for (int v = 0; v < 256; ++v) {
            const float x = float(v) / 255.0f * float(n - 1);
            const int i = std::min(n - 2, int(x));
            index[v] = std::uint8_t(i);
            weight[v] = x - float(i);
        }
    }
};

const Grid& grid()
{
    static const Grid g;
    return g;
}

} // namespace

QImage ImagePipeline::render(const QImage& frame, double saturation, const QByteArray& cube)
{
    if (frame.isNull()) return QImage();
    const bool withCube = !cube.isEmpty();
    if (withCube && cube.size() != cubeBytes) return QImage();

    const QImage in = frame.format() == QImage::Format_ARGB32 || frame.format() == QImage::Format_RGB32
                          ? frame
                          : frame.convertToFormat(QImage::Format_ARGB32);
    QImage out(in.size(), QImage::Format_RGBA8888);
    if (out.isNull()) return QImage();

    const float s = float(saturation);
    const float* c = withCube ? reinterpret_cast<const float*>(cube.constData()) : nullptr;
    const Grid& g = grid();
    constexpr int dy = n, dz = n * n; // cube strides in entries (red fastest)
    const int w = in.width();

    for (int y = 0; y < in.height(); ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(in.constScanLine(y));
        std::uint8_t* dst = out.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const QRgb p = src[x];
            const float r0 = float(qRed(p)) * (1.0f / 255.0f);
            const float g0 = float(qGreen(p)) * (1.0f / 255.0f);
            const float b0 = float(qBlue(p)) * (1.0f / 255.0f);
            const float l = lumaRed * r0 + lumaGreen * g0 + lumaBlue * b0;
            std::uint8_t r = toByte(l + s * (r0 - l));
            std::uint8_t gg = toByte(l + s * (g0 - l));
            std::uint8_t b = toByte(l + s * (b0 - l));
            if (c) {
                const int ri = g.index[r], gi = g.index[gg], bi = g.index[b];
                const float fr = g.weight[r], fg = g.weight[gg], fb = g.weight[b];
                const float* base = c + 4 * (ri + dy * gi + dz * bi);
                float acc[3];
                for (int ch = 0; ch < 3; ++ch) {
                    const float c000 = base[ch], c100 = base[4 + ch];
                    const float c010 = base[4 * dy + ch], c110 = base[4 * (dy + 1) + ch];
                    const float c001 = base[4 * dz + ch], c101 = base[4 * (dz + 1) + ch];
                    const float c011 = base[4 * (dz + dy) + ch], c111 = base[4 * (dz + dy + 1) + ch];
                    const float c00 = c000 + fr * (c100 - c000), c10 = c010 + fr * (c110 - c010);
                    const float c01 = c001 + fr * (c101 - c001), c11 = c011 + fr * (c111 - c011);
                    const float c0 = c00 + fg * (c10 - c00), c1 = c01 + fg * (c11 - c01);
                    acc[ch] = c0 + fb * (c1 - c0);
                }
                r = toByte(acc[0]);
                gg = toByte(acc[1]);
                b = toByte(acc[2]);
            }
            dst[4 * x + 0] = r;
            dst[4 * x + 1] = gg;
            dst[4 * x + 2] = b;
            dst[4 * x + 3] = std::uint8_t(qAlpha(p));
        }
    }
    return out;
}
