// Writing the session memory: what a quit or a write during the run costs for many
// remembered displays with long curves. The memory of N displays must cost about N times
// the memory of one (linear in its size), and the quit must put the original curves back
// before it spends anything on encoding and storing.

#include "SimBench.h"

#include "core/Control.h"
#include "core/Tables.h"
#include "platform/qt/Defaults.h"
#include "platform/sim/ManualClock.h"

#include <benchmark/benchmark.h>
#include <chrono>

struct SessionBench {
    static void store(Control& c) { c.storeSession(c.sessionMemory(Control::SessionMoment::Running)); }
    static void clearStored(Control& c) { c.storedSession.clear(); }
};

namespace {

// The simulated tables, noting when the last write happened.
class TimedGamma : public Gamma {
public:
    explicit TimedGamma(Gamma& inner) : inner_(inner) {}
    quint32 capacity(DisplayID id) const override { return inner_.capacity(id); }
    DisplayError read(DisplayID id, quint32 capacity, float* r, float* g, float* b, quint32* n) const override
    {
        return inner_.read(id, capacity, r, g, b, n);
    }
    DisplayError write(DisplayID id, quint32 count, const float* r, const float* g, const float* b) override
    {
        const DisplayError e = inner_.write(id, count, r, g, b);
        lastWrite = std::chrono::steady_clock::now();
        return e;
    }
    bool keepRecord(DisplayID id, const QByteArray& bytes) override { return inner_.keepRecord(id, bytes); }
    std::optional<QByteArray> record(DisplayID id) const override { return inner_.record(id); }
    std::chrono::steady_clock::time_point lastWrite;

private:
    Gamma& inner_;
};

Platform::Services timed(Platform::Services s, TimedGamma& gamma)
{
    s.gamma = &gamma;
    return s;
}

// Every display adjusted, so each keeps a held base that the memory stores.
struct Scene {
    explicit Scene(int displays) : sim(clock), gamma(sim), platform(timed(sim.services(), gamma))
    {
        setPlatform(&platform);
        for (int i = 1; i <= displays; ++i) simbench::addDisplay(sim, DisplayID(i), 4096);
        Defaults::removePersistentDomain(QStringLiteral("SessionBench"));
        control = std::make_unique<Control>(*Defaults::suite(QStringLiteral("SessionBench")));
        control->refresh();
        std::vector<double> v = neutral;
        v[0] = 80;
        for (int i = 1; i <= displays; ++i) {
            control->select(DisplayID(i));
            control->set(v);
        }
    }
    ~Scene()
    {
        control.reset();
        setPlatform(nullptr);
    }
    ManualClock clock;
    SimDesktop sim;
    TimedGamma gamma;
    Platform platform;
    std::unique_ptr<Control> control;
};

// The memory encoded and stored (the write itself included), for N displays.
void SessionWrite(benchmark::State& state)
{
    Scene scene(int(state.range(0)));
    for (auto _ : state) {
        SessionBench::clearStored(*scene.control); // so the unchanged memory is stored again
        SessionBench::store(*scene.control);
    }
    state.SetComplexityN(state.range(0));
}

// The quit of 16 displays up to the write-back of the last original curve; the store of
// the memory that follows is not part of this time.
void QuitUntilCurvesRestored(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<Scene>(16);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        scene->control->restoreAll();
        state.PauseTiming();
        const double seconds = std::chrono::duration<double>(scene->gamma.lastWrite - start).count();
        if (seconds <= 0) state.SkipWithError("no original curve was written back");
        state.SetIterationTime(seconds);
        scene.reset();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(SessionWrite)->Arg(15)->Arg(30)->Arg(60)->Arg(120)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(QuitUntilCurvesRestored)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv) { return offscreenBenchmarkMain(argc, argv); }
