// Gamma: CRTC gamma ramps, 16-bit on the server, floats in the seam.

#include "X11DesktopState.h"

#include <algorithm>
#include <cmath>

namespace {

quint16 toRamp(float v) { return quint16(std::lround(double(std::clamp(v, 0.0f, 1.0f)) * 65535.0)); }

// `count` samples spread over `size` entries by linear interpolation; the server only
// takes ramps of the CRTC's own size.
std::vector<quint16> resampled(const float* table, quint32 count, int size)
{
    std::vector<quint16> out(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i) {
        if (count == 1 || size == 1) {
            out[std::size_t(i)] = toRamp(table[0]);
            continue;
        }
        const double at = double(i) * double(count - 1) / double(size - 1);
        const quint32 lo = quint32(std::floor(at));
        const quint32 hi = std::min(lo + 1, count - 1);
        const double f = at - lo;
        out[std::size_t(i)] = toRamp(float(table[lo] * (1 - f) + table[hi] * f));
    }
    return out;
}

}

quint32 X11Desktop::capacity(DisplayID id) const
{
    const X11Layout* l = d_->current();
    const X11Layout::Crtc* c = l && State::display(*l, id) ? l->activeCrtcOf(id) : nullptr;
    if (!c) return 0;
    auto it = d_->gammaSizes.find(c->id);
    if (it == d_->gammaSizes.end()) it = d_->gammaSizes.emplace(c->id, d_->x->gammaSize(c->id)).first;
    return quint32(std::max(0, it->second));
}

DisplayError X11Desktop::read(DisplayID id, quint32 capacity, float* red, float* green, float* blue,
                              quint32* sampleCount) const
{
    if (sampleCount) *sampleCount = 0;
    if (!red || !green || !blue || !sampleCount) return DisplayError::IllegalArgument;
    const X11Layout* l = d_->current();
    if (!l) return DisplayError::InvalidConnection;
    if (!State::display(*l, id)) return DisplayError::IllegalArgument;
    const X11Layout::Crtc* c = l->activeCrtcOf(id);
    if (!c) return DisplayError::Failure;
    std::vector<quint16> r, g, b;
    if (!d_->x->readGamma(c->id, r, g, b)) return DisplayError::Failure;
    const std::size_t n = std::min<std::size_t>(capacity, r.size());
    for (std::size_t i = 0; i < n; ++i) {
        red[i] = float(r[i]) / 65535.0f;
        green[i] = float(g[i]) / 65535.0f;
        blue[i] = float(b[i]) / 65535.0f;
    }
    *sampleCount = quint32(n);
    return DisplayError::Success;
}

DisplayError X11Desktop::write(DisplayID id, quint32 count, const float* red, const float* green, const float* blue)
{
    if (count == 0 || !red || !green || !blue) return DisplayError::IllegalArgument;
    for (quint32 i = 0; i < count; ++i)
        if (!std::isfinite(red[i]) || !std::isfinite(green[i]) || !std::isfinite(blue[i]))
            return DisplayError::IllegalArgument;
    const X11Layout* l = d_->current();
    if (!l) return DisplayError::InvalidConnection;
    if (!State::display(*l, id)) return DisplayError::IllegalArgument;
    const quint32 size = capacity(id);
    const X11Layout::Crtc* c = l->activeCrtcOf(id);
    if (!c || size == 0) return DisplayError::Failure;
    const int n = int(size);
    if (!d_->x->writeGamma(c->id, resampled(red, count, n), resampled(green, count, n), resampled(blue, count, n)))
        return DisplayError::Failure;
    return DisplayError::Success;
}
