#pragma once

// Shared by the benchmarks on the simulated desktop: displays side by side. Their main is
// `offscreenBenchmarkMain`.

#include "OffscreenMain.h"
#include "platform/sim/SimDesktop.h"

namespace simbench {

// A 1920x1080 display with `entries`-entry tables, placed right of the displays before it.
inline void addDisplay(SimDesktop& sim, DisplayID id, quint32 entries)
{
    SimDisplay d;
    d.id = id;
    d.name = QStringLiteral("Display %1").arg(id);
    d.uuid = QUuid::createUuid();
    d.origin = {1920.0 * (id - 1), 0};
    d.mode = DisplayMode{qint32(id), 1920, 1080, 1920, 1080, 60};
    d.modes = {d.mode};
    d.gammaCapacity = entries;
    sim.displays.push_back(d);
    sim.resetGamma(id);
}

} // namespace simbench
