// The mode list of an output with 4000 modes, as a driver that offers every timing it can
// would report them (pairs of twins within a hundredth of a hertz among them):
//   X11ModeList   the X11 backend turning the RandR reply (the layout as read from the
//                 server) into the seam's list, each timing once;
//   ControlSelect the controller taking the display up on a refresh: the list, its texts
//                 and the de-duplicated, sorted list the mode row shows (simulated desktop).

#include "SimBench.h"

#include "core/Control.h"
#include "platform/qt/Defaults.h"
#include "platform/sim/ManualClock.h"
#include "platform/x11/X11DesktopState.h"

namespace {

constexpr int modeCount = 4000;

// Mode i: one of 200 sizes at one of 20 rates; every tenth mode repeats the timing of the
// one before it with a rate 0.001 Hz off.
DisplayMode modeNumber(int i)
{
    const int size = (i / 20) % 200;
    DisplayMode m;
    m.ioModeID = i + 1;
    m.width = m.pixelWidth = std::size_t(640 + 16 * size);
    m.height = m.pixelHeight = std::size_t(480 + 9 * size);
    const bool twin = i % 10 == 9;
    m.refreshRate = 24 + 6 * ((twin ? i - 1 : i) % 20) + (twin ? 0.001 : 0);
    return m;
}

void X11ModeList(benchmark::State& state)
{
    X11Layout layout;
    X11Layout::Output output;
    output.id = 1;
    output.connected = true;
    for (int i = 0; i < modeCount; ++i) {
        const DisplayMode m = modeNumber(i);
        layout.modes.push_back({X11Layout::Xid(m.ioModeID), quint32(m.width), quint32(m.height), m.refreshRate,
                                QStringLiteral("%1x%2").arg(m.width).arg(m.height)});
        output.modes.push_back(X11Layout::Xid(m.ioModeID));
    }
    layout.outputs.push_back(output);
    const std::optional<DisplayMode> now = modeNumber(0);
    std::size_t listed = 0;
    for (auto _ : state) {
        const std::vector<DisplayMode> modes = X11Desktop::State::modeList(layout, layout.outputs[0], 1, now);
        listed = modes.size();
        benchmark::DoNotOptimize(modes.data());
    }
    state.counters["modes listed"] = double(listed);
}

void ControlSelect(benchmark::State& state)
{
    ManualClock clock;
    SimDesktop sim(clock);
    Platform platform(sim.services());
    setPlatform(&platform);
    simbench::addDisplay(sim, 1, 1024);
    SimDisplay& d = sim.displays.back();
    d.modes.clear();
    for (int i = 0; i < modeCount; ++i) d.modes.push_back(modeNumber(i));
    d.mode = d.modes.front();
    {
        Control c(*Defaults::suite(QStringLiteral("ModeListBench")));
        c.refresh();
        for (auto _ : state) c.select(1);
        state.counters["modes shown"] = double(c.modes->size());
    }
    setPlatform(nullptr);
}

} // namespace

BENCHMARK(X11ModeList)->Unit(benchmark::kMicrosecond);
BENCHMARK(ControlSelect)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return offscreenBenchmarkMain(argc, argv); }
