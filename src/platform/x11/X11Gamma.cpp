// Gamma: CRTC gamma ramps, 16-bit on the server, floats in the seam.

#include "X11DesktopState.h"
#include "X11Ramp.h"

#include <algorithm>
#include <cmath>

namespace {

inline float fromRamp(quint16 v) { return float(v) / 65535.0f; }

}

const X11Layout::Crtc* X11Desktop::State::gammaCrtc(DisplayID id, int* size, DisplayError* error)
{
    *size = 0;
    const X11Layout* l = current();
    if (!l) {
        *error = DisplayError::InvalidConnection;
        return nullptr;
    }
    if (!display(*l, id)) {
        *error = DisplayError::IllegalArgument;
        return nullptr;
    }
    const X11Layout::Crtc* c = l->activeCrtcOf(id);
    if (!c) {
        *error = DisplayError::Failure;
        return nullptr;
    }
    // The size only changes with the layout, which drops what was learnt.
    auto it = gammaSizes.find(c->id);
    if (it == gammaSizes.end()) it = gammaSizes.emplace(c->id, x->gammaSize(c->id)).first;
    *size = std::max(0, it->second);
    *error = DisplayError::Success;
    return c;
}

quint32 X11Desktop::capacity(DisplayID id) const
{
    int size = 0;
    DisplayError error = DisplayError::Success;
    return d_->gammaCrtc(id, &size, &error) ? quint32(size) : 0;
}

DisplayError X11Desktop::State::fetchRamps(DisplayID id, std::size_t* size)
{
    *size = 0;
    int crtcSize = 0;
    DisplayError error = DisplayError::Success;
    const X11Layout::Crtc* c = gammaCrtc(id, &crtcSize, &error);
    if (!c) return error;
    if (!x->readGamma(c->id, ramp[0], ramp[1], ramp[2])) return DisplayError::Failure;
    *size = ramp[0].size();
    return DisplayError::Success;
}

DisplayError X11Desktop::read(DisplayID id, quint32 capacity, float* red, float* green, float* blue,
                              quint32* sampleCount) const
{
    if (sampleCount) *sampleCount = 0;
    if (!red || !green || !blue || !sampleCount) return DisplayError::IllegalArgument;
    std::size_t size = 0;
    if (const DisplayError e = d_->fetchRamps(id, &size); e != DisplayError::Success) return e;
    const std::vector<quint16>* ramp = d_->ramp;
    const std::size_t n = std::min<std::size_t>(capacity, size);
    for (std::size_t i = 0; i < n; ++i) {
        red[i] = fromRamp(ramp[0][i]);
        green[i] = fromRamp(ramp[1][i]);
        blue[i] = fromRamp(ramp[2][i]);
    }
    *sampleCount = quint32(n);
    return DisplayError::Success;
}

DisplayError X11Desktop::readSamples(DisplayID id, quint32 capacity, quint32 parts, float* red, float* green,
                                     float* blue, quint32* sampleCount) const
{
    if (sampleCount) *sampleCount = 0;
    if (!red || !green || !blue || !sampleCount) return DisplayError::IllegalArgument;
    // The server only gives whole ramps; only the asked entries are converted.
    std::size_t size = 0;
    if (const DisplayError e = d_->fetchRamps(id, &size); e != DisplayError::Success) return e;
    const std::vector<quint16>* ramp = d_->ramp;
    const quint64 n = std::min<quint64>(capacity, size);
    float* out[3] = {red, green, blue};
    for (int c = 0; c < 3; ++c)
        for (quint32 s = 0; s <= parts; ++s) {
            const quint64 at = samplePlace(s, parts, n);
            out[c][s] = at < n ? fromRamp(ramp[c][at]) : 0.0f;
        }
    *sampleCount = quint32(n);
    return DisplayError::Success;
}

DisplayError X11Desktop::write(DisplayID id, quint32 count, const float* red, const float* green, const float* blue)
{
    if (count == 0 || !red || !green || !blue) return DisplayError::IllegalArgument;
    if (!X11Ramp::allFinite(red, count) || !X11Ramp::allFinite(green, count) || !X11Ramp::allFinite(blue, count))
        return DisplayError::IllegalArgument;
    // One look at the layout per write: the CRTC and its ramp size come from the same reading.
    int size = 0;
    DisplayError error = DisplayError::Success;
    const X11Layout::Crtc* c = d_->gammaCrtc(id, &size, &error);
    if (!c) return error;
    if (size == 0) return DisplayError::Failure;
    std::vector<quint16>* ramp = d_->ramp;
    X11Ramp::ofSize(red, count, size, ramp[0]);
    X11Ramp::ofSize(green, count, size, ramp[1]);
    X11Ramp::ofSize(blue, count, size, ramp[2]);
    if (!d_->x->writeGamma(c->id, ramp[0], ramp[1], ramp[2])) return DisplayError::Failure;
    return DisplayError::Success;
}

// One root-window property per output, named after its connector: "_QUORVEL_GAMMA_DP-1".
QString X11Desktop::State::gammaRecordName(DisplayID id, bool heldLayout)
{
    const X11Layout* l = heldLayout && layout ? &*layout : current();
    const X11Layout::Output* o = l ? display(*l, id) : nullptr;
    if (!o) return QString();
    // A drag writes the same display's record at every step: its name is built once.
    const QLatin1StringView prefix("_QUORVEL_GAMMA_");
    if (lastRecordName.size() != prefix.size() + o->name.size() || !lastRecordName.endsWith(o->name))
        lastRecordName = prefix + o->name;
    return lastRecordName;
}

bool X11Desktop::keepRecord(DisplayID id, const QByteArray& bytes)
{
    if (bytes.isEmpty()) {
        const QString name = d_->gammaRecordName(id);
        return !name.isEmpty() && d_->x->setRootRecord(name, {});
    }
    // A queued record goes out with the next gamma write, which looks for a layout change
    // itself; an output keeps its id and name while the server runs, so the layout as held
    // names it without a look of its own.
    const QString name = d_->gammaRecordName(id, true);
    if (name.isEmpty()) return false;
    d_->x->queueRootRecord(name, bytes);
    return true;
}

std::optional<QByteArray> X11Desktop::record(DisplayID id) const
{
    const QString name = d_->gammaRecordName(id);
    if (name.isEmpty()) return std::nullopt;
    return d_->x->rootRecord(name);
}
