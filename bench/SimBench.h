#pragma once

// Shared by the benchmarks on the simulated desktop: displays side by side and a main that
// runs the benchmarks under an offscreen Qt application with a scratch preferences folder.

#include "platform/sim/SimDesktop.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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

inline int run(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace simbench
