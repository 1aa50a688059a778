// A slider step's re-read of the looks page: the selected monitor shows one of 60 saved
// looks (a third of them with monitor parts), the page and the current-look label are
// shown, and each step changes the brightness, as a drag does, and runs the re-read of
// every view that observes the controller. The colour itself goes to the simulated desktop.

#include "core/Control.h"
#include "core/Tables.h"
#include "looks/ActiveLabel.h"
#include "looks/LookPanel.h"
#include "platform/qt/Defaults.h"
#include "platform/sim/ManualClock.h"
#include "platform/sim/SimDesktop.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include "OffscreenMain.h"

namespace {

// The step, out of line so that a profiler can count it alone.
[[gnu::noinline]] void stepAndReread(Control& c, const std::vector<double>& values)
{
    c.set(values);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

void LooksPageSliderStep(benchmark::State& state)
{
    ManualClock clock;
    SimDesktop sim{clock};
    Platform platform{sim.services()};
    setPlatform(&platform);
    sim.loadDefaultScene();
    {
        Control c(*Defaults::suite(QStringLiteral("LooksStepBench")));
        c.refresh();
        std::vector<Look> looks;
        for (int i = 0; i < 60; ++i) {
            std::vector<double> values = neutral;
            values[0] = 70 + i % 20;
            Look look{QUuid::createUuid(), QStringLiteral("프리셋 %1").arg(i), values, 1, std::nullopt, std::nullopt, std::nullopt};
            if (i % 3 == 0) {
                std::vector<ProfilePart> parts;
                for (const Monitor& m : *c.screens) parts.push_back({m.token, m.name, values, 1});
                look.parts = parts;
            }
            looks.push_back(std::move(look));
        }
        c.commit(looks);
        c.load(c.looks->at(3));
        c.showLooks = true;
        LookPanel page(c);
        page.resize(324, 560);
        page.show();
        ActiveLabel label(c);
        label.resize(300, 22); // as wide as in the panel, so that its texts are cut to a width
        label.show();
        QCoreApplication::processEvents();
        std::vector<double> values = *c.p;
        int step = 0;
        for (auto _ : state) {
            values[0] = 60 + step++ % 30;
            stepAndReread(c, values);
            // The repaint the re-read asks for is left out of the measure.
            state.PauseTiming();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
        if (label.stateText() != c.activeText()) state.SkipWithError("the label does not show the look's state");
    }
    setPlatform(nullptr);
}

} // namespace

BENCHMARK(LooksPageSliderStep)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

int main(int argc, char** argv) { return offscreenBenchmarkMain(argc, argv); }
