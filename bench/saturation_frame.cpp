// One captured 2560 x 1440 frame through the picture path: the saturation alone (an
// ordinary display) and the saturation followed by the colour cube (a streamed display;
// a tone's cube, and one that mixes channels),
// beside the floor of copying the frame's bytes (into room already there, and into a new
// image as the picture path makes one). A large frame is worked in bands on several
// threads; the tone's kernel alone on one thread shows what a frame costs a core.

#include "core/Tables.h"
#include "platform/ImagePipeline.h"
#include "platform/ImagePipelineRows.h"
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

// The kernel of the tone's cube over the whole frame on the calling thread alone (its cost
// does not depend on the levels it looks up).
void BM_FrameSaturationAndCubeOneThread(benchmark::State& state)
{
    namespace Rows = ImagePipeline::Rows;
    if (!Rows::hasAvx2()) {
        state.SkipWithError("the processor has no AVX2");
        return;
    }
    const QImage f = frame();
    QImage out(f.size(), QImage::Format_RGBA8888);
    Rows::Levels levels;
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v) levels[std::size_t(c)][std::size_t(v)] = std::uint32_t(255 - v) << 8 * c;
    Rows::Matrix m;
    Rows::saturationMatrix(0.5, m);
    const Rows::Frame rows{reinterpret_cast<const std::uint32_t*>(f.constBits()), f.bytesPerLine() / 4,
                           reinterpret_cast<std::uint32_t*>(out.bits()), out.bytesPerLine() / 4, f.width(), f.height()};
    for (auto _ : state) {
        Rows::mixAndLevelAvx2(rows, m, levels);
        benchmark::DoNotOptimize(out.constBits());
        benchmark::ClobberMemory();
    }
}

// A cube that mixes channels, as a cube from elsewhere may: the full trilinear lookup.
void BM_FrameSaturationAndMixingCube(benchmark::State& state)
{
    const QImage f = frame();
    QByteArray data(ImagePipeline::cubeBytes, Qt::Uninitialized);
    float* e = reinterpret_cast<float*>(data.data());
    for (int b = 0; b < 33; ++b)
        for (int g = 0; g < 33; ++g)
            for (int r = 0; r < 33; ++r) {
                e[0] = (0.8f * float(r) + 0.2f * float(b)) / 32;
                e[1] = float(g) / 32;
                e[2] = (0.9f * float(b) + 0.1f * float(g)) / 32;
                e[3] = 1;
                e += 4;
            }
    const ImagePipeline::Cube cube(data);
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
BENCHMARK(BM_FrameSaturationAndCubeOneThread)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_FrameSaturationAndMixingCube)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
