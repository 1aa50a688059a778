// The picture path of captured frames: the colour-controls saturation, the 33-point cube
// (the fast path of a tone's separable cube against a plain trilinear lookup, and a cube
// that mixes channels), and the RGBA8 result.

#include "core/Tables.h"
#include "platform/ImagePipeline.h"
#include "platform/ImagePipelineBands.h"
#include "platform/ImagePipelineRows.h"
#include "saturation/Saturation.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QThread>
#include <atomic>
#include <cmath>
#include <mutex>
#include <set>

namespace {

QImage filled(const QColor& c, QImage::Format format = QImage::Format_ARGB32)
{
    QImage f(3, 2, format);
    f.fill(c);
    return f;
}

QColor first(const QImage& out)
{
    EXPECT_EQ(out.format(), QImage::Format_RGBA8888);
    return out.pixelColor(1, 1);
}

void expectNear(const QColor& got, int r, int g, int b)
{
    EXPECT_NEAR(got.red(), r, 1);
    EXPECT_NEAR(got.green(), g, 1);
    EXPECT_NEAR(got.blue(), b, 1);
}

// The cube of a tone with brightness, gamma and colour temperature set.
QByteArray toneCube()
{
    std::vector<double> tone = neutral;
    tone[0] = 85;
    tone[2] = 15;
    tone[6] = 25;
    return Saturation::cube(tone);
}

// Trilinear lookup written out plainly, for comparison.
std::array<double, 3> lookup(const QByteArray& cube, double r, double g, double b)
{
    const float* c = reinterpret_cast<const float*>(cube.constData());
    const double x[3] = {r * 32, g * 32, b * 32};
    int i[3];
    double f[3];
    for (int k = 0; k < 3; ++k) {
        i[k] = std::min(31, int(x[k]));
        f[k] = x[k] - i[k];
    }
    std::array<double, 3> out{};
    for (int dz = 0; dz < 2; ++dz)
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) {
                const double w = (dx ? f[0] : 1 - f[0]) * (dy ? f[1] : 1 - f[1]) * (dz ? f[2] : 1 - f[2]);
                const float* e = c + 4 * ((i[0] + dx) + 33 * (i[1] + dy) + 33 * 33 * (i[2] + dz));
                for (int ch = 0; ch < 3; ++ch) out[ch] += w * e[ch];
            }
    return out;
}

TEST(ImagePipeline, SaturationMixesWithTheLuminance)
{
    const QColor c(200, 60, 40, 255);
    const double l = ImagePipeline::lumaRed * 200 + ImagePipeline::lumaGreen * 60 + ImagePipeline::lumaBlue * 40;
    expectNear(first(ImagePipeline::render(filled(c), 1)), 200, 60, 40);
    const QColor grey = first(ImagePipeline::render(filled(c), 0));
    expectNear(grey, int(std::lround(l)), int(std::lround(l)), int(std::lround(l)));
    const QColor half = first(ImagePipeline::render(filled(c), 0.5));
    expectNear(half, int(std::lround((l + 200) / 2)), int(std::lround((l + 60) / 2)), int(std::lround((l + 40) / 2)));
    // Above 1 the colours move away from grey and stay in range.
    expectNear(first(ImagePipeline::render(filled(c), 2)), 255, int(std::lround(2 * 60 - l)), 0);
    // Any input format; the alpha is kept.
    expectNear(first(ImagePipeline::render(filled(c, QImage::Format_RGB888), 1)), 200, 60, 40);
    EXPECT_EQ(first(ImagePipeline::render(filled(QColor(10, 20, 30, 128)), 1)).alpha(), 128);
    EXPECT_TRUE(ImagePipeline::render(QImage(), 1).isNull());
}

