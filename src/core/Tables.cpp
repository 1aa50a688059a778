/*
 * Turns tint into a channel factor; clamping at zero keeps unaffected channels at exactly 1.
 */
#include "core/Tables.h"

#include <algorithm>

double tintScale(double tint, int channel)
{
    if (channel == 1) return 1 + std::min(0.0, -tint) / 100;
    return 1 + std::min(0.0, tint) / 100;
}
