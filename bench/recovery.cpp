// One colour-recovery pass over four displays that already show their wanted curve: per
// display one adjusted curve, one table read and one comparison, and no write.

#include "BenchSupport.h"
#include "core/Control.h"
#include "core/Tables.h"
#include "platform/qt/Defaults.h"
#include "platform/sim/ManualClock.h"
#include "platform/sim/SimDesktop.h"


struct RecoveryBench {
    static void pass(Control& c) { c.recoverDisplays(); }
};

namespace {


void RecoveryPassFourDisplays(benchmark::State& state)
{
    ManualClock clock;
    SimDesktop sim(clock);
    Platform platform(sim.services());
    setPlatform(&platform);
    for (DisplayID id = 1; id <= 4; ++id) addBenchDisplay(sim, id, 1920.0 * (id - 1), 1024);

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

int main(int argc, char** argv) { return runBenchmarks(argc, argv); }