TEST(ImagePipeline, ToneCubeMatchesATrilinearLookup)
{
    std::vector<double> tone = neutral;
    tone[0] = 85;
    tone[2] = 30;
    tone[6] = 25;
    tone[16] = 5;
    const QByteArray data = Saturation::cube(tone);
    const ImagePipeline::Cube cube(data);
    ASSERT_FALSE(cube.isEmpty());
    EXPECT_TRUE(cube.separable());
    for (const QColor& c : {QColor(0, 0, 0), QColor(255, 255, 255), QColor(200, 60, 40), QColor(17, 130, 250)}) {
        const std::array<double, 3> want = lookup(data, c.redF(), c.greenF(), c.blueF());
        const QColor got = first(ImagePipeline::render(filled(c), 1, &cube));
        expectNear(got, int(std::lround(want[0] * 255)), int(std::lround(want[1] * 255)),
                   int(std::lround(want[2] * 255)));
    }
}

TEST(ImagePipeline, CubeThatMixesChannelsTakesTheFullLookup)
{
    // Red and blue swapped: no channel depends on itself alone.
    QByteArray data(ImagePipeline::cubeBytes, Qt::Uninitialized);
    float* e = reinterpret_cast<float*>(data.data());
    for (int b = 0; b < 33; ++b)
        for (int g = 0; g < 33; ++g)
            for (int r = 0; r < 33; ++r) {
                e[0] = float(b) / 32;
                e[1] = float(g) / 32;
                e[2] = float(r) / 32;
                e[3] = 1;
                e += 4;
            }
    const ImagePipeline::Cube cube(data);
    EXPECT_FALSE(cube.separable());
    expectNear(first(ImagePipeline::render(filled(QColor(200, 60, 40)), 1, &cube)), 40, 60, 200);

    // A cube of another size is no cube.
    const ImagePipeline::Cube wrong(data.left(100));
    EXPECT_TRUE(wrong.isEmpty());
    expectNear(first(ImagePipeline::render(filled(QColor(200, 60, 40)), 1, &wrong)), 200, 60, 40);
}

// The bytes of every result, for a frame holding every red and green level and odd widths
// that leave a tail after any run of whole pixels, must stay those earlier versions gave.
TEST(ImagePipeline, FramesGiveTheBytesEarlierVersionsGave)
{
    QImage frame(259, 256, QImage::Format_ARGB32);
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            frame.setPixel(x, y, qRgba(x & 255, y, (x ^ y) & 255, (x * 3 + y) & 255));
    const ImagePipeline::Cube separable(toneCube());
    ASSERT_TRUE(separable.separable());
    QByteArray data = toneCube();
    reinterpret_cast<float*>(data.data())[4 * 100] = 0.25f; // one entry off: no longer separable
    const ImagePipeline::Cube mixing(data);
    ASSERT_FALSE(mixing.separable());

    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const ImagePipeline::Cube* cube : {static_cast<const ImagePipeline::Cube*>(nullptr), &separable, &mixing})
        for (const double s : {0.0, 0.5, 1.0, 1.7, 2.0})
            for (const int width : {259, 1, 6}) {
                const QImage out = ImagePipeline::render(frame.copy(0, 0, width, 256), s, cube);
                for (int y = 0; y < out.height(); ++y)
                    hash.addData(QByteArrayView(reinterpret_cast<const char*>(out.constScanLine(y)), 4 * width));
            }
    EXPECT_EQ(hash.result().toHex().toStdString(), "29fdf67f7ea8a8fa6148b9cc3cf81750abdb072963536a2d871b2fe8c1ae16f5");
}


