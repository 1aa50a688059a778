// One colour-recovery pass over four displays that already show their wanted curve: per
// display one adjusted curve, one table read and one comparison, and no write.

#include "core/Control.h"
#include "core/Tables.h"
#include "platform/qt/Defaults.h"
#include "platform/sim/ManualClock.h"
#include "platform/sim/SimDesktop.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

struct RecoveryBench {
    static void pass(Control& c) { c.recoverDisplays(); }
};

namespace {

void addDisplay(SimDesktop& sim, DisplayID id, double x)
{
    SimDisplay d;
    d.id = id;
    d.name = QStringLiteral("Display %1").arg(id);
    d.uuid = QUuid::createUuid();
    d.origin = {x, 0};
    d.mode = DisplayMode{qint32(id), 1920, 1080, 1920, 1080, 60};
    d.modes = {d.mode};
    d.gammaCapacity = 1024;
    sim.displays.push_back(d);
    sim.resetGamma(id);
}

void RecoveryPassFourDisplays(benchmark::State& state)
{
    ManualClock clock;
    SimDesktop sim(clock);
    Platform platform(sim.services());
    setPlatform(&platform);
    for (DisplayID id = 1; id <= 4; ++id) addDisplay(sim, id, 1920.0 * (id - 1));

    {
        Control c(*Defaults::suite(QStringLiteral("RecoveryBench")));
        c.refresh();
        std::vector<double> v = neutral;
        v[1] = 20; // contrast
        v[6] = 35; // colour temperature
        for (DisplayID id = 1; id <= 4; ++id) {
            c.select(id);
            c.set(v);
        }
        const int writes = sim.gammaWrites[1];
        for (auto _ : state) RecoveryBench::pass(c);
        if (sim.gammaWrites[1] != writes) state.SkipWithError("a display that showed its curve was rewritten");
    }
    setPlatform(nullptr);
}

} // namespace

BENCHMARK(RecoveryPassFourDisplays)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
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
