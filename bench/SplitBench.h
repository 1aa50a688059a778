/*
 * Brings a whole simulated session up in the SplitBench constructor and takes it down in the
 * destructor, so a benchmark only has to drive `clock` and look at `run`. The installed platform
 * and `Zones::shared()` are shared by the whole process, so one SplitBench should live at a time.
 * SPLIT_BENCH_MAIN supplies the Qt application around the run.
 */
#pragma once

// A live split of a 2560 x 1440 display at 70 percent on the simulated desktop, with four
// windows on other displays, for timing one tick of the split's live timers. The program's
// main for these benchmarks.

#include "core/Control.h"
#include "platform/qt/Defaults.h"
#include "platform/sim/ManualClock.h"
#include "platform/sim/SimDesktop.h"
#include "split/Zones.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

struct SplitBench {
    // Declaration order matters: `sim` is built on `clock` and `platform` on the services of
    // `sim`, so each outlives what uses it.
    ManualClock clock;
    SimDesktop sim{clock};
    Platform platform{sim.services()};
    std::unique_ptr<Control> c;
    std::shared_ptr<Zones::Run> run;

    SplitBench()
    {
        // Installed before the Control is made, which then works on the simulated desktop.
        setPlatform(&platform);
        add(2, 0, 2560, 1440);
        add(3, -1920, 1920, 1080);
        sim.apps = {SimApp{200, QStringLiteral("Editor"), ActivationPolicy::Regular}};
        for (quint64 n = 1; n <= 4; ++n) {
            SimWindow w;
            w.number = n;
            w.pid = 200;
            // Left edges run from -1500 to -600 and the last window ends at -200, so all four lie
            // on display 3 and none on the split display 2.
            w.frame = Rect(-1800 + 300.0 * double(n), 100, 400, 300);
            sim.windows.push_back(w);
        }
        sim.capture.firstFrame = QColor(30, 30, 30);
        clock.runPending();
        c = std::make_unique<Control>(*Defaults::suite(QStringLiteral("SplitBench")));
        c->refresh();
        c->selected = 2;
        Zones::shared().choose(*c, 70);
        // The split's scheduled work runs on the manual clock, so time is moved on before the run
        // is fetched.
        clock.advance(8);
        run = Zones::shared().running();
    }
    ~SplitBench()
    {
        // The split is ended while the controller and the platform still exist; the platform is
        // cleared last.
        Zones::shared().end();
        Zones::shared().terminate(0);
        c.reset();
        setPlatform(nullptr);
    }
    void add(DisplayID id, double x, double w, double h)
    {
        SimDisplay d;
        d.id = id;
        d.name = QStringLiteral("Display %1").arg(id);
        d.uuid = QUuid::createUuid();
        d.origin = {x, 0};
        d.mode = DisplayMode{qint32(id), std::size_t(w), std::size_t(h), std::size_t(w), std::size_t(h), 60};
        d.modes = {d.mode};
        // Listed first, since the gamma reset finds the display by its id.
        sim.displays.push_back(d);
        sim.resetGamma(id);
    }
};

// The environment is set before QApplication, which picks its platform plugin when constructed.
#define SPLIT_BENCH_MAIN                                                                                               \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                                                       \
        QTemporaryDir config;                                                                                          \
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());                                                            \
        QApplication app(argc, argv);                                                                                  \
        benchmark::Initialize(&argc, argv);                                                                            \
        benchmark::RunSpecifiedBenchmarks();                                                                           \
        benchmark::Shutdown();                                                                                         \
        return 0;                                                                                                      \
    }
