// The plain row kernels of the picture path, built for any processor of the architecture;
// the compiler's own vector code is used where it finds it.

#include "ImagePipelineRows.h"

#include <QtEndian>
#include <QtGlobal>
#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using ImagePipeline::Rows::toByte;

namespace {

constexpr int n = 33;
constexpr int dy = n, dz = n * n; // cube strides in entries (red fastest)

// The separable cube on one row of RGBA8 words (red in the low byte): three table lookups
// a pixel.
void levelRow(std::uint32_t* words, int width, const ImagePipeline::Rows::Levels& levels)
{
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    const std::uint32_t *red = levels[0].data(), *green = levels[1].data(), *blue = levels[2].data();
    for (int x = 0; x < width; ++x) {
        const std::uint32_t v = words[x];
        words[x] = red[v & 255] | green[(v >> 8) & 255] | blue[(v >> 16) & 255] | (v & 0xff000000u);
    }
#else
    for (int x = 0; x < width; ++x) {
        std::uint8_t* o = reinterpret_cast<std::uint8_t*>(words + x);
        o[0] = std::uint8_t(levels[0][o[0]]);
        o[1] = std::uint8_t(levels[1][o[1]] >> 8);
        o[2] = std::uint8_t(levels[2][o[2]] >> 16);
    }
#endif
}

} // namespace

const ImagePipeline::Rows::Grid& ImagePipeline::Rows::grid()
{
    static const Grid g = [] {
        Grid g;
        for (int v = 0; v < 256; ++v) {
            const float x = float(v) / 255.0f * float(n - 1);
            const int i = std::min(n - 2, int(x));
            g.index[v] = i;
            g.weight[v] = x - float(i);
        }
        return g;
    }();
    return g;
}

// Kept free of lookups and byte stores so the compiler can vectorise it; machines with
// 32-bit vector multiplies get their own copy.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("arch=x86-64-v3", "arch=x86-64-v2", "default")))
#endif
void ImagePipeline::Rows::mix(const std::uint32_t* src, std::uint32_t* dst, int width, const Matrix& m)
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

void ImagePipeline::Rows::mixAndLevel(const std::uint32_t* src, std::uint32_t* dst, int width, const Matrix& m,
                                      const Levels& levels)
{
    mix(src, dst, width, m);
    levelRow(dst, width, levels);
}

#if defined(__SSE2__)

// All four channels of a cube entry at once: the same steps on each as the plain lookup,
// so the bytes are the same.
namespace {

inline __m128 lerp(__m128 a, __m128 b, __m128 f)
{
    return _mm_add_ps(a, _mm_mul_ps(f, _mm_sub_ps(b, a)));
}

inline __m128 lerpRed(const float* e, __m128 fr)
{
    return lerp(_mm_loadu_ps(e), _mm_loadu_ps(e + 4), fr);
}

} // namespace

void ImagePipeline::Rows::trilinear(std::uint32_t* words, int width, const float* cube)
{
    const Grid& g = grid();
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), scale = _mm_set1_ps(255.0f),
                 half = _mm_set1_ps(0.5f);
    for (int x = 0; x < width; ++x) {
        const std::uint32_t p = words[x];
        const int r = int(p & 255), gg = int((p >> 8) & 255), b = int((p >> 16) & 255);
        const __m128 fr = _mm_set1_ps(g.weight[r]), fg = _mm_set1_ps(g.weight[gg]), fb = _mm_set1_ps(g.weight[b]);
        const float* base = cube + 4 * (g.index[r] + dy * g.index[gg] + dz * g.index[b]);
        const __m128 c0 = lerp(lerpRed(base, fr), lerpRed(base + 4 * dy, fr), fg);
        const __m128 c1 = lerp(lerpRed(base + 4 * dz, fr), lerpRed(base + 4 * (dz + dy), fr), fg);
        const __m128 v = _mm_min_ps(_mm_max_ps(lerp(c0, c1, fb), zero), one);
        __m128i level = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(v, scale), half));
        level = _mm_packus_epi16(_mm_packs_epi32(level, level), level);
        words[x] = (std::uint32_t(_mm_cvtsi128_si32(level)) & 0x00ffffffu) | (p & 0xff000000u);
    }
}

#else

namespace {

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

} // namespace

void ImagePipeline::Rows::trilinear(std::uint32_t* words, int width, const float* cube)
{
    const Grid& g = grid();
    for (int x = 0; x < width; ++x) {
        std::uint8_t* o = reinterpret_cast<std::uint8_t*>(words + x);
        const float fr = g.weight[o[0]], fg = g.weight[o[1]], fb = g.weight[o[2]];
        const float* base = cube + 4 * (g.index[o[0]] + dy * g.index[o[1]] + dz * g.index[o[2]]);
        const float r = lookup(base, 0, fr, fg, fb), gg = lookup(base, 1, fr, fg, fb), b = lookup(base, 2, fr, fg, fb);
        o[0] = toByte(r);
        o[1] = toByte(gg);
        o[2] = toByte(b);
    }
}

#endif
