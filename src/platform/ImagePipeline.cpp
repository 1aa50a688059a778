/*
 * Saturates a frame in fixed point, then applies the cube by one of two routes. The cube's
 * constructor decides the route once: when each channel depends on itself alone it fills
 * `levels_`, and `render` then mixes and looks up in a single pass. Otherwise `render` mixes a row
 * into the output and interpolates it there. The rows are handed out in bands that share the
 * read-only matrix and cube.
 */
#include "ImagePipeline.h"

#include "ImagePipelineBands.h"
#include "ImagePipelineRows.h"

#include <cmath>

namespace Bands = ImagePipeline::Bands;
namespace Rows = ImagePipeline::Rows;

namespace {

constexpr int n = 33;
constexpr int dy = n, dz = n * n; // cube strides in entries (red fastest)

} // namespace

void ImagePipeline::Rows::saturationMatrix(double s, Matrix& m)
{
    const double w[3] = {lumaRed, lumaGreen, lumaBlue};
    // Entries are 16.16 fixed point. With s = 1 the diagonal is 65536 and the rest 0; with s = 0
    // each row is 13926, 46884, 4725, whose sum of 65535 still rounds white to 255.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[3 * i + j] = std::int32_t(std::lround(((1 - s) * w[j] + (i == j ? s : 0)) * 65536.0));
}

ImagePipeline::Cube::Cube(const QByteArray& data)
{
    // Leaves `data_` empty, which `render` treats as no cube.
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
                // The comparison is exact, so the slightest deviation in one entry sends the whole
                // cube to interpolation.
                if (e[0] != c[4 * r] || e[1] != c[4 * dy * g + 1] || e[2] != c[4 * dz * b + 2]) {
                    separable_ = false;
                    break;
                }
            }
        }
    }
    if (!separable_) return;
    const Rows::Grid& grid = Rows::grid();
    for (int v = 0; v < 256; ++v) {
        const int i = grid.index[v];
        const float f = grid.weight[v];
        // The interpolation below also reads point i + 1, so i must not exceed 31.
        const float* red = c + 4 * i;
        const float* green = c + 4 * dy * i + 1;
        const float* blue = c + 4 * dz * i + 2;
        levels_[0][v] = Rows::toByte(red[0] + f * (red[4] - red[0]));
        levels_[1][v] = std::uint32_t(Rows::toByte(green[0] + f * (green[4 * dy] - green[0]))) << 8;
        levels_[2][v] = std::uint32_t(Rows::toByte(blue[0] + f * (blue[4 * dz] - blue[0]))) << 16;
    }
}

QImage ImagePipeline::render(const QImage& frame, double saturation, const Cube* cube)
{
    if (frame.isNull()) return QImage();
    if (cube && cube->isEmpty()) cube = nullptr;

    // ARGB32 is not premultiplied, so the mixing sees a translucent pixel's full colour.
    const QImage in = frame.format() == QImage::Format_ARGB32 ? frame : frame.convertToFormat(QImage::Format_ARGB32);
    QImage out(in.size(), QImage::Format_RGBA8888);
    if (out.isNull()) return QImage();

    Rows::Matrix m;
    Rows::saturationMatrix(saturation, m);

    const int width = in.width();
    const auto* src = reinterpret_cast<const std::uint32_t*>(in.constBits());
    // `bits()` may detach the image, so it is called once, before the bands share the pointer.
    auto* dst = reinterpret_cast<std::uint32_t*>(out.bits());
    const std::ptrdiff_t srcStride = in.bytesPerLine() / 4, dstStride = out.bytesPerLine() / 4;
    const bool separable = cube && cube->separable();
    // The AVX2 kernel handles only level tables.
    const bool avx2 = separable && Rows::hasAvx2();
    const float* c = cube && !separable ? reinterpret_cast<const float*>(cube->data_.constData()) : nullptr;
    Bands::run(in.height(), qsizetype(width) * in.height(), [&](int first, int end) {
        if (avx2) {
            Rows::mixAndLevelAvx2({src + first * srcStride, srcStride, dst + first * dstStride, dstStride, width, end - first},
                                  m, cube->levels_);
            return;
        }
        for (int y = first; y < end; ++y) {
            const std::uint32_t* from = src + y * srcStride;
            std::uint32_t* to = dst + y * dstStride;
            if (separable) {
                Rows::mixAndLevel(from, to, width, m, cube->levels_);
            } else {
                Rows::mix(from, to, width, m);
                if (c) Rows::trilinear(to, width, c);
            }
        }
    });
    return out;
}
