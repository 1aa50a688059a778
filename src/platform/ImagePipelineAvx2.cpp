// The row kernels of the picture path for processors with AVX2, chosen at run time: the
// build itself stays for any x86-64. They take the same integer steps as the plain
// kernels, so the bytes are the same.

#include "ImagePipelineRows.h"

#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUORVEL_IMAGE_AVX2 1
#include <immintrin.h>
#endif

bool ImagePipeline::Rows::hasAvx2()
{
#ifdef QUORVEL_IMAGE_AVX2
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

#ifdef QUORVEL_IMAGE_AVX2

namespace {

#define AVX2 __attribute__((target("avx2")))

// A table of 256 levels in the form a byte shuffle looks up 32 bytes at a time with: its
// sixteen runs of 16 entries, each in both halves of a register. (Gathers of single
// entries are slower than the scalar loads they would replace.)
struct ShuffleTable {
    __m256i run[16];
};

ShuffleTable shuffleTable(const std::array<std::uint32_t, 256>& level, int shift)
{
    alignas(32) std::uint8_t bytes[16][32];
    for (int k = 0; k < 16; ++k)
        for (int i = 0; i < 16; ++i) bytes[k][i] = bytes[k][16 + i] = std::uint8_t(level[std::size_t(16 * k + i)] >> shift);
    ShuffleTable t;
    for (int k = 0; k < 16; ++k) std::memcpy(&t.run[k], bytes[k], 32);
    return t;
}

// 32 byte indices looked up in `t`: the low four bits pick an entry in each run, and the
// high four bits pick the run. The lowest of them splits each pair of runs: a shuffle
// gives zero where its control byte has the sign bit set, so each run of a pair is
// looked up with the indices of the other one turned off and the two are ORed. The
// other three bits take byte blends, each bit moved to the sign bit of its byte, where
// the blend reads it (a 16-bit shift keeps each byte's sign bit coming from that byte).
AVX2 inline __m256i lookup(const ShuffleTable& t, __m256i index)
{
    const __m256i low = _mm256_and_si256(index, _mm256_set1_epi8(15));
    const __m256i odd = _mm256_cmpgt_epi8(_mm256_setzero_si256(), _mm256_slli_epi16(index, 3));
    const __m256i even = _mm256_xor_si256(odd, _mm256_set1_epi8(char(0xff)));
    const __m256i ofEven = _mm256_or_si256(low, odd), ofOdd = _mm256_or_si256(low, even);
    __m256i pick[8];
    for (int k = 0; k < 8; ++k)
        pick[k] = _mm256_or_si256(_mm256_shuffle_epi8(_mm256_load_si256(&t.run[2 * k]), ofEven),
                                  _mm256_shuffle_epi8(_mm256_load_si256(&t.run[2 * k + 1]), ofOdd));
    const __m256i bit[3] = {_mm256_slli_epi16(index, 2), _mm256_slli_epi16(index, 1), index};
    for (int level = 0, runs = 8; level < 3; ++level, runs /= 2)
        for (int k = 0; k < runs / 2; ++k) pick[k] = _mm256_blendv_epi8(pick[2 * k], pick[2 * k + 1], bit[level]);
    return pick[0];
}

// The mixing of eight pixels (red, green and blue as 32-bit lanes) with one row of the
// matrix, and its rounding. The clamping to a level is left to the packs below.
AVX2 inline __m256i rounded(__m256i sum)
{
    return _mm256_srai_epi32(_mm256_add_epi32(sum, _mm256_set1_epi32(32768)), 16);
}

AVX2 inline __m256i mixed(const __m256i* row, const __m256i* rgb)
{
    const __m256i sum = _mm256_add_epi32(_mm256_mullo_epi32(row[0], rgb[0]), _mm256_mullo_epi32(row[1], rgb[1]));
    return _mm256_add_epi32(sum, _mm256_mullo_epi32(row[2], rgb[2]));
}

// A saturation's matrix has the same entry in every row off the diagonal of a column, so
// each channel is a shared sum plus its own channel times the diagonal's difference to
// that entry (the same sum in 32-bit wrapping arithmetic), three multiplies fewer.
struct Shared {
    bool holds;
    std::uint32_t column[3], diagonal[3];
    explicit Shared(const ImagePipeline::Rows::Matrix& m)
        : holds(m[3] == m[6] && m[1] == m[7] && m[2] == m[5]),
          column{std::uint32_t(m[3]), std::uint32_t(m[1]), std::uint32_t(m[2])},
          diagonal{std::uint32_t(m[0]) - column[0], std::uint32_t(m[4]) - column[1], std::uint32_t(m[8]) - column[2]}
    {
    }
};

// Four groups of eight mixed values as 32 levels. After the shift by 16 every value fits
// in 16 bits, so the two saturating packs clamp it to 0-255 as the plain kernel does. Both
// packs work within each half of the register, so the bytes come out in an order that the
// unpacks below undo.
AVX2 inline __m256i packed(const __m256i* v)
{
    return _mm256_packus_epi16(_mm256_packus_epi32(v[0], v[1]), _mm256_packus_epi32(v[2], v[3]));
}

} // namespace

namespace {

// The rows of 32 pixels and more; the pixels after the last whole 32 of a row take the
// plain kernel. `shared` says whether the matrix has the form of `Shared`.
template <bool shared>
AVX2 void mixAndLevelRows(const ImagePipeline::Rows::Frame& f, const ImagePipeline::Rows::Matrix& m,
                          const ImagePipeline::Rows::Levels& levels)
{
    const ShuffleTable tables[3] = {shuffleTable(levels[0], 0), shuffleTable(levels[1], 8),
                                    shuffleTable(levels[2], 16)};
    __m256i row[9];
    for (int i = 0; i < 9; ++i) row[i] = _mm256_set1_epi32(m[i]);
    const Shared form(m);
    __m256i column[3], diagonal[3];
    for (int c = 0; c < 3; ++c) {
        column[c] = _mm256_set1_epi32(int(form.column[c]));
        diagonal[c] = _mm256_set1_epi32(int(form.diagonal[c]));
    }
    // Byte shuffles that take red, green and blue of each ARGB32 word to a 32-bit lane.
    __m256i channel[3];
    for (int c = 0; c < 3; ++c) {
        const int b = 2 - c;
        channel[c] = _mm256_setr_epi8(char(b), -1, -1, -1, char(b + 4), -1, -1, -1, char(b + 8), -1, -1, -1, char(b + 12),
                                      -1, -1, -1, char(b), -1, -1, -1, char(b + 4), -1, -1, -1, char(b + 8), -1, -1, -1,
                                      char(b + 12), -1, -1, -1);
    }
    const __m256i alpha = _mm256_set1_epi32(int(0xff000000u)), zero = _mm256_setzero_si256();
    for (int y = 0; y < f.height; ++y) {
        const std::uint32_t* src = f.src + y * f.srcStride;
        std::uint32_t* dst = f.dst + y * f.dstStride;
        int x = 0;
        for (; x + 32 <= f.width; x += 32) {
            __m256i p[4], rgb[4][3], common[4];
            for (int q = 0; q < 4; ++q) {
                p[q] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x + 8 * q));
                for (int c = 0; c < 3; ++c) rgb[q][c] = _mm256_shuffle_epi8(p[q], channel[c]);
                if (shared) common[q] = mixed(column, rgb[q]);
            }
            __m256i looked[3];
            for (int c = 0; c < 3; ++c) {
                __m256i level[4];
                for (int q = 0; q < 4; ++q)
                    level[q] = shared ? rounded(_mm256_add_epi32(common[q], _mm256_mullo_epi32(diagonal[c], rgb[q][c])))
                                      : rounded(mixed(row + 3 * c, rgb[q]));
                looked[c] = lookup(tables[c], packed(level));
            }
            const __m256i red = looked[0], green = looked[1], blue = looked[2];
            const __m256i rg[2] = {_mm256_unpacklo_epi8(red, green), _mm256_unpackhi_epi8(red, green)};
            const __m256i b0[2] = {_mm256_unpacklo_epi8(blue, zero), _mm256_unpackhi_epi8(blue, zero)};
            for (int q = 0; q < 4; ++q) {
                const __m256i words = q % 2 ? _mm256_unpackhi_epi16(rg[q / 2], b0[q / 2])
                                            : _mm256_unpacklo_epi16(rg[q / 2], b0[q / 2]);
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x + 8 * q),
                                    _mm256_or_si256(words, _mm256_and_si256(p[q], alpha)));
            }
        }
        if (x < f.width) ImagePipeline::Rows::mixAndLevel(src + x, dst + x, f.width - x, m, levels);
    }
}

} // namespace

AVX2 void ImagePipeline::Rows::mixAndLevelAvx2(const Frame& f, const Matrix& m, const Levels& levels)
{
    if (Shared(m).holds)
        mixAndLevelRows<true>(f, m, levels);
    else
        mixAndLevelRows<false>(f, m, levels);
}

#else

void ImagePipeline::Rows::mixAndLevelAvx2(const Frame& f, const Matrix& m, const Levels& levels)
{
    for (int y = 0; y < f.height; ++y)
        mixAndLevel(f.src + y * f.srcStride, f.dst + y * f.dstStride, f.width, m, levels);
}

#endif
