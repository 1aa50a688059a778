// One slider step on a real X server, in several measures of the same run:
//   ProtocolFloor  XRRSetCrtcGamma of a ready ramp and XSync, on a connection of its own:
//                  what no client can go below;
//   RecordFloor    the same with a record of the program's size set on the root window in
//                  the same flush: the least a step that keeps its record can cost;
//   RampWrite      the backend's write of a ready curve (conversion, request, wait);
//   RecordedWrite  the same with the kept original's record queued before it, as a step
//                  of the panel writes it;
//   SliderStep     the display's base adjusted by a changed vector and written;
//   PanelStep      the panel's whole step: a mouse move of a drag on the brightness row's
//                  slider, the drag's undo entry, the ramp written and the shown panel's
//                  views re-read (painted:0); with painted:1 also their repaint (the event
//                  loop runs until idle);
//   PanelShow      the panel's first show: built, shown, mapped by the window manager,
//                  painted whole and its pixels handled by the server, then closed (run
//                  with QT_SCALE_FACTOR=2 for device pixel ratio 2);
// and, for comparison, the same change made as a shell script would, with `xrandr --gamma`
// as a process. The closing lines give each measure's ratio to the floor.
//
// Needs an X server with RandR: QUORVEL_BENCH_DISPLAY names it, else DISPLAY. The main
// display is measured; xrandr gets its screen name, which is the connector name unless the
// monitor names itself in its EDID (QUORVEL_BENCH_OUTPUT then gives the connector). The
// display's tables are put back afterwards.

#include "core/Control.h"
#include "core/Curve.h"
#include "core/KeptOriginal.h"
#include "core/Tables.h"
#include "panel/AdjustmentRow.h"
#include "panel/DefaultSlider.h"
#include "panel/PanelRoot.h"
#include "platform/qt/Defaults.h"
#include "platform/qt/EventLoopChoice.h"
#include "platform/qt/QtScheduler.h"
#include "platform/qt/WindowPixels.h"
#include "platform/x11/X11Desktop.h"
#include "support/X11Floor.h"

#include <QApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>