// Every colour of the 8-bit cube once, through the tone's separable cube and a cube that
// mixes channels and leaves the displayable range, at a saturation that passes every colour
// on to the cube and one that does not: the bytes must stay those earlier versions gave.
TEST(ImagePipeline, CubeFramesOfEveryColourGiveTheBytesEarlierVersionsGave)
{
    QImage frame(4096, 4096, QImage::Format_ARGB32);
    for (int y = 0; y < frame.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(frame.scanLine(y));
        for (int x = 0; x < frame.width(); ++x)
            line[x] = qRgba(x & 255, y & 255, (x >> 8) | (y >> 8) << 4, (x * 5 + y * 3) & 255);
    }
    const ImagePipeline::Cube separable(toneCube());
    ASSERT_TRUE(separable.separable());
    QByteArray data(ImagePipeline::cubeBytes, Qt::Uninitialized);
    float* e = reinterpret_cast<float*>(data.data());
    for (int b = 0; b < 33; ++b)
        for (int g = 0; g < 33; ++g)
            for (int r = 0; r < 33; ++r) {
                const float u = float(r) / 32, v = float(g) / 32, w = float(b) / 32;
                e[0] = 1.3f * u - 0.2f * v + 0.15f * u * w - 0.1f;
                e[1] = 0.9f * v + 0.25f * u * u - 0.3f * w * v + 0.05f;
                e[2] = 0.7f * w * w + 0.4f * u - 0.2f * v * u + 0.1f;
                e[3] = 1;
                e += 4;
            }
    const ImagePipeline::Cube mixing(data);
    ASSERT_FALSE(mixing.separable());

    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const ImagePipeline::Cube* cube : {&separable, &mixing})
        for (const double s : {1.0, 0.6}) {
            const QImage out = ImagePipeline::render(frame, s, cube);
            ASSERT_EQ(out.bytesPerLine(), 4 * out.width());
            hash.addData(QByteArrayView(reinterpret_cast<const char*>(out.constBits()), out.sizeInBytes()));
        }
    EXPECT_EQ(hash.result().toHex().toStdString(), "9781bcb32e6c2b67b9b2568d7a881a22901ae1071174b6026bc524b82badd9c6");
}


// The kernel this processor runs for the tone's cube gives the bytes of the plain one, for
// every colour, saturations that clamp either way, a matrix of another form and a table that
// maps every level elsewhere, with rows that end in a part of 32 pixels and images of different strides.
TEST(ImagePipeline, VectorKernelGivesThePlainKernelsBytes)
{
    namespace Rows = ImagePipeline::Rows;
    if (!Rows::hasAvx2()) GTEST_SKIP() << "the processor has no AVX2";
    constexpr int width = 4093, height = 4100; // every colour at least once
    std::vector<std::uint32_t> src(std::size_t(width) * height);
    for (std::size_t i = 0; i < src.size(); ++i)
        src[i] = std::uint32_t(i & 0xffffff) | std::uint32_t(i * 7 % 251) << 24;
    Rows::Levels levels;
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v) levels[c][v] = std::uint32_t((v * 151 + 89 * c + 7) & 255) << 8 * c;

    std::vector<std::uint32_t> plain(std::size_t(width) * height), vector(std::size_t(width + 3) * height);
    // Saturations, and a matrix of no saturation (each row's own entries off the diagonal).
    std::vector<std::array<std::int32_t, 9>> matrices;
    for (const double s : {-0.5, 0.0, 0.35, 1.0, 2.6}) {
        Rows::Matrix m;
        Rows::saturationMatrix(s, m);
        matrices.push_back(std::to_array(m));
    }
    matrices.push_back({70000, -3000, 1234, 500, 60000, -20000, -7, 9000, 80000});
    for (const std::array<std::int32_t, 9>& entries : matrices) {
        Rows::Matrix m;
        std::copy(entries.begin(), entries.end(), m);
        for (int y = 0; y < height; ++y)
            Rows::mixAndLevel(src.data() + std::size_t(y) * width, plain.data() + std::size_t(y) * width, width, m, levels);
        Rows::mixAndLevelAvx2({src.data(), width, vector.data(), width + 3, width, height}, m, levels);
        int wrong = 0;
        for (int y = 0; y < height && !wrong; ++y)
            for (int x = 0; x < width; ++x)
                if (plain[std::size_t(y) * width + x] != vector[std::size_t(y) * (width + 3) + x]) {
                    ADD_FAILURE() << "matrix " << &entries - matrices.data() << ": pixel " << x << ", " << y << " differs";
                    ++wrong;
                    break;
                }
    }
}

