// One watchdog tick of a split on a real X server, where the halves are two RandR monitors:
// the output's bounds and one monitor listing compared with what the split made.
//
// Needs an X server with RandR 1.5: QUORVEL_BENCH_DISPLAY names it, else DISPLAY. The main
// output is split at 70 percent for the run and the monitors are deleted afterwards.

#include "SplitBench.h"
#include "core/Control.h"
#include "platform/qt/Defaults.h"
#include "platform/sim/ManualClock.h"
#include "platform/x11/X11Desktop.h"
#include "split/Zones.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

void SplitWatchdogTickOnX11(benchmark::State& state)
{
    const QString name = qEnvironmentVariable("QUORVEL_BENCH_DISPLAY", qEnvironmentVariable("DISPLAY"));
    QString error;
    std::unique_ptr<X11Desktop> desktop = X11Desktop::open(name, &error);
    if (!desktop) {
        state.SkipWithError(qPrintable(QStringLiteral("no X server: ") + error));
        return;
    }
    ManualClock clock;
    Platform platform(desktop->services(clock));
    setPlatform(&platform);
    {
        Control c(*Defaults::suite(QStringLiteral("SplitBenchX11")));
        c.refresh();
        c.selected = platform.displays().mainDisplayID();
        Zones::shared().choose(c, 70);
        const std::shared_ptr<Zones::Run> run = Zones::shared().running();
        if (!run) {
            state.SkipWithError(qPrintable(QStringLiteral("the split did not start: ") + c.status.get()));
        } else {
            for (auto _ : state) Zones::shared().watchdogTick(run);
            if (!Zones::shared().active) state.SkipWithError("the tick ended the split");
        }
        Zones::shared().end();
        Zones::shared().terminate(0);
    }
    setPlatform(nullptr);
}

} // namespace

BENCHMARK(SplitWatchdogTickOnX11)->Unit(benchmark::kMicrosecond);

SPLIT_BENCH_MAIN
