// One captured 2560 x 1440 frame through the picture path: the saturation alone (an
// ordinary display) and the saturation followed by the colour cube (a streamed display),
// beside the floor of copying the frame's bytes (into room already there, and into a new
// image as the picture path makes one).

#include "core/Tables.h"
#include "platform/ImagePipeline.h"
#include "saturation/Saturation.h"

#include <benchmark/benchmark.h>

#include <cstring>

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

void BM_FrameCopy(benchmark::State& state)
{
    const QImage f = frame();
    QImage out(f.size(), QImage::Format_RGBA8888);
    for (auto _ : state) {
        std::memcpy(out.bits(), f.constBits(), size_t(f.sizeInBytes()));
        benchmark::DoNotOptimize(out.constBits());
        benchmark::ClobberMemory();
    }
}

void BM_FrameCopyIntoNewImage(benchmark::State& state)
{
    const QImage f = frame();
    for (auto _ : state) {
        QImage out(f.size(), QImage::Format_RGBA8888);
        std::memcpy(out.bits(), f.constBits(), size_t(f.sizeInBytes()));
        benchmark::DoNotOptimize(out.constBits());
        benchmark::ClobberMemory();
    }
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

BENCHMARK(BM_FrameCopy)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_FrameCopyIntoNewImage)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_FrameSaturation)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_FrameSaturationAndCube)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
