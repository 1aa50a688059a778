// One captured 2560 x 1440 frame through the picture path: the saturation alone (an
// ordinary display) and the saturation followed by the colour cube (a streamed display).

#include "core/Tables.h"
#include "platform/ImagePipeline.h"
#include "saturation/Saturation.h"

#include <benchmark/benchmark.h>

namespace {

QImage frame()
{
    QImage f(2560, 1440, QImage::Format_ARGB32);
    for (int y = 0; y < f.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(f.scanLine(y));
        for (int x = 0; x < f.width(); ++x) line[x] = qRgb((x * 7) & 255, (y * 3) & 255, (x + y) & 255);
    }
    return f;
}

void BM_FrameSaturation(benchmark::State& state)
{
    const QImage f = frame();
    for (auto _ : state) {
        QImage out = ImagePipeline::render(f, 0.5);
        benchmark::DoNotOptimize(out.constBits());
    }
}

void BM_FrameSaturationAndCube(benchmark::State& state)
{
    const QImage f = frame();
    std::vector<double> tone = neutral;
    tone[0] = 85;
    tone[2] = 15;
    tone[6] = 25;
    const ImagePipeline::Cube cube(Saturation::cube(tone));
    for (auto _ : state) {
        QImage out = ImagePipeline::render(f, 0.5, &cube);
        benchmark::DoNotOptimize(out.constBits());
    }
}

} // namespace

BENCHMARK(BM_FrameSaturation)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_FrameSaturationAndCube)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
