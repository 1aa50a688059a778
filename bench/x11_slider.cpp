// One slider step on a real X server: adjusting the display's base curve and writing it as
// the CRTC's gamma ramp, waiting until the server has it; beside it the same change made
// the way a shell script would, with `xrandr --gamma` as a process. The closing note gives
// the ratio.
//
// Needs an X server with RandR: QUORVEL_BENCH_DISPLAY names it, else DISPLAY. The main
// display is measured; xrandr gets its screen name, which is the connector name unless the
// monitor names itself in its EDID (QUORVEL_BENCH_OUTPUT then gives the connector). The
// display's tables are put back afterwards.

#include "core/Curve.h"
#include "core/Tables.h"
#include "platform/qt/QtScheduler.h"
#include "platform/x11/X11Desktop.h"

#include <QCoreApplication>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace {

struct Target {
    DisplayID display = 0;
    QString displayName;
    QString output;
    Curve base;
};
Target target;

void SliderStep(benchmark::State& state)
{
    std::vector<double> v = neutral;
    int step = 0;
    for (auto _ : state) {
        v[0] = 80 + (step++ % 20); // brightness moving as under a dragged slider
        const Curve out = target.base.adjusted(v);
        if (!out.write(target.display)) {
            state.SkipWithError("the gamma write failed");
            break;
        }
    }
}

void XrandrProcess(benchmark::State& state)
{
    int step = 0;
    for (auto _ : state) {
        const double g = 0.9 + 0.01 * (step++ % 20);
        QProcess p;
        p.start(QStringLiteral("xrandr"), {QStringLiteral("--display"), target.displayName, QStringLiteral("--output"),
                                           target.output, QStringLiteral("--gamma"),
                                           QStringLiteral("%1:%1:%1").arg(g)});
        if (!p.waitForFinished(10000) || p.exitCode() != 0) {
            state.SkipWithError("xrandr failed");
            break;
        }
    }
}

BENCHMARK(SliderStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(XrandrProcess)->Unit(benchmark::kMicrosecond);

// The console report, remembering each benchmark's time for the closing note.
class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (!r.error_occurred) times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    QString name = qEnvironmentVariable("QUORVEL_BENCH_DISPLAY");
    if (name.isEmpty()) name = qEnvironmentVariable("DISPLAY");
    QString error;
    std::unique_ptr<X11Desktop> desktop = name.isEmpty() ? nullptr : X11Desktop::open(name, &error);
    if (!desktop) {
        std::fprintf(stderr, "x11_slider: no X server to measure on (%s); set QUORVEL_BENCH_DISPLAY\n",
                     qPrintable(name.isEmpty() ? QStringLiteral("DISPLAY is not set") : error));
        return 1;
    }
    QtScheduler scheduler;
    Platform platform(desktop->services(scheduler));
    setPlatform(&platform);

    target.display = desktop->mainDisplayID();
    target.displayName = name;
    target.output = qEnvironmentVariable("QUORVEL_BENCH_OUTPUT");
    for (const Screen& s : desktop->screens())
        if (target.output.isEmpty() && s.screenNumber.value<DisplayID>() == target.display) target.output = s.localizedName;
    const std::optional<Curve> base = Curve::read(target.display);
    if (!base) {
        std::fprintf(stderr, "x11_slider: cannot read the gamma tables of display %u\n", target.display);
        return 1;
    }
    target.base = *base;

    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    target.base.write(target.display);
    setPlatform(nullptr);

    const auto step = reporter.times.find("SliderStep");
    const auto process = reporter.times.find("XrandrProcess");
    if (step != reporter.times.end() && process != reporter.times.end() && step->second > 0)
        std::printf("\none slider step on %s (%s): %.1f us; xrandr --gamma as a process: %.1f us; %.0f times faster\n",
                    qPrintable(name), qPrintable(target.output), step->second, process->second,
                    process->second / step->second);
    return 0;
}