namespace {

struct Target {
    DisplayID display = 0;
    QString displayName;
    QString output;
    Curve base;
};
Target target;

std::vector<double> brightness(int step)
{
    std::vector<double> v = neutral;
    v[0] = 80 + (step % 20); // brightness moving as under a dragged slider
    return v;
}

// Steps of a connection of its own, each `step` of X11Floor.
void floorSteps(benchmark::State& state, void (X11Floor::*step)())
{
    const std::unique_ptr<X11Floor> floor = X11Floor::open(target.displayName, target.display);
    if (!floor) {
        state.SkipWithError("no second connection to the display's ramp");
        return;
    }
    for (auto _ : state) (floor.get()->*step)();
}

void ProtocolFloor(benchmark::State& state) { floorSteps(state, &X11Floor::step); }

void RecordFloor(benchmark::State& state) { floorSteps(state, &X11Floor::recordedStep); }

void RampWrite(benchmark::State& state)
{
    const Curve curves[2] = {target.base.adjusted(brightness(0)), target.base.adjusted(brightness(10))};
    int step = 0;
    for (auto _ : state) {
        if (!curves[step++ % 2].write(target.display)) {
            state.SkipWithError("the gamma write failed");
            break;
        }
    }
}

void RecordedWrite(benchmark::State& state)
{
    // Ready curves of 20 brightness values, and the record naming the last two of them.
    std::vector<Curve> curves;
    for (int step = 0; step < 20; ++step) curves.push_back(target.base.adjusted(brightness(step)));
    KeptOriginal kept{target.base, {brightness(19)}};
    Gamma& gamma = platform().gamma();
    int step = 0;
    for (auto _ : state) {
        const int at = step++ % 20;
        kept.showing(brightness(at));
        if (!gamma.keepRecord(target.display, kept.encode()) || !curves[std::size_t(at)].write(target.display)) {
            state.SkipWithError("the recorded gamma write failed");
            break;
        }
    }
    gamma.keepRecord(target.display, {});
}

void SliderStep(benchmark::State& state)
{
    int step = 0;
    for (auto _ : state) {
        const Curve out = target.base.adjusted(brightness(step++));
        if (!out.write(target.display)) {
            state.SkipWithError("the gamma write failed");
            break;
        }
    }
}

void sendMouse(DefaultSlider* slider, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, at, slider->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(slider, &e);
}

// The two halves of a panel step, out of line so that a profiler can count each alone
// (`valgrind --tool=callgrind`: inclusive cost per call). First the mouse move of the
// drag, which writes the ramp and records the undo entry, and the views' re-read (one
// queued call for all of them)...
[[gnu::noinline]] void moveAndReread(DefaultSlider* slider, QPointF at)
{
    sendMouse(slider, QEvent::MouseMove, at, Qt::LeftButton);
    QApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

// ...then the repaint the re-read asked for, and the flush of the window to the server.
[[gnu::noinline]] void repaint()
{
    QApplication::sendPostedEvents();
    QApplication::processEvents();
}

void PanelStep(benchmark::State& state)
{
    QTemporaryDir folder;
    const std::optional<Defaults> store = Defaults::suite(QStringLiteral("PanelStepBench"));
    Control c(*store);
    c.refresh();
    c.select(target.display);
    PanelRoot panel(c);
    panel.show();
    QApplication::processEvents();
    AdjustmentRow* row = nullptr;
    for (AdjustmentRow* r : panel.findChildren<AdjustmentRow*>())
        if (r->index() == 0) row = r;
    if (!row || !panel.isVisible()) {
        state.SkipWithError("no brightness row in the shown panel");
        return;
    }
    // A drag of the thumb: one press, then moves to places of 20 different values.
    DefaultSlider* slider = row->slider();
    // The panel's column scrolls when the screen is short for it (at ratio 2 the fixture's
    // 1920x1080 output is 540 points high and the brightness row lies below the shown part):
    // the row is scrolled into view, else its repaint would be clipped away and not measured.
    QScrollArea* column = nullptr;
    for (QWidget* w = slider->parentWidget(); w && !column; w = w->parentWidget()) column = qobject_cast<QScrollArea*>(w);
    if (column) {
        column->ensureWidgetVisible(slider, 0, 0);
        QApplication::processEvents();
    }
    if (column && !column->viewport()->rect().contains(QRect(slider->mapTo(column->viewport(), QPoint()), slider->size()))) {
        state.SkipWithError("the brightness slider is not in the shown part of the panel");
        return;
    }
    std::vector<QPointF> places;
    double last = -1;
    for (int x = 0; x < slider->width() && places.size() < 20; ++x) {
        const double v = std::round(slider->valueAt(x));
        if (v != last) places.emplace_back(x, slider->height() / 2.0);
        last = v;
    }
    if (places.size() < 2) {
        state.SkipWithError("the slider is too narrow to drag");
        return;
    }
    sendMouse(slider, QEvent::MouseButtonPress, places[0], Qt::LeftButton);
    QApplication::processEvents();
    const std::size_t undoBefore = c.history->size();
    const bool painted = state.range(0) != 0;
    std::size_t step = 1;
    for (auto _ : state) {
        moveAndReread(slider, places[step++ % places.size()]);
        if (painted) {
            repaint();
        } else {
            // The repaint the re-read asks for is left to the event loop, outside the measure.
            state.PauseTiming();
            repaint();
            state.ResumeTiming();
        }
    }
    sendMouse(slider, QEvent::MouseButtonRelease, places[step % places.size()], Qt::NoButton);
    if (c.history->size() != undoBefore) state.SkipWithError("the drag recorded more than one undo entry");
    if (*c.status != QStringLiteral("화면에 적용됨")) state.SkipWithError("the panel's change was not applied");
    c.restoreAll();
}

// Stops the event loop once the watched window had its first paint.
class FirstPaint : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            painted = true;
        return false;
    }
};

