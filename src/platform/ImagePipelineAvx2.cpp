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
// entries are slower than the scalar loads they would replace, and slower than the
// shuffles.)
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

// Two sets of 32 byte indices looked up in `t`, each run of the table loaded once for
// both: the low four bits pick an entry in each run, and the high four bits pick the run.
// The lowest of them splits each pair of runs: a shuffle gives zero where its control byte
// has the sign bit set, so each run of a pair is looked up with the indices of the other
// one turned off and the two are ORed. The other three bits take byte blends, each bit
// moved to the sign bit of its byte, where the blend reads it (a 16-bit shift keeps each
// byte's sign bit coming from that byte); the blends follow the runs, so that only a few
// partial results are kept at a time.
AVX2 inline void lookup(const ShuffleTable& t, const __m256i (&index)[2], __m256i (&out)[2])
{
    __m256i ofEven[2], ofOdd[2];
    for (int i = 0; i < 2; ++i) {
        const __m256i low = _mm256_and_si256(index[i], _mm256_set1_epi8(15));
        const __m256i odd = _mm256_cmpgt_epi8(_mm256_setzero_si256(), _mm256_slli_epi16(index[i], 3));
        ofEven[i] = _mm256_or_si256(low, odd);
        ofOdd[i] = _mm256_or_si256(low, _mm256_xor_si256(odd, _mm256_set1_epi8(char(0xff))));
    }
    // Per index set: the pick of the last even pair, of the last pair of pairs, of the
    // first four pairs.
    __m256i pair[2], quad[2], half[2];
    for (int k = 0; k < 8; ++k) {
        const __m256i even = _mm256_load_si256(&t.run[2 * k]), odd = _mm256_load_si256(&t.run[2 * k + 1]);
        for (int i = 0; i < 2; ++i) {
            __m256i pick = _mm256_or_si256(_mm256_shuffle_epi8(even, ofEven[i]), _mm256_shuffle_epi8(odd, ofOdd[i]));
            if (k % 2 == 0) {
                pair[i] = pick;
                continue;
            }
            pick = _mm256_blendv_epi8(pair[i], pick, _mm256_slli_epi16(index[i], 2));
            if (k % 4 == 1) {
                quad[i] = pick;
                continue;
            }
            pick = _mm256_blendv_epi8(quad[i], pick, _mm256_slli_epi16(index[i], 1));
            if (k == 3)
                half[i] = pick;
            else
                out[i] = _mm256_blendv_epi8(half[i], pick, index[i]);
        }
    }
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

// The constants of one frame's mixing.
struct Mixing {
    __m256i row[9], column[3], diagonal[3];
    // Byte shuffles that take red, green and blue of each ARGB32 word to a 32-bit lane.
    __m256i channel[3];
    AVX2 explicit Mixing(const ImagePipeline::Rows::Matrix& m)
    {
        for (int i = 0; i < 9; ++i) row[i] = _mm256_set1_epi32(m[i]);
        const Shared form(m);
        for (int c = 0; c < 3; ++c) {
            column[c] = _mm256_set1_epi32(int(form.column[c]));
            diagonal[c] = _mm256_set1_epi32(int(form.diagonal[c]));
            const int b = 2 - c;
            channel[c] = _mm256_setr_epi8(char(b), -1, -1, -1, char(b + 4), -1, -1, -1, char(b + 8), -1, -1, -1,
                                          char(b + 12), -1, -1, -1, char(b), -1, -1, -1, char(b + 4), -1, -1, -1,
                                          char(b + 8), -1, -1, -1, char(b + 12), -1, -1, -1);
        }
    }
};

// The mixed red, green and blue levels of 32 pixels at `src`, in the order of `packed`.
// `shared` says whether the matrix has the form of `Shared`.
template <bool shared>
AVX2 inline void mixed32(const Mixing& k, const std::uint32_t* src, __m256i (&levels)[3])
{
    __m256i rgb[4][3], common[4];
    for (int q = 0; q < 4; ++q) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 8 * q));
        for (int c = 0; c < 3; ++c) rgb[q][c] = _mm256_shuffle_epi8(p, k.channel[c]);
        if (shared) common[q] = mixed(k.column, rgb[q]);
    }
    for (int c = 0; c < 3; ++c) {
        __m256i level[4];
        for (int q = 0; q < 4; ++q)
            level[q] = shared ? rounded(_mm256_add_epi32(common[q], _mm256_mullo_epi32(k.diagonal[c], rgb[q][c])))
                              : rounded(mixed(k.row + 3 * c, rgb[q]));
        levels[c] = packed(level);
    }
}

// The looked-up levels of 32 pixels back in RGBA8 words, with the alpha of `src`.
AVX2 inline void store32(const __m256i (&looked)[3], const std::uint32_t* src, std::uint32_t* dst)
{
    const __m256i red = looked[0], green = looked[1], blue = looked[2], zero = _mm256_setzero_si256();
    const __m256i rg[2] = {_mm256_unpacklo_epi8(red, green), _mm256_unpackhi_epi8(red, green)};
    const __m256i b0[2] = {_mm256_unpacklo_epi8(blue, zero), _mm256_unpackhi_epi8(blue, zero)};
    for (int q = 0; q < 4; ++q) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 8 * q));
        const __m256i words = q % 2 ? _mm256_unpackhi_epi16(rg[q / 2], b0[q / 2])
                                    : _mm256_unpacklo_epi16(rg[q / 2], b0[q / 2]);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 8 * q),
                            _mm256_or_si256(words, _mm256_and_si256(p, _mm256_set1_epi32(int(0xff000000u)))));
    }
}

// The rows in runs of 64 pixels, looked up together; a last run of 32 is looked up beside
// a copy of itself, and the pixels after the last whole 32 of a row take the plain kernel.
template <bool shared>
AVX2 void mixAndLevelRows(const ImagePipeline::Rows::Frame& f, const ImagePipeline::Rows::Matrix& m,
                          const ImagePipeline::Rows::Levels& levels)
{
    const ShuffleTable tables[3] = {shuffleTable(levels[0], 0), shuffleTable(levels[1], 8),
                                    shuffleTable(levels[2], 16)};
    const Mixing k(m);
    for (int y = 0; y < f.height; ++y) {
        const std::uint32_t* src = f.src + y * f.srcStride;
        std::uint32_t* dst = f.dst + y * f.dstStride;
        int x = 0;
        for (; x + 32 <= f.width; x += 64) {
            const bool two = x + 64 <= f.width;
            __m256i mixedLevels[2][3];
            mixed32<shared>(k, src + x, mixedLevels[0]);
            if (two) mixed32<shared>(k, src + x + 32, mixedLevels[1]);
            __m256i looked[2][3];
            for (int c = 0; c < 3; ++c) {
                const __m256i index[2] = {mixedLevels[0][c], two ? mixedLevels[1][c] : mixedLevels[0][c]};
                __m256i out[2];
                lookup(tables[c], index, out);
                looked[0][c] = out[0];
                looked[1][c] = out[1];
            }
            store32(looked[0], src + x, dst + x);
            if (!two) {
                x += 32;
                break;
            }
            store32(looked[1], src + x + 32, dst + x + 32);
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
