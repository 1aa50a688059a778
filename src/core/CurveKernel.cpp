#include "core/CurveKernel.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUORVEL_CURVE_AVX2 1
#include <immintrin.h>
#endif

namespace CurveKernel {

namespace {

void plain(const double* level, double gain, const float* base, int from, int last, float* out)
{
    const double L = double(last);
    for (int j = from; j <= last; ++j) {
        const double p = unit(level[j] * gain) * L;
        const int k = int(p);
        const float f = float(p - double(k));
        const int k1 = k < last ? k + 1 : last;
        out[j] = base[k] * (1.0f - f) + base[k1] * f;
    }
}

#ifdef QUORVEL_CURVE_AVX2

// Four entries at a time, in the plain kernel's steps: the maximum gives its second
// operand (0) for a NaN as `unit` does, the truncation and the narrowing round as the
// scalar conversions do, and the float products and sum are taken separately (no fused
// multiply-add), in the plain order.
__attribute__((target("avx2"))) void avx2(const double* level, double gain, const float* base, int last, float* out)
{
    const __m256d g = _mm256_set1_pd(gain), L = _mm256_set1_pd(double(last));
    const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1.0);
    const __m128i lastIndex = _mm_set1_epi32(last), step = _mm_set1_epi32(1);
    const __m128 oneF = _mm_set1_ps(1.0f);
    int j = 0;
    for (; j + 4 <= last + 1; j += 4) {
        const __m256d x = _mm256_mul_pd(_mm256_loadu_pd(level + j), g);
        const __m256d p = _mm256_mul_pd(_mm256_min_pd(_mm256_max_pd(x, zero), one), L);
        const __m128i k = _mm256_cvttpd_epi32(p);
        const __m128 f = _mm256_cvtpd_ps(_mm256_sub_pd(p, _mm256_cvtepi32_pd(k)));
        const __m128i k1 = _mm_min_epi32(_mm_add_epi32(k, step), lastIndex);
        const __m128 lo = _mm_i32gather_ps(base, k, 4);
        const __m128 hi = _mm_i32gather_ps(base, k1, 4);
        _mm_storeu_ps(out + j, _mm_add_ps(_mm_mul_ps(lo, _mm_sub_ps(oneF, f)), _mm_mul_ps(hi, f)));
    }
    plain(level, gain, base, j, last, out);
}

#endif

} // namespace

bool runs(Kernel kernel)
{
    if (kernel == Kernel::Plain) return true;
#ifdef QUORVEL_CURVE_AVX2
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

Kernel best()
{
    static const Kernel chosen = runs(Kernel::Avx2) ? Kernel::Avx2 : Kernel::Plain;
    return chosen;
}

void interpolate(const double* level, double gain, const float* base, int last, float* out, Kernel kernel)
{
#ifdef QUORVEL_CURVE_AVX2
    if (kernel == Kernel::Avx2) {
        avx2(level, gain, base, last, out);
        return;
    }
#endif
    (void)kernel;
    plain(level, gain, base, 0, last, out);
}

} // namespace CurveKernel
