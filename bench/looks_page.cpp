// The looks page of the main panel opening with 1000 saved looks: the card, its three
// sections and one row per look built, their posted work done, and painted once.

#include "core/Control.h"
#include "core/Tables.h"
#include "looks/LookPanel.h"
#include "platform/qt/Defaults.h"
#include "platform/sim/ManualClock.h"
#include "platform/sim/SimDesktop.h"

#include <QApplication>
#include <QPixmap>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "OffscreenMain.h"

namespace {

void OpenLooksPageWithThousandLooks(benchmark::State& state)
{
    ManualClock clock;
    SimDesktop sim{clock};
    Platform platform{sim.services()};
    setPlatform(&platform);
    sim.loadDefaultScene();
    {
        Control c(*Defaults::suite(QStringLiteral("LooksPageBench")));
        c.refresh();
        std::vector<Look> looks;
        for (int i = 0; i < 1000; ++i) {
            Look look{QUuid::createUuid(), QStringLiteral("프리셋 %1").arg(i), neutral, 1, std::nullopt, std::nullopt, std::nullopt};
            if (i % 3 == 0) look.parts = std::vector<ProfilePart>{{QStringLiteral("A"), QStringLiteral("맥북"), neutral, 1}};
            looks.push_back(std::move(look));
        }
        c.commit(looks);
        for (auto _ : state) {
            auto* page = new LookPanel(c);
            page->resize(324, 560);
            page->show();
            // Opened: its posted layout and re-read work done, then painted.
            QCoreApplication::processEvents();
            QPixmap shot = page->grab();
            benchmark::DoNotOptimize(shot.cacheKey());
            state.PauseTiming();
            delete page;
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
    }
    setPlatform(nullptr);
}

} // namespace

BENCHMARK(OpenLooksPageWithThousandLooks)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv) { return offscreenBenchmarkMain(argc, argv); }
