// The last stage of adjusting a curve: every kernel against the plain one, bit for bit,
// with levels and gains of every kind a vector can give, finite or not.

#include "core/CurveKernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

// Feeds the same levels, gains and base entries to the plain and the AVX2 kernel and compares the
// two outputs byte for byte.
TEST(CurveKernel, EveryKernelGivesThePlainEntries)
{
    if (!CurveKernel::runs(CurveKernel::Kernel::Avx2)) GTEST_SKIP() << "the processor has no AVX2";
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    // A fixed seed gives every run the same input.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> near(-0.2, 1.3);
    std::uniform_real_distribution<float> entry(-0.1f, 1.1f);
    const double odd[] = {0.0, -0.0, 1.0, nan, inf, -inf, 1e-300, std::nextafter(1.0, 0.0), 0.5, 2.0, -1.0};
    const double gains[] = {1.0, 0.0, 0.37, 0.999999, 1.7, 100.0, inf, nan, -0.5};
    // AVX2 registers hold four doubles or eight floats, so sizes beside multiples of these leave a
    // remainder to handle.
    for (const int n : {1, 2, 3, 4, 5, 7, 8, 9, 17, 255, 256, 257, 1024, 4096, 65536}) {
        std::vector<double> level(static_cast<std::size_t>(n));
        // Entries 5, 18, 31 and so on take the odd values in turn; all eleven appear from 136
        // entries up.
        for (std::size_t j = 0; j < level.size(); ++j)
            level[j] = j % 13 == 5 ? odd[(j / 13) % std::size(odd)] : j % 2 ? double(j) / double(n) : near(random);
        std::vector<float> base(static_cast<std::size_t>(n));
        for (float& f : base) f = entry(random);
        for (const double gain : gains) {
            // The same filler in both outputs exposes an entry that only one kernel writes.
            std::vector<float> plain(base.size(), -7.0f), fast(base.size(), -7.0f);
            CurveKernel::interpolate(level.data(), gain, base.data(), n - 1, plain.data(), CurveKernel::Kernel::Plain);
            CurveKernel::interpolate(level.data(), gain, base.data(), n - 1, fast.data(), CurveKernel::Kernel::Avx2);
            // Comparing bytes tells -0.0 from 0.0 and lets identical NaNs match, which == would
            // not.
            EXPECT_EQ(std::memcmp(plain.data(), fast.data(), plain.size() * sizeof(float)), 0)
                << n << " entries, gain " << gain;
        }
    }
}
