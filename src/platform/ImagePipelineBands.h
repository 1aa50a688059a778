#pragma once

// A frame's rows split into bands that run at once: a captured frame of a large display
// takes several milliseconds of one core, which the main thread that receives it at 30
// frames a second cannot spare. The kernels read the input and write only their own rows
// of the output, so the bands need nothing but their bounds.

#include <QtGlobal>
#include <functional>

namespace ImagePipeline::Bands {

// At most this many bands, the calling thread's own among them.
constexpr int most = 4;
// No band of fewer pixels than this: below it starting a band costs more than it saves.
constexpr qsizetype leastPixels = qsizetype(1) << 19;

// The number of bands for a frame of `pixels` pixels and `height` rows, where `threads`
// is the number of threads the machine runs at once.
int count(qsizetype pixels, int height, int threads);

// `rows(first, end)` for every band of rows [0, height) of a frame of `pixels` pixels,
// the first band on the calling thread; returns when all bands are done.
void run(int height, qsizetype pixels, const std::function<void(int first, int end)>& rows);

} // namespace ImagePipeline::Bands
