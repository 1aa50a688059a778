// One cursor-forwarding step of a live split with the mouse on the physical screen: the
// mouse read, the mapping onto the half under it and the warp.

#include "SplitBench.h"

namespace {

void SplitCursorStep(benchmark::State& state)
{
    SplitBench bench;
    if (!bench.run) {
        state.SkipWithError("the split did not go live");
        return;
    }
    const Point onScreen{bench.run->screenFrame.minX() + 1800, bench.run->screenFrame.minY() + 100};
    for (auto _ : state) {
        bench.sim.cursor = onScreen; // back on the physical screen for every step
        Zones::shared().cursorTick(*bench.run);
    }
    if (bench.sim.cursor == onScreen) state.SkipWithError("the step did not move the mouse");
}

} // namespace

BENCHMARK(SplitCursorStep)->Unit(benchmark::kMicrosecond);

SPLIT_BENCH_MAIN
