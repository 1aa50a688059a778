#pragma once

// What the benchmarks share: simulated displays and a main that runs them on Qt's offscreen
// platform with a scratch preferences folder.

#include "platform/sim/SimDesktop.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>

// A 1920 × 1080 display at `x` whose gamma tables hold `gammaCapacity` entries.
inline void addBenchDisplay(SimDesktop& sim, DisplayID id, double x, int gammaCapacity)
{
    SimDisplay d;
    d.id = id;
    d.name = QStringLiteral("Display %1").arg(id);
    d.uuid = QUuid::createUuid();
    d.origin = {x, 0};
    d.mode = DisplayMode{qint32(id), 1920, 1080, 1920, 1080, 60};
    d.modes = {d.mode};
    d.gammaCapacity = gammaCapacity;
    sim.displays.push_back(d);
    sim.resetGamma(id);
}

inline int runBenchmarks(int argc, char** argv)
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
