#pragma once

// The last stage of adjusting a curve, entry by entry: a level before gain, times the
// channel's gain, as a place on the base table, interpolated there. A drag runs it for a
// whole table at every step, so it runs in vector registers where the processor allows;
// every kernel gives the entries of the plain one bit for bit.

#include <cstddef>

namespace CurveKernel {

// Clamps to 0...1 with the lower bound first. A NaN becomes 0, so it can never turn into
// a position outside the table.
inline double unit(double v)
{
    const double floor = v > 0 ? v : 0;
    return floor < 1 ? floor : 1;
}

enum class Kernel { Plain, Avx2 };
// Whether this build and processor run the kernel.
bool runs(Kernel kernel);
// The best kernel that runs here.
Kernel best();

// For j in 0...last: the place p = clamp(level[j] * gain, 0, 1) * last (a level that is
// not a number counts as 0), and out[j] the base table interpolated in single precision
// between entries int(p) and the next (the last one at the end). `base` has last + 1
// entries.
void interpolate(const double* level, double gain, const float* base, int last, float* out, Kernel kernel);

} // namespace CurveKernel
