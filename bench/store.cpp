// The preferences store at its largest expected size: 16 displays' session memory with
// 4096-entry curves and 1000 looks. Decoding (the file, the memory and the looks, as a start
// reads them), encoding (the memory and the file), and the quit path up to the point where
// the original curves are written back (the session memory saved to disk, fsync included).
// The codecs also with 1 and 4 displays, to show how they grow. Each measure is repeated, so
// its median and spread can be told from the load of a shared machine.

#include "SimBench.h"
#include "core/Control.h"
#include "core/SavedAdjustment.h"
#include "core/Tables.h"
#include "looks/Look.h"
#include "looks/LookBook.h"
#include "platform/qt/Defaults.h"
#include "platform/qt/PropertyList.h"
#include "platform/sim/ManualClock.h"
#include "platform/sim/SimDesktop.h"


namespace {

constexpr int displays = 16;
constexpr int entries = 4096;

std::vector<double> adjusted()
{
    std::vector<double> v = neutral;
    v[1] = 20; // contrast
    v[6] = 35; // colour temperature
    return v;
}

std::map<QString, SavedAdjustment> memory(int count = displays)
{
    std::map<QString, SavedAdjustment> m;
    for (int d = 0; d < count; ++d) {
        Curve base;
        for (int c = 0; c < 3; ++c) {
            std::vector<float> table(entries);
            for (int i = 0; i < entries; ++i) table[size_t(i)] = float(i) / float(entries - 1) * (1.0f - 0.01f * float(c));
            base.rgb.push_back(std::move(table));
        }
        m[QStringLiteral("display-token-%1").arg(d)] = SavedAdjustment{adjusted(), 1.2, QUuid::createUuid(), base};
    }
    return m;
}

std::vector<Look> looks()
{
    std::vector<Look> list;
    for (int i = 0; i < 1000; ++i) {
        Look look;
        look.name = QStringLiteral("프리셋 %1").arg(i);
        look.values = adjusted();
        look.sat = 0.9;
        if (i % 3 == 1)
            look.parts = std::vector<ProfilePart>{{QStringLiteral("display-token-0"), QStringLiteral("모니터 A"), adjusted(), 1},
                                                  {QStringLiteral("display-token-1"), QStringLiteral("모니터 B"), neutral, 1.1}};
        list.push_back(std::move(look));
    }
    return list;
}

PlistValue::Dictionary store(const QByteArray& memoryBytes, const QByteArray& lookBytes)
{
    return {{QStringLiteral("lastAdjustments"), PlistValue(memoryBytes)},
            {LookBook::key, PlistValue(lookBytes)},
            {QStringLiteral("resumeLast"), PlistValue(true)},
            {QStringLiteral("restoreOriginal"), PlistValue(false)},
            {QStringLiteral("confirmChanges"), PlistValue(true)},
            {QStringLiteral("selectedChartOnly"), PlistValue(false)},
            {QStringLiteral("expandedRGB"), PlistValue(true)}};
}

void StoreDecode(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QByteArray memoryBytes = *SavedAdjustment::encodeMemory(memory(count));
    const QByteArray file = *PropertyList::encodeBinary(store(memoryBytes, *Look::encodeList(looks())));
    for (auto _ : state) {
        const std::optional<PlistValue> root = PropertyList::decode(file);
        const auto session = SavedAdjustment::decodeMemory((*root)[QStringLiteral("lastAdjustments")].toData());
        const auto list = Look::decodeList((*root)[LookBook::key].toData());
        if (session.size() != size_t(count) || !list || list->size() != 1000) state.SkipWithError("the store did not decode");
        benchmark::DoNotOptimize(session);
    }
    state.counters["file_bytes"] = double(file.size());
}

// The parts of StoreDecode on their own: the file itself (a few settings and the two data
// values), the session memory and the looks.
void StoreFileDecode(benchmark::State& state)
{
    const QByteArray memoryBytes = *SavedAdjustment::encodeMemory(memory(int(state.range(0))));
    const QByteArray file = *PropertyList::encodeBinary(store(memoryBytes, *Look::encodeList(looks())));
    for (auto _ : state) {
        const std::optional<PlistValue> root = PropertyList::decode(file);
        if (!root || (*root)[QStringLiteral("lastAdjustments")].toData().size() != memoryBytes.size())
            state.SkipWithError("the file did not decode");
        benchmark::DoNotOptimize(root);
    }
}

void SessionMemoryDecode(benchmark::State& state)
{
    const QByteArray memoryBytes = *SavedAdjustment::encodeMemory(memory(int(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(SavedAdjustment::decodeMemory(memoryBytes));
}

void LooksDecode(benchmark::State& state)
{
    const QByteArray lookBytes = *Look::encodeList(looks());
    for (auto _ : state) benchmark::DoNotOptimize(Look::decodeList(lookBytes));
}

void StoreEncode(benchmark::State& state)
{
    const auto session = memory(int(state.range(0)));
    const QByteArray lookBytes = *Look::encodeList(looks());
    for (auto _ : state) {
        const std::optional<QByteArray> memoryBytes = SavedAdjustment::encodeMemory(session);
        const std::optional<QByteArray> file = PropertyList::encodeBinary(store(*memoryBytes, lookBytes));
        if (!file) state.SkipWithError("the store did not encode");
        benchmark::DoNotOptimize(file);
    }
}

// The simulated desktop of the store's size: 16 displays with 4096-entry tables.
struct FullDesk {
    ManualClock clock;
    SimDesktop sim{clock};
    Platform platform{sim.services()};
    FullDesk()
    {
        setPlatform(&platform);
        for (DisplayID id = 1; id <= displays; ++id) simbench::addDisplay(sim, id, quint32(entries));
    }
    ~FullDesk() { setPlatform(nullptr); }
};

// The looks written to the store of `c`, and every display adjusted with its curve kept
// (the original is not written back, so every base is saved).
void fill(Control& c)
{
    c.book.write(looks());
    c.restoreOriginal = false;
    c.refresh();
    for (DisplayID id = 1; id <= displays; ++id) {
        c.select(id);
        c.set(adjusted());
    }
}

// The start a user waits on: the standard store read from disk (16 displays' memory and 1000
// looks), the session memory and the looks decoded, the displays refreshed and every memory
// taken up (the curves left adjusted on the displays agree with the retained bases).
void StartWithFullStore(benchmark::State& state)
{
    const FullDesk desk;
    {
        Control c;
        fill(c);
        c.saveSession();
    }
    for (auto _ : state) {
        Defaults::forgetLoadedDomainsForTesting();
        Control c;
        if (c.looks->size() != 1000 || c.bases.size() != size_t(displays)) state.SkipWithError("the store was not taken up");
    }
}

void QuitPathBeforeCurvesAreRestored(benchmark::State& state)
{
    const FullDesk desk;
    Control c(Defaults::suite(QStringLiteral("QuitBench")));
    fill(c);
    for (auto _ : state) c.saveSession();
    if (c.book.db.dataForKey(QStringLiteral("lastAdjustments")).size() < displays * entries * 3 * 8)
        state.SkipWithError("the session memory was not saved with its curves");
}

} // namespace

BENCHMARK(StoreDecode)->ArgName("displays")->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(StoreFileDecode)->ArgName("displays")->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(SessionMemoryDecode)->ArgName("displays")->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(LooksDecode)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(StoreEncode)->ArgName("displays")->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(StartWithFullStore)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(QuitPathBeforeCurvesAreRestored)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

int main(int argc, char** argv) { return offscreenBenchmarkMain(argc, argv); }
