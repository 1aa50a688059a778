// The float tables as 16-bit ramps: every kernel against the conversion written out
// entry for entry, as earlier versions wrote it.

#include "platform/x11/X11Ramp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

quint16 written(float v)
{
    const double unit = double(std::clamp(v, 0.0f, 1.0f));
    return quint16(unit * 65535.0 + 0.5);
}

std::vector<quint16> writtenOfSize(const float* table, quint32 count, int size)
{
    std::vector<quint16> out(std::size_t(size), 0);
    for (int i = 0; i < size; ++i) {
        if (count == 1 || size == 1) {
            out[std::size_t(i)] = written(table[0]);
            continue;
        }
        const double at = double(i) * double(count - 1) / double(size - 1);
        const quint32 lo = quint32(std::floor(at));
        const quint32 hi = std::min(lo + 1, count - 1);
        const double f = at - lo;
        out[std::size_t(i)] = written(float(table[lo] * (1 - f) + table[hi] * f));
    }
    return out;
}

float fromBits(quint32 bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

quint32 bitsOf(float f)
{
    quint32 bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

const X11Ramp::Kernel kernels[] = {X11Ramp::Kernel::Plain, X11Ramp::Kernel::Sse2, X11Ramp::Kernel::Avx};

// Each kernel that runs here, on `in` from each of the first `starts` entries on (the
// tails), against `written`; the first difference is reported.
void expectAllKernels(const std::vector<float>& in, std::size_t starts = 1)
{
    std::vector<quint16> out(in.size());
    for (const X11Ramp::Kernel k : kernels) {
        if (!X11Ramp::runs(k)) continue;
        for (std::size_t start = 0; start < std::min(starts, in.size()); ++start) {
            std::fill(out.begin(), out.end(), quint16(0x1234));
            X11Ramp::entries(in.data() + start, in.size() - start, out.data() + start, k);
            for (std::size_t i = start; i < in.size(); ++i)
                if (out[i] != written(in[i])) {
                    ADD_FAILURE() << "kernel " << int(k) << " gives " << out[i] << " for " << in[i] << " (bits 0x"
                                  << std::hex << bitsOf(in[i]) << std::dec << "), earlier " << written(in[i]);
                    return;
                }
            if (start > 0) {
                ASSERT_EQ(out[start - 1], 0x1234) << "kernel " << int(k) << " wrote before its start";
            }
        }
    }
}

} // namespace

TEST(X11Ramp, EveryKernelGivesTheEntriesEarlierVersionsGave)
{
    // The kernels that run here include a vector one on any x86-64.
#if defined(__x86_64__)
    EXPECT_TRUE(X11Ramp::runs(X11Ramp::Kernel::Sse2));
#endif
    // Every 11th float from a quarter of the first rounding step up to 1.5, in blocks,
    // and every 61st bit pattern of the rest of [-0.5, 1.5], subnormals included.
    const quint32 first = bitsOf(0.25f / 65535.0f), last = bitsOf(1.5f);
    std::vector<float> in;
    in.reserve(1 << 22);
    for (quint32 b = first; b <= last; b += 11) {
        in.push_back(fromBits(b));
        if (in.size() == in.capacity() || b + 11 > last) {
            expectAllKernels(in);
            in.clear();
        }
    }
    for (quint32 b = 0; b < first; b += 61) in.push_back(fromBits(b));
    for (quint32 b = 0x80000000u; b <= bitsOf(-0.5f); b += 61) in.push_back(fromBits(b));
    expectAllKernels(in);

    // The exact halves between levels and their neighbours, and the edges.
    in.clear();
    for (int k = 0; k <= 65535; ++k) {
        const float half = float((k + 0.5) / 65535.0);
        in.insert(in.end(), {std::nextafter(half, 0.0f), half, std::nextafter(half, 2.0f), float(k / 65535.0)});
    }
    const float inf = std::numeric_limits<float>::infinity();
    in.insert(in.end(), {0.0f, -0.0f, std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(),
                         std::numeric_limits<float>::min(), std::nextafter(std::numeric_limits<float>::min(), 0.0f), 1.0f,
                         std::nextafter(1.0f, 0.0f), std::nextafter(1.0f, 2.0f), 0.5f, inf, -inf,
                         std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(), -1.0f, 2.0f});
    expectAllKernels(in, 9);
}

TEST(X11Ramp, TablesOfEveryLengthBecomeTheRampsEarlierVersionsWrote)
{
    std::mt19937 random(19);
    std::uniform_real_distribution<float> level(-0.25f, 1.25f);
    std::vector<float> pool(65536);
    for (float& f : pool) f = level(random);
    // A ramp of a common size from every table length, and the small and large ends both
    // ways, a table of the ramp's own length (the write of every adjusted step) among them.
    std::vector<quint16> out;
    for (quint32 count = 1; count <= 65536; ++count) {
        X11Ramp::ofSize(pool.data(), count, 256, out);
        ASSERT_EQ(out, writtenOfSize(pool.data(), count, 256)) << count << " entries";
    }
    for (const int size : {1, 2, 3, 255, 1024, 4096, 65536})
        for (const quint32 count : {1u, 2u, 3u, 255u, 256u, 257u, 1024u, 4096u, 65535u, 65536u}) {
            X11Ramp::ofSize(pool.data(), count, size, out);
            ASSERT_EQ(out, writtenOfSize(pool.data(), count, size)) << count << " entries to " << size;
        }
}

TEST(X11Ramp, FindsEveryEntryThatIsNotFinite)
{
    const float bad[] = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::signaling_NaN(), fromBits(0x7f800001u), fromBits(0xffffffffu)};
    // The largest and smallest finite magnitudes, of either sign, are finite.
    const std::vector<float> good = {std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
                                     std::numeric_limits<float>::denorm_min(), -0.0f, 1.0f};
    for (const std::size_t n : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 256}) {
        std::vector<float> table(n);
        for (std::size_t i = 0; i < n; ++i) table[i] = good[i % good.size()];
        EXPECT_TRUE(X11Ramp::allFinite(table.data(), n)) << n;
        for (std::size_t at = 0; at < n; ++at)
            for (const float b : bad) {
                std::vector<float> t = table;
                t[at] = b;
                EXPECT_FALSE(X11Ramp::allFinite(t.data(), n)) << b << " at " << at << " of " << n;
            }
    }
}