void PanelShow(benchmark::State& state)
{
    const std::optional<Defaults> store = Defaults::suite(QStringLiteral("PanelShowBench"));
    Control c(*store);
    c.refresh();
    c.select(target.display);
    for (auto _ : state) {
        auto panel = std::make_unique<PanelRoot>(c);
        FirstPaint paint;
        panel->installEventFilter(&paint);
        panel->show();
        QTimer guard; // wakes the loop when nothing comes
        guard.start(10000);
        // The paint and the flush of its pixels run in the same turn of the event loop.
        while (!paint.painted && guard.isActive()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!paint.painted || !waitForQtConnection()) {
            state.SkipWithError("the panel was not painted on the server");
            break;
        }
        panel.reset();
        QApplication::processEvents();
    }
    state.counters["ratio"] = qApp->devicePixelRatio();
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

// Seven repetitions of each, for the median and the spread on a shared machine.
BENCHMARK(ProtocolFloor)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(RecordFloor)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(RampWrite)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(RecordedWrite)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(SliderStep)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(PanelStep)->ArgName("painted")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(PanelShow)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(XrandrProcess)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

// The console report, remembering each benchmark's time for the closing lines.
class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // A single run's time, or the median of repetitions and their spread.
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const std::string& args = r.run_name.args;
            const std::string name = r.run_name.function_name + (args.empty() ? "" : "/" + args);
            if (r.run_type == Run::RT_Iteration || r.aggregate_name == "median") times[name] = r.GetAdjustedRealTime();
            if (r.aggregate_name == "stddev") spreads[name] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
    std::map<std::string, double> spreads; // standard deviations, where repeated
};

}

int main(int argc, char** argv)
{
    QString name = qEnvironmentVariable("QUORVEL_BENCH_DISPLAY");
    if (name.isEmpty()) name = qEnvironmentVariable("DISPLAY");
    if (name.isEmpty()) {
        std::fprintf(stderr, "x11_slider: no X server to measure on (DISPLAY is not set); set QUORVEL_BENCH_DISPLAY\n");
        return 1;
    }
    // The panel is shown on the measured server; its preferences go to a scratch folder.
    qputenv("DISPLAY", name.toUtf8());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    // The panel's pixels reach the server as the program sends them, on the program's loop.
    WindowPixels pixels = WindowPixels::inRequests();
    EventLoopChoice loop = EventLoopChoice::plain();
    QApplication app(argc, argv);
    pixels.connected();
    loop.made();
    benchmark::Initialize(&argc, argv);

    QString error;
    std::unique_ptr<X11Desktop> desktop = X11Desktop::open(name, &error);
    if (!desktop) {
        std::fprintf(stderr, "x11_slider: no X server to measure on (%s)\n", qPrintable(error));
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

    const auto time = [&](const char* bench) {
        const auto it = reporter.times.find(bench);
        return it == reporter.times.end() ? 0.0 : it->second;
    };
    const auto spread = [&](const char* bench) {
        const auto it = reporter.spreads.find(bench);
        return it == reporter.spreads.end() ? 0.0 : it->second;
    };
    const double floor = time("ProtocolFloor");
    std::printf("\non %s (%s, %u-entry ramps), medians ± standard deviation:\n", qPrintable(name),
                qPrintable(target.output), unsigned(target.base.rgb[0].size()));
    if (floor > 0) std::printf("  %-19s %9.1f us ± %.1f\n", "ProtocolFloor", floor, spread("ProtocolFloor"));
    for (const char* bench : {"RecordFloor", "RampWrite", "RecordedWrite", "SliderStep", "PanelStep/painted:0", "PanelStep/painted:1", "PanelShow", "XrandrProcess"})
        if (floor > 0 && time(bench) > 0)
            std::printf("  %-19s %9.1f us ± %.1f = %6.2f x the protocol floor\n", bench, time(bench), spread(bench),
                        time(bench) / floor);
    return 0;
}
