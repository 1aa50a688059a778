// The curve mathematics on every slider step: adjusting a base curve by a vector, the
// record of the kept original written with the step, and the recovery comparison of two
// curves.

#include "core/Curve.h"
#include "core/KeptOriginal.h"
#include "core/Tables.h"

#include <benchmark/benchmark.h>

namespace {

Curve identity(std::size_t n)
{
    std::vector<float> t(n);
    for (std::size_t j = 0; j < n; ++j) t[j] = float(double(j) / double(n - 1));
    return Curve{{t, t, t}};
}

// A typical correction with gamma: every channel's exponent differs from 1.
std::vector<double> withGamma()
{
    std::vector<double> v = neutral;
    v[0] = 85;  // brightness
    v[1] = 12;  // contrast
    v[2] = 15;  // gamma
    v[6] = 20;  // colour temperature
    v[8] = -10; // green gamma
    v[13] = 4;  // tint
    v[14] = 3;  // red lift
    return v;
}

// The same without any gamma term, so every channel's exponent is exactly 1.
std::vector<double> withoutGamma()
{
    std::vector<double> v = withGamma();
    v[2] = 0;
    v[8] = 0;
    return v;
}

void adjust(benchmark::State& state, const std::vector<double>& v)
{
    const Curve base = identity(std::size_t(state.range(0)));
    for (auto _ : state) {
        Curve out = base.adjusted(v);
        benchmark::DoNotOptimize(out.rgb.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 3);
}

void AdjustedGamma(benchmark::State& state) { adjust(state, withGamma()); }
void AdjustedLinear(benchmark::State& state) { adjust(state, withoutGamma()); }

// Steps of a drag over the correction with gamma: of the brightness, which changes only
// the gains, and of the gamma, which changes every level before them.
void drag(benchmark::State& state, int index)
{
    const Curve base = identity(std::size_t(state.range(0)));
    std::vector<double> v = withGamma();
    const double from = v[std::size_t(index)];
    int step = 0;
    for (auto _ : state) {
        v[std::size_t(index)] = from - (step++ % 20);
        Curve out = base.adjusted(v);
        benchmark::DoNotOptimize(out.rgb.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 3);
}

void DragBrightness(benchmark::State& state) { drag(state, 0); }
void DragGamma(benchmark::State& state) { drag(state, 2); }

// The kept original's record at every step of a brightness drag: a new vector shown, the
// record encoded (the original stays the same).
void KeptRecordStep(benchmark::State& state)
{
    KeptOriginal kept{identity(std::size_t(state.range(0))), {withGamma()}};
    std::vector<double> v = withGamma();
    int step = 0;
    for (auto _ : state) {
        v[0] = 85 - (step++ % 20);
        kept.showing(v);
        const QByteArray bytes = kept.encode();
        benchmark::DoNotOptimize(bytes.constData());
    }
}

void Agrees(benchmark::State& state)
{
    const Curve a = identity(std::size_t(state.range(0)));
    const Curve b = a.adjusted(withGamma());
    for (auto _ : state) benchmark::DoNotOptimize(a.agrees(b));
}

} // namespace

BENCHMARK(AdjustedGamma)->Arg(256)->Arg(1024)->Arg(4096)->Arg(65536)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(AdjustedLinear)->Arg(256)->Arg(1024)->Arg(4096)->Arg(65536)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(DragBrightness)->Arg(256)->Arg(4096)->Arg(65536)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(DragGamma)->Arg(256)->Arg(4096)->Arg(65536)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(KeptRecordStep)->Arg(256)->Arg(4096)->Arg(65536)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(Agrees)->Arg(256)->Arg(1024)->Arg(65536)->Unit(benchmark::kNanosecond);

BENCHMARK_MAIN();