// A large frame is split into bands of rows that run at once; small frames, short frames
// and machines of one thread keep a single band.
TEST(ImagePipeline, FramesSplitIntoBandsOfWholeRows)
{
    namespace Bands = ImagePipeline::Bands;
    struct Case {
        qsizetype pixels;
        int height, threads, bands;
    };
    const qsizetype least = Bands::leastPixels;
    for (const Case& c : {Case{least - 1, 500, 8, 1}, Case{2 * least - 1, 500, 8, 1}, Case{2 * least, 500, 8, 2},
                          Case{2560 * 1440, 1440, 16, Bands::most}, Case{2560 * 1440, 1440, 3, 3},
                          Case{2560 * 1440, 1440, 1, 1}, Case{2560 * 1440, 1440, 0, 1}, Case{64 * least, 2, 16, 2}})
        EXPECT_EQ(Bands::count(c.pixels, c.height, c.threads), c.bands)
            << c.pixels << " pixels, " << c.height << " rows, " << c.threads << " threads";

    // Every row exactly once, the first band on the calling thread, the others elsewhere.
    for (const int height : {1, 3, 1373}) {
        std::vector<std::atomic<int>> visits(static_cast<std::size_t>(height));
        std::mutex lock;
        std::set<QThread*> threads;
        QThread* const caller = QThread::currentThread();
        bool callerHadTheFirst = false;
        ImagePipeline::Bands::run(height, 4096 * qsizetype(height) * 1024, [&](int first, int end) {
            for (int y = first; y < end; ++y) ++visits[std::size_t(y)];
            const std::lock_guard<std::mutex> held(lock);
            threads.insert(QThread::currentThread());
            if (first == 0) callerHadTheFirst = QThread::currentThread() == caller;
        });
        for (int y = 0; y < height; ++y) EXPECT_EQ(visits[std::size_t(y)].load(), 1) << "row " << y << " of " << height;
        const int bands = Bands::count(4096 * qsizetype(height) * 1024, height, QThread::idealThreadCount());
        EXPECT_TRUE(callerHadTheFirst);
        EXPECT_EQ(int(threads.size()) > 1, bands > 1) << height << " rows";
    }
}

// A frame split into bands gives the bytes of the same frame rendered a row at a time,
// with bands of unequal heights and every kind of cube.
TEST(ImagePipeline, BandsGiveTheBytesOfSingleRows)
{
    constexpr int width = 1531, height = 1373;
    ASSERT_GT(ImagePipeline::Bands::count(qsizetype(width) * height, height, 4), 2);
    QImage frame(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(frame.scanLine(y));
        for (int x = 0; x < width; ++x) line[x] = qRgba((x * 7 + y) & 255, (y * 3) & 255, (x ^ y) & 255, (x + 2 * y) & 255);
    }
    const ImagePipeline::Cube separable(toneCube());
    QByteArray data = toneCube();
    reinterpret_cast<float*>(data.data())[4 * 100] = 0.25f;
    const ImagePipeline::Cube mixing(data);
    for (const ImagePipeline::Cube* cube : {static_cast<const ImagePipeline::Cube*>(nullptr), &separable, &mixing}) {
        const QImage whole = ImagePipeline::render(frame, 0.6, cube);
        int wrong = 0;
        for (int y = 0; y < height && wrong < 3; ++y) {
            const QImage row = ImagePipeline::render(frame.copy(0, y, width, 1), 0.6, cube);
            if (std::memcmp(whole.constScanLine(y), row.constScanLine(0), std::size_t(4) * width) != 0) {
                ADD_FAILURE() << "row " << y << " differs";
                ++wrong;
            }
        }
    }
}

} // namespace
