#pragma once

// The seam's float tables as the server's 16-bit gamma ramps. A slider step converts
// three tables, so the conversion runs in vector registers where the processor allows;
// every kernel gives exactly the entries of `entry`.

#include <QtGlobal>
#include <algorithm>
#include <cstddef>
#include <vector>

namespace X11Ramp {

// One entry: clamped to 0...1, then rounded half up to 0...65535 (non-negative, so
// truncating after adding the half is what std::lround would do, without its cost).
inline quint16 entry(float v)
{
    const double unit = double(std::clamp(v, 0.0f, 1.0f));
    return quint16(unit * 65535.0 + 0.5);
}

enum class Kernel { Plain, Sse2, Avx };
// Whether this build and processor run the kernel.
bool runs(Kernel kernel);
// The best kernel that runs here.
Kernel best();

// `n` entries, each as `entry` gives it (no NaN among them), converted by `kernel`,
// which must run here.
void entries(const float* in, std::size_t n, quint16* out, Kernel kernel);

// Whether none of the `n` entries is infinite or not a number.
bool allFinite(const float* in, std::size_t n);

// `count` samples as a ramp of `size` entries: converted entry for entry when the sizes
// match (every table the program writes has the CRTC's own size), else spread by linear
// interpolation, as the server only takes ramps of the CRTC's own size.
void ofSize(const float* table, quint32 count, int size, std::vector<quint16>& out);

} // namespace X11Ramp
