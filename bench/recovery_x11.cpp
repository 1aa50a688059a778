// The colour-recovery pass on a real X server, over displays that already show their
// wanted curve (one ramp fetch and one comparison per display, no write), beside the least
// a client spends fetching the same ramps with Xlib alone (GammaReadFloor). Both are
// measured for 1, 2, 4, 16 displays, as many as the server has on. The closing lines give
// each pass's ratio to its floor.
//
// Needs an X server with RandR: QUORVEL_BENCH_DISPLAY names it, else DISPLAY. The
// displays' tables are put back afterwards.

#include "core/Control.h"
#include "core/Tables.h"
#include "platform/qt/Defaults.h"
#include "platform/qt/QtScheduler.h"
#include "platform/x11/X11Desktop.h"
#include "support/X11ReadFloor.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

struct RecoveryBench {
    static void pass(Control& c) { c.recoverDisplays(); }
};

namespace {

// The backend's gamma, with its writes counted: a pass over displays that show their
// curve must write none.
class CountedGamma final : public Gamma {
public:
    explicit CountedGamma(Gamma& g) : g_(g) {}
    int writes = 0;
    quint32 capacity(DisplayID id) const override { return g_.capacity(id); }
    DisplayError read(DisplayID id, quint32 capacity, float* r, float* g, float* b, quint32* count) const override
    {
        return g_.read(id, capacity, r, g, b, count);
    }
    DisplayError readSamples(DisplayID id, quint32 capacity, quint32 parts, float* r, float* g, float* b,
                             quint32* count) const override
    {
        return g_.readSamples(id, capacity, parts, r, g, b, count);
    }
    DisplayError write(DisplayID id, quint32 count, const float* r, const float* g, const float* b) override
    {
        ++writes;
        return g_.write(id, count, r, g, b);
    }
    bool keepRecord(DisplayID id, const QByteArray& bytes) override { return g_.keepRecord(id, bytes); }
    std::optional<QByteArray> record(DisplayID id) const override { return g_.record(id); }

private:
    Gamma& g_;
};

QString serverName;
std::vector<DisplayID> shown; // the displays the server has on, in its order
CountedGamma* counted = nullptr;

void RecoveryPassX11(benchmark::State& state)
{
    const std::size_t n = std::size_t(state.range(0));
    Control c(*Defaults::suite(QStringLiteral("RecoveryX11Bench")));
    c.refresh();
    std::vector<double> v = neutral;
    v[1] = 20; // contrast
    v[6] = 35; // colour temperature
    for (std::size_t i = 0; i < n; ++i) {
        c.select(shown[i]);
        c.set(v);
    }
    RecoveryBench::pass(c); // the pass right after the changes, which works the curves out
    const int writes = counted->writes;
    for (auto _ : state) RecoveryBench::pass(c);
    if (counted->writes != writes) state.SkipWithError("a display that showed its curve was rewritten");
    if (c.status->startsWith(QStringLiteral("색상 재적용 실패"))) state.SkipWithError("a pass failed");
    c.restoreAll();
}

void GammaReadFloor(benchmark::State& state)
{
    const std::vector<unsigned long> outputs(shown.begin(), shown.begin() + state.range(0));
    const std::unique_ptr<X11ReadFloor> floor = X11ReadFloor::open(serverName, outputs);
    if (!floor) {
        state.SkipWithError("no second connection to the displays' ramps");
        return;
    }
    for (auto _ : state)
        if (!floor->step()) {
            state.SkipWithError("the server gave no ramp");
            break;
        }
}

// The console report, remembering each median for the closing lines.
class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.error_occurred || (r.run_type != Run::RT_Iteration && r.aggregate_name != "median")) continue;
            times[r.run_name.function_name + "/" + r.run_name.args] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
    serverName = qEnvironmentVariable("QUORVEL_BENCH_DISPLAY");
    if (serverName.isEmpty()) serverName = qEnvironmentVariable("DISPLAY");
    if (serverName.isEmpty()) {
        std::fprintf(stderr, "recovery_x11: no X server to measure on (DISPLAY is not set); set QUORVEL_BENCH_DISPLAY\n");
        return 1;
    }
    qputenv("DISPLAY", serverName.toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    QString error;
    std::unique_ptr<X11Desktop> desktop = X11Desktop::open(serverName, &error);
    if (!desktop) {
        std::fprintf(stderr, "recovery_x11: no X server to measure on (%s)\n", qPrintable(error));
        return 1;
    }
    QtScheduler scheduler;
    Platform::Services services = desktop->services(scheduler);
    CountedGamma gamma(*services.gamma);
    counted = &gamma;
    services.gamma = &gamma;
    Platform platform(services);
    setPlatform(&platform);
    for (DisplayID id : desktop->onlineDisplayList())
        if (desktop->capacity(id) >= 2) shown.push_back(id);

    std::vector<int> counts;
    for (int n : {1, 2, 4, 16})
        if (std::size_t(n) <= shown.size()) counts.push_back(n);
    for (int n : counts) {
        benchmark::RegisterBenchmark("GammaReadFloor", GammaReadFloor)->ArgName("displays")->Arg(n)
            ->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark("RecoveryPassX11", RecoveryPassX11)->ArgName("displays")->Arg(n)
            ->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);
    }

    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    setPlatform(nullptr);

    std::printf("\non %s (%zu displays with ramps of %u entries):\n", qPrintable(serverName), shown.size(),
                shown.empty() ? 0u : desktop->capacity(shown[0]));
    for (int n : counts) {
        const std::string args = "/displays:" + std::to_string(n);
        const double floor = reporter.times["GammaReadFloor" + args], pass = reporter.times["RecoveryPassX11" + args];
        if (floor > 0 && pass > 0)
            std::printf("  RecoveryPassX11%-12s %8.1f us = %5.2f x the read floor (%.1f us)\n", args.c_str(), pass,
                        pass / floor, floor);
    }
    return 0;
}
