// One watchdog tick of a live split: three display bounds compared and the visible-window
// test of the physical display, which finds nothing to chase.

#include "SplitBench.h"

namespace {

void SplitWatchdogTick(benchmark::State& state)
{
    SplitBench bench;
    if (!bench.run) {
        state.SkipWithError("the split did not go live");
        return;
    }
    for (auto _ : state) Zones::shared().watchdogTick(bench.run);
    if (!Zones::shared().active) state.SkipWithError("the tick ended the split");
}

} // namespace

BENCHMARK(SplitWatchdogTick)->Unit(benchmark::kMicrosecond);

SPLIT_BENCH_MAIN
