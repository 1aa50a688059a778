// One colour-recovery pass over displays that already show their wanted curve: per display
// one table read and one comparison, and no write. Four displays of 1024 entries, and
// sixteen of 65536, the largest tables a display can have; with one and four of 65536 for
// the growth with displays. bench_recovery_x11 measures the pass on a real X server.

#include "SimBench.h"

#include "core/Control.h"
#include "core/Tables.h"
#include "platform/qt/Defaults.h"
#include "platform/sim/ManualClock.h"

struct RecoveryBench {
    static void pass(Control& c) { c.recoverDisplays(); }
};

namespace {

void RecoveryPass(benchmark::State& state)
{
    const auto displays = DisplayID(state.range(0));
    ManualClock clock;
    SimDesktop sim(clock);
    Platform platform(sim.services());
    setPlatform(&platform);
    for (DisplayID id = 1; id <= displays; ++id) simbench::addDisplay(sim, id, quint32(state.range(1)));

    {
        Control c(*Defaults::suite(QStringLiteral("RecoveryBench")));
        c.refresh();
        std::vector<double> v = neutral;
        v[1] = 20; // contrast
        v[6] = 35; // colour temperature
        for (DisplayID id = 1; id <= displays; ++id) {
            c.select(id);
            c.set(v);
        }
        RecoveryBench::pass(c); // the pass right after the changes, which works the curves out
        const int writes = sim.gammaWrites[1];
        for (auto _ : state) RecoveryBench::pass(c);
        if (sim.gammaWrites[1] != writes) state.SkipWithError("a display that showed its curve was rewritten");
    }
    setPlatform(nullptr);
}

} // namespace

BENCHMARK(RecoveryPass)
    ->ArgNames({"displays", "entries"})
    ->Args({4, 1024})
    ->Args({16, 65536})
    ->Args({1, 65536})
    ->Args({4, 65536})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv) { return offscreenBenchmarkMain(argc, argv); }
