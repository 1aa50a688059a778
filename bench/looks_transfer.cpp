// The looks file with 100 and 1000 looks: an import (bounded read, decode, merge and the commit
// that writes and reads back the store) into an empty list, and an export (encode,
// pretty-printed with sorted keys, and the atomic write).

#include "core/Control.h"
#include "core/Tables.h"
#include "looks/PresetFile.h"
#include "platform/qt/Defaults.h"
#include "platform/sim/ManualClock.h"
#include "platform/sim/SimDesktop.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "OffscreenMain.h"

namespace {

// Every third look has two parts, as a desk with two displays saves them.
std::vector<Look> manyLooks(int count)
{
    std::vector<Look> looks;
    for (int i = 0; i < count; ++i) {
        std::vector<double> v = neutral;
        // Brightness cycles through 50 to 99 and colour temperature through -40 to 39, so
        // neighbouring looks differ: look 85 gets 85 and -35.
        v[0] = 50 + i % 50;
        v[6] = (i % 80) - 40;
        Look look{QUuid::createUuid(), QStringLiteral("프리셋 %1").arg(i), v, 1, std::nullopt, std::nullopt, std::nullopt};
        // Counting from look 0, this gives parts to 34 of 100 looks and 334 of 1000.
        if (i % 3 == 0)
            look.parts = std::vector<ProfilePart>{{QStringLiteral("A-%1").arg(i), QStringLiteral("맥북"), v, 1},
                                                  {QStringLiteral("B-%1").arg(i), QStringLiteral("외장"), neutral, 0.9}};
        looks.push_back(std::move(look));
    }
    return looks;
}

// The simulated desktop, installed as the platform for as long as a Desk lives. Both benchmarks
// declare it before their Control, so the Control is destroyed first, with the platform still in
// place.
struct Desk {
    ManualClock clock;
    SimDesktop sim{clock};
    Platform platform{sim.services()};
    Desk()
    {
        setPlatform(&platform);
        sim.loadDefaultScene();
    }
    ~Desk() { setPlatform(nullptr); }
};

void ImportLooks(benchmark::State& state)
{
    const int count = int(state.range(0));
    Desk desk;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.json"));
    {
        // The inner block closes the file, which flushes it, before the first import reads it.
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(*PresetFile{1, manyLooks(count)}.encode());
    }
    Control c(*Defaults::suite(QStringLiteral("LooksImportBench")));
    c.refresh();
    for (auto _ : state) {
        state.PauseTiming();
        // Emptied with the timer stopped: each import then starts from no looks, and the size
        // check below can expect exactly `count`.
        c.commit({});
        state.ResumeTiming();
        c.importFile(path);
        if (c.looks->size() != size_t(count)) state.SkipWithError("the import did not add every look");
    }
}

void ExportLooks(benchmark::State& state)
{
    const int count = int(state.range(0));
    Desk desk;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.json"));
    Control c(*Defaults::suite(QStringLiteral("LooksExportBench")));
    c.refresh();
    // Committed once, outside the loop, so the measure holds the export and not the store's write.
    c.commit(manyLooks(count));
    for (auto _ : state) {
        c.exportFile(path);
        // Success is read from the status text, count included, so a change to the controller's
        // wording has to be made here too. Every pass after the first replaces the file already at
        // `path`.
        if (*c.status != QStringLiteral("프리셋 %1개 내보냄").arg(count)) state.SkipWithError("the export failed");
    }
}

} // namespace

// Each repetition calls the function anew with its own desk and folder, and only the aggregates
// over the seven are reported.
BENCHMARK(ImportLooks)->ArgName("looks")->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(ExportLooks)->ArgName("looks")->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

int main(int argc, char** argv) { return offscreenBenchmarkMain(argc, argv); }
