// The colour cube of a streamed display, rebuilt on every tone change that takes the
// capture path.

#include "core/Tables.h"
#include "saturation/Saturation.h"

#include <benchmark/benchmark.h>

static void BM_SaturationCube(benchmark::State& state)
{
    std::vector<double> tone = neutral;
    tone[0] = 85;   // brightness
    tone[1] = 20;   // contrast
    tone[2] = 15;   // gamma
    tone[6] = 25;   // colour temperature
    tone[10] = 10;  // gain red
    tone[16] = 5;   // lift blue
    for (auto _ : state) {
        QByteArray cube = Saturation::cube(tone);
        benchmark::DoNotOptimize(cube.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SaturationCube)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
