#include "X11Ramp.h"

#include <cmath>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUORVEL_RAMP_X86 1
#include <immintrin.h>
#endif

namespace X11Ramp {

namespace {

void plainEntries(const float* in, std::size_t n, quint16* out)
{
    for (std::size_t i = 0; i < n; ++i) out[i] = entry(in[i]);
}

#ifdef QUORVEL_RAMP_X86

// The clamp, scale and rounding of `entry` on doubles. Clamping after the widening is the
// same as before it, as every float widens exactly and in order; the product with 65535
// is exact too, so the one rounding is that of the addition, as in `entry`.
inline __m128d scaled(__m128d d)
{
    d = _mm_min_pd(_mm_max_pd(d, _mm_setzero_pd()), _mm_set1_pd(1.0));
    return _mm_add_pd(_mm_mul_pd(d, _mm_set1_pd(65535.0)), _mm_set1_pd(0.5));
}

// Eight levels in 0...65535 as 32-bit integers, packed to 16 bits: moved down by 32768
// they fit the signed saturating pack unchanged, and the sign bit flipped back moves them up.
inline __m128i packed(__m128i lo, __m128i hi)
{
    const __m128i bias = _mm_set1_epi32(32768);
    const __m128i p = _mm_packs_epi32(_mm_sub_epi32(lo, bias), _mm_sub_epi32(hi, bias));
    return _mm_xor_si128(p, _mm_set1_epi16(short(0x8000)));
}

void sse2Entries(const float* in, std::size_t n, quint16* out)
{
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128 a = _mm_loadu_ps(in + i);
        const __m128 b = _mm_loadu_ps(in + i + 4);
        // Each conversion truncates (the values are not negative) into the low two lanes.
        const __m128i a0 = _mm_cvttpd_epi32(scaled(_mm_cvtps_pd(a)));
        const __m128i a1 = _mm_cvttpd_epi32(scaled(_mm_cvtps_pd(_mm_movehl_ps(a, a))));
        const __m128i b0 = _mm_cvttpd_epi32(scaled(_mm_cvtps_pd(b)));
        const __m128i b1 = _mm_cvttpd_epi32(scaled(_mm_cvtps_pd(_mm_movehl_ps(b, b))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         packed(_mm_unpacklo_epi64(a0, a1), _mm_unpacklo_epi64(b0, b1)));
    }
    plainEntries(in + i, n - i, out + i);
}

#define QUORVEL_AVX __attribute__((target("avx")))

QUORVEL_AVX inline __m256d scaled(__m256d d)
{
    d = _mm256_min_pd(_mm256_max_pd(d, _mm256_setzero_pd()), _mm256_set1_pd(1.0));
    return _mm256_add_pd(_mm256_mul_pd(d, _mm256_set1_pd(65535.0)), _mm256_set1_pd(0.5));
}

QUORVEL_AVX void avxEntries(const float* in, std::size_t n, quint16* out)
{
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i lo = _mm256_cvttpd_epi32(scaled(_mm256_cvtps_pd(_mm_loadu_ps(in + i))));
        const __m128i hi = _mm256_cvttpd_epi32(scaled(_mm256_cvtps_pd(_mm_loadu_ps(in + i + 4))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), packed(lo, hi));
    }
    plainEntries(in + i, n - i, out + i);
}

#endif

} // namespace

bool runs(Kernel kernel)
{
    switch (kernel) {
    case Kernel::Plain:
        return true;
#ifdef QUORVEL_RAMP_X86
    case Kernel::Sse2:
        return true;
    case Kernel::Avx: {
        static const bool has = __builtin_cpu_supports("avx");
        return has;
    }
#else
    default:
        return false;
#endif
    }
    return false;
}

Kernel best()
{
    static const Kernel chosen = runs(Kernel::Avx) ? Kernel::Avx : runs(Kernel::Sse2) ? Kernel::Sse2 : Kernel::Plain;
    return chosen;
}

void entries(const float* in, std::size_t n, quint16* out, Kernel kernel)
{
    switch (kernel) {
#ifdef QUORVEL_RAMP_X86
    case Kernel::Sse2:
        sse2Entries(in, n, out);
        return;
    case Kernel::Avx:
        avxEntries(in, n, out);
        return;
#endif
    default:
        plainEntries(in, n, out);
        return;
    }
}

bool allFinite(const float* in, std::size_t n)
{
    // A float is infinite or not a number exactly where its exponent bits are all set.
    constexpr quint32 exponent = 0x7f800000u;
    std::size_t i = 0;
#ifdef QUORVEL_RAMP_X86
    const __m128i mask = _mm_set1_epi32(int(exponent));
    const auto bad = [&mask](const float* at) {
        const __m128i e = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), mask);
        return _mm_cmpeq_epi32(e, mask);
    };
    __m128i any = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16)
        any = _mm_or_si128(any, _mm_or_si128(_mm_or_si128(bad(in + i), bad(in + i + 4)),
                                             _mm_or_si128(bad(in + i + 8), bad(in + i + 12))));
    for (; i + 4 <= n; i += 4) any = _mm_or_si128(any, bad(in + i));
    if (_mm_movemask_epi8(any) != 0) return false;
#endif
    for (; i < n; ++i) {
        quint32 bits;
        std::memcpy(&bits, in + i, 4);
        if ((bits & exponent) == exponent) return false;
    }
    return true;
}

void ofSize(const float* table, quint32 count, int size, std::vector<quint16>& out)
{
    out.resize(static_cast<std::size_t>(size));
    if (count == quint32(size)) {
        entries(table, out.size(), out.data(), best());
        return;
    }
    for (int i = 0; i < size; ++i) {
        if (count == 1 || size == 1) {
            out[std::size_t(i)] = entry(table[0]);
            continue;
        }
        const double at = double(i) * double(count - 1) / double(size - 1);
        const quint32 lo = quint32(std::floor(at));
        const quint32 hi = std::min(lo + 1, count - 1);
        const double f = at - lo;
        out[std::size_t(i)] = entry(float(table[lo] * (1 - f) + table[hi] * f));
    }
}

} // namespace X11Ramp
