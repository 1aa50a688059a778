#include "ImagePipelineBands.h"

#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <latch>
#include <memory>

namespace {

// A pool of the frame path's own, so that work others give the global pool never holds a
// frame back.
struct Pool : QThreadPool {
    Pool() { setMaxThreadCount(ImagePipeline::Bands::most - 1); }
};

} // namespace

int ImagePipeline::Bands::count(qsizetype pixels, int height, int threads)
{
    const qsizetype byPixels = std::max<qsizetype>(1, pixels / leastPixels);
    return int(std::clamp<qsizetype>(std::min<qsizetype>(byPixels, height), 1, std::clamp(threads, 1, most)));
}

void ImagePipeline::Bands::run(int height, qsizetype pixels, const std::function<void(int, int)>& rows)
{
    static const int threads = QThread::idealThreadCount();
    const int bands = count(pixels, height, threads);
    if (bands <= 1) {
        rows(0, height);
        return;
    }
    static Pool pool;
    const auto bound = [&](int band) { return int(qint64(height) * band / bands); };
    // Shared with the bands, so that a band still leaving `count_down` when the last one
    // lets this thread return never touches a latch that is gone.
    const auto done = std::make_shared<std::latch>(bands - 1);
    for (int band = 1; band < bands; ++band) {
        const int first = bound(band), end = bound(band + 1);
        pool.start([&rows, done, first, end] {
            rows(first, end);
            done->count_down();
        });
    }
    rows(0, bound(1));
    done->wait();
}
