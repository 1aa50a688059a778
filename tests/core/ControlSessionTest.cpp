// The session memory across quit and relaunch. Each run is the application's own
// controller over the standard store (the fixture's preferences folder is fresh per test);
// the desktop and its live tables carry over between runs as a real machine's would.

#include "ControlFixture.h"

#include "core/SavedAdjustment.h"
#include "looks/LookBook.h"
#include "platform/qt/HandBuiltPlist.h"
#include "platform/qt/PropertyList.h"
#include "saturation/Saturation.h"

#include <cmath>

namespace {

const QString memoryKey = QStringLiteral("lastAdjustments");

void setSetting(const char* key, bool value)
{
    Defaults::standard().set(QString::fromLatin1(key), PlistValue(value));
}

// The stored memory, decoded.
PlistValue::Dictionary storedMemory()
{
    const std::optional<PlistValue> root =
        PropertyList::decode(Defaults::standard().object(memoryKey).toData());
    return root ? root->toDictionary() : PlistValue::Dictionary{};
}

} // namespace

class ControlSessionTest : public ControlTest {
protected:
    // A launch of the application: the preferences are read from disk again.
    std::unique_ptr<Control> launch()
    {
        Defaults::forgetLoadedDomainsForTesting();
        return std::make_unique<Control>();
    }
    void quit(std::unique_ptr<Control>& c)
    {
        c->restoreAll();
        c.reset();
    }

    // First run: the laptop is adjusted, the wide display's saturation is lowered.
    void firstRun()
    {
        auto c = launch();
        c->select(laptop);
        c->set(warmer());
        c->nativeFX.at(wide)->value = 0.5;
        quit(c);
    }
};

TEST_F(ControlSessionTest, ResumeLastBringsBackValuesAndSaturation)
{
    setSetting("resumeLast", true);
    const Curve original = live(laptop);
    firstRun();
    EXPECT_TRUE(live(laptop).agrees(original)) << "originals are restored at quit by default";

    auto c = launch();
    EXPECT_EQ(c->settings.at(laptop), warmer());
    EXPECT_EQ(*c->nativeFX.at(wide)->value, 0.5);
    ASSERT_EQ(c->selected, laptop);
    EXPECT_EQ(*c->p, warmer());
    EXPECT_TRUE(live(laptop).agrees(original.adjusted(warmer())));
    EXPECT_TRUE(c->waitingSession.empty());
}

TEST_F(ControlSessionTest, RetainedBaseComesBackWithoutResumeLast)
{
    setSetting("restoreOriginal", false);
    const Curve original = live(laptop);
    firstRun();
    EXPECT_TRUE(live(laptop).agrees(original.adjusted(warmer()))) << "the adjusted tables stay on";

    auto c = launch();
    ASSERT_TRUE(c->bases.count(laptop));
    EXPECT_TRUE(c->bases.at(laptop).agrees(original)) << "the base from before the adjustment";
    EXPECT_EQ(c->settings.at(laptop), warmer());
    EXPECT_EQ(*c->nativeFX.at(wide)->value, 1.0) << "saturation needs resumeLast";

    // Back to neutral shows the display's real original, not the adjusted tables.
    c->set(neutral);
    EXPECT_TRUE(live(laptop).agrees(original));
}

// Without a record on the server, a retained base comes back where the display still
// shows its adjustment, judged by the entries an agreement compares: a change between
// them does not count, one at a compared entry does.
TEST_F(ControlSessionTest, RetainedBaseIsJudgedByTheComparedEntriesAlone)
{
    setSetting("restoreOriginal", false);
    const Curve original = live(laptop);
    const std::size_t firstCompared = (original.rgb[0].size() - 1) / 16;
    struct Case {
        const char* what;
        std::size_t entry;
        float change;
        bool taken;
    };
    const Case cases[] = {
        {"the adjustment as it was", 0, 0.0f, true},
        {"an entry between compared ones", firstCompared + 1, 0.3f, true},
        {"a compared entry", firstCompared, 0.3f, false},
        {"a compared entry, within the tolerance", firstCompared, 0.01f, true},
    };
    for (const Case& k : cases) {
        for (int ch = 0; ch < 3; ++ch) sim.find(laptop)->gamma[std::size_t(ch)] = original.rgb[std::size_t(ch)];
        firstRun();
        sim.records.clear();
        float& entry = sim.find(laptop)->gamma[1][k.entry];
        entry = std::min(1.0f, entry + k.change);
        ASSERT_EQ(live(laptop).agrees(original.adjusted(warmer())), k.taken) << k.what;
        auto c = launch();
        EXPECT_EQ(c->bases.count(laptop), k.taken ? 1u : 0u) << k.what;
        c.reset();
    }
}

TEST_F(ControlSessionTest, NothingResumesWithoutResumeLastOrRetainedBase)
{
    firstRun();
    EXPECT_EQ(storedMemory().size(), 3u) << "every connected display is written";

    auto c = launch();
    EXPECT_TRUE(c->settings.empty());
    EXPECT_TRUE(c->bases.empty());
    EXPECT_EQ(*c->nativeFX.at(wide)->value, 1.0);
}

TEST_F(ControlSessionTest, DamagedEntryIsSkippedWhileTheOthersSurvive)
{
    setSetting("resumeLast", true);
    const SavedAdjustment laptopEntry{warmer(), 0.8, std::nullopt, std::nullopt};
    // A streamed display never has its tables read, also not to check a retained base.
    const SavedAdjustment tabletEntry{darker(), 1.0, std::nullopt, live(tablet)};
    const SavedAdjustment awayEntry{darker(), 1.2, std::nullopt, std::nullopt};
    PlistValue::Dictionary damaged{{QStringLiteral("values"), PlistValue(QStringLiteral("not a list"))},
                                   {QStringLiteral("saturation"), PlistValue(1.0)}};
    PlistValue::Dictionary root{
        {QStringLiteral("37D8832A-2D66-02CA-B9F7-8F30A301B230"), laptopEntry.encode()},
        {QStringLiteral("9C1E5B7A-4F02-4E61-A8D3-2B6F0C7E91A4"), PlistValue(damaged)},
        {QStringLiteral("E4A7C0D2-61B8-4F3E-9D25-7A0B18C6F3E9"), tabletEntry.encode()},
        {QStringLiteral("AWAY"), awayEntry.encode()},
    };
    Defaults::standard().set(memoryKey, PlistValue(*PropertyList::encodeBinary(PlistValue(root))));

    auto c = launch();
    EXPECT_EQ(c->settings.at(laptop), warmer());
    EXPECT_EQ(*c->nativeFX.at(laptop)->value, 0.8);
    EXPECT_FALSE(c->settings.count(wide));
    EXPECT_EQ(c->settings.at(tablet), darker());
    EXPECT_FALSE(c->bases.count(tablet));
    EXPECT_EQ(sim.gammaReads[tablet] + sim.gammaWrites[tablet], 0);
    EXPECT_EQ(c->waitingSession.count(QStringLiteral("AWAY")), 1u);

    quit(c);
    const PlistValue::Dictionary stored = storedMemory();
    ASSERT_EQ(stored.size(), 4u);
    const std::optional<SavedAdjustment> away = SavedAdjustment::decode(stored.at(QStringLiteral("AWAY")));
    ASSERT_TRUE(away);
    EXPECT_EQ(away->values, darker());
    EXPECT_EQ(away->saturation, 1.2);
    EXPECT_TRUE(SavedAdjustment::decode(stored.at(QStringLiteral("9C1E5B7A-4F02-4E61-A8D3-2B6F0C7E91A4"))))
        << "the damaged entry is replaced by the display's current state";
}

TEST_F(ControlSessionTest, HostileMemoryInAGoodStoreCostsOnlyTheMemory)
{
    // The memory inside an otherwise sound preferences file: a NUL in a display token,
    // references that would expand to millions of values, nesting thousands of levels deep.
    std::vector<QByteArray> doubling{dictOf({1}, {2}), utf16("tok")};
    for (quint32 i = 3; i <= 25; ++i) doubling.push_back(arrayOf({i, i}));
    doubling.push_back(QByteArray("\x23\x3f\xf0\0\0\0\0\0\0", 9));
    std::vector<QByteArray> deep{dictOf({1}, {2}), utf16("tok")};
    for (quint32 i = 3; i < 5000; ++i) deep.push_back(arrayOf({i}));
    deep.push_back(arrayOf({}));
    const std::vector<std::pair<const char*, QByteArray>> hostile = {
        {"NUL in a token", handBuilt({dictOf({1}, {2}), utf16(QStringLiteral("tok") + QChar(u'\0')), arrayOf({})})},
        {"shared references", handBuilt(doubling)},
        {"deep nesting", handBuilt(deep)},
    };
    for (const auto& [what, bytes] : hostile) {
        SCOPED_TRACE(what);
        QDir(QFileInfo(Defaults::standard().filePath()).absolutePath()).removeRecursively();
        Defaults::forgetLoadedDomainsForTesting();
        setSetting("resumeLast", true);
        Look kept;
        kept.name = QStringLiteral("보존");
        kept.values = warmer();
        ASSERT_TRUE(LookBook{Defaults::standard()}.write({kept}));
        Defaults::standard().set(memoryKey, PlistValue(bytes));

        auto c = launch();
        EXPECT_TRUE(c->waitingSession.empty());
        EXPECT_TRUE(*c->resumeLast);
        ASSERT_EQ(c->looks->size(), 1u);
        EXPECT_TRUE(c->looks->front() == kept);
        const QString folder = QFileInfo(Defaults::standard().filePath()).absolutePath();
        EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*.unreadable-*")}, QDir::Files).isEmpty());

        // Quitting writes a fresh, sound memory of the connected displays.
        c->select(laptop);
        c->set(warmer());
        quit(c);
        const PlistValue::Dictionary stored = storedMemory();
        EXPECT_EQ(stored.size(), 3u);
        auto next = launch();
        EXPECT_EQ(next->settings.at(laptop), warmer());
        quit(next);
    }
}

TEST_F(ControlSessionTest, UnpluggedDisplayIsSavedFromItsParkedState)
{
    const Curve original = live(wide);
    setSetting("resumeLast", true);
    setSetting("restoreOriginal", false);
    auto c = launch();
    c->select(wide);
    c->set(warmer());
    sim.unplug(wide);
    clock.runPending(); // the screen change reaches the application's controller
    ASSERT_EQ(c->screens->size(), 2u);
    quit(c);

    const std::optional<SavedAdjustment> saved =
        SavedAdjustment::decode(storedMemory().at(QStringLiteral("9C1E5B7A-4F02-4E61-A8D3-2B6F0C7E91A4")));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->values, warmer());
    ASSERT_TRUE(saved->retainedBase) << "nothing wrote its original back while it was away";
    EXPECT_TRUE(saved->retainedBase->agrees(original));
}

// An output that is off when the program quits keeps the adjusted tables it had; the next
// start must not take them for its original. One that comes back with fresh tables keeps
// those.
TEST_F(ControlSessionTest, DisplayOffAtQuitGetsItsOriginalBackNextTime)
{
    const Curve original = live(wide);
    for (const bool comesBackAdjusted : {true, false}) {
        SCOPED_TRACE(comesBackAdjusted ? "back with the adjusted tables" : "back with fresh tables");
        Defaults::standard().remove(memoryKey);
        sim.resetGamma(wide);
        {
            auto c = launch();
            c->select(wide);
            c->set(warmer());
            sim.unplug(wide);
            clock.runPending();
            ASSERT_EQ(c->screens->size(), 2u);
            quit(c); // "restore original" on: the displays still there get theirs
        }
        sim.plug(wide); // fresh tables
        if (comesBackAdjusted) {
            ASSERT_TRUE(original.adjusted(warmer()).write(wide));
        }
        const Curve shown = live(wide);

        auto c = launch();
        clock.advance(5); // the recovery passes
        quit(c);
        EXPECT_TRUE(live(wide).agrees(comesBackAdjusted ? original : shown))
            << "the quit shows the display's true original";
    }
}

// A run that never reaches its quit (killed, crashed): the memory written while it ran
// still lets the next start tell the original tables from the adjusted ones left behind.
TEST_F(ControlSessionTest, CrashedRunLeavesTheOriginalRecoverable)
{
    const Curve original = live(laptop);
    std::vector<double> dim = neutral;
    dim[0] = 56; // brightness

    // Table: whether the last adjustments are resumed.
    for (const bool resume : {true, false}) {
        SCOPED_TRACE(resume ? "resumeLast on" : "resumeLast off");
        sim.resetGamma(laptop);
        Defaults::standard().remove(memoryKey);
        setSetting("resumeLast", resume);

        // A clean run leaves the memory of the dimmed laptop, as any earlier quit would.
        {
            auto c = launch();
            c->select(laptop);
            c->set(dim);
            quit(c);
        }
        // The run that crashes: with resumeLast on it dims the laptop from that memory,
        // else the user dims it again.
        {
            auto c = launch();
            c->select(laptop);
            if (!resume) c->set(dim);
            clock.advance(Control::sessionWriteDelay);
            ASSERT_TRUE(live(laptop).agrees(original.adjusted(dim)));
            c.reset(); // no quit
        }
        ASSERT_TRUE(live(laptop).agrees(original.adjusted(dim))) << "the adjusted tables stay on";

        auto c = launch();
        ASSERT_TRUE(c->bases.count(laptop));
        EXPECT_TRUE(c->bases.at(laptop).agrees(original)) << "the original, not the dimmed tables";
        EXPECT_EQ(c->settings.at(laptop), dim);
        clock.advance(5); // the recovery passes
        EXPECT_TRUE(live(laptop).agrees(original.adjusted(dim))) << "56 % stays 56 %, not 56 % of 56 %";
        quit(c);
        EXPECT_TRUE(live(laptop).agrees(original)) << "restore original brings back the true original";
        // At a clean quit with "restore original" on the base is not kept.
        const std::optional<SavedAdjustment> entry =
            SavedAdjustment::decode(storedMemory().at(QStringLiteral("37D8832A-2D66-02CA-B9F7-8F30A301B230")));
        ASSERT_TRUE(entry);
        EXPECT_FALSE(entry->retainedBase);
    }
}

// A run killed at any moment after a change, before or after the memory caught up with
// it: the next start still knows the original, shows the values on the screen, and its
// quit puts the original back.
TEST_F(ControlSessionTest, RunKilledRightAfterAChangeLeavesTheOriginalKnown)
{
    // An original that is not the identity ramp, so that taking it again would show.
    Curve original;
    for (int c = 0; c < 3; ++c) {
        std::vector<float> table(1024);
        for (std::size_t j = 0; j < table.size(); ++j)
            table[j] = float(std::pow(double(j) / 1023.0, 1.1 + 0.1 * c));
        original.rgb.push_back(table);
    }
    std::vector<double> kept = neutral, deep = neutral, slight = neutral;
    kept[0] = 60;
    deep[0] = 35;
    slight[0] = 99.5; // so close to the original that the two agree
    std::vector<double> darkest = neutral;
    darkest[0] = 15;  // brightness
    darkest[3] = -70; // gain: the tables end far below what an original may end at

    struct Case {
        const std::vector<double>* last; // the change the run is killed after
        bool resume;
        bool earlierChangeSaved; // 60 % kept by a clean quit, then 35 % and the kill
        int killAfter;           // 0: at once, 1: after one turn, 2: after the memory write
    };
    for (const Case& k : {Case{&deep, true, false, 0}, Case{&deep, false, false, 0}, Case{&deep, true, true, 0},
                          Case{&deep, false, true, 0}, Case{&deep, false, true, 1}, Case{&deep, true, false, 1},
                          Case{&deep, false, true, 2}, Case{&slight, false, false, 0}, Case{&slight, true, true, 1},
                          Case{&darkest, false, false, 0}, Case{&darkest, true, true, 2}}) {
        SCOPED_TRACE(testing::Message() << "last " << k.last->at(0) << " %, resume " << k.resume
                                        << ", earlier change saved " << k.earlierChangeSaved << ", kill after "
                                        << k.killAfter);
        const std::vector<double>& last = *k.last;
        for (int c = 0; c < 3; ++c) sim.find(laptop)->gamma[std::size_t(c)] = original.rgb[std::size_t(c)];
        Defaults::standard().remove(memoryKey);
        setSetting("resumeLast", k.resume);
        setSetting("restoreOriginal", !k.earlierChangeSaved);
        if (k.earlierChangeSaved) {
            auto c = launch();
            c->select(laptop);
            c->set(kept);
            quit(c);
            ASSERT_TRUE(live(laptop).agrees(original.adjusted(kept)));
            setSetting("restoreOriginal", true);
        }
        {
            auto c = launch();
            c->select(laptop);
            c->set(last);
            if (k.killAfter >= 1) clock.runPending();
            if (k.killAfter >= 2) clock.advance(Control::sessionWriteDelay);
            c.reset(); // killed: no quit
        }
        ASSERT_TRUE(live(laptop).agrees(original.adjusted(last)));
        if (k.last == &darkest) {
            ASSERT_LT(live(laptop).rgb[0].back(), 0.1f);
        }

        auto c = launch();
        ASSERT_TRUE(c->bases.count(laptop));
        EXPECT_TRUE(c->bases.at(laptop).agrees(original)) << "the original, not the adjusted tables";
        EXPECT_EQ(c->settings.at(laptop), last) << "the panel shows what the screen shows";
        clock.advance(5); // the recovery passes
        EXPECT_TRUE(live(laptop).agrees(original.adjusted(last))) << "35 % stays 35 %";
        quit(c);
        EXPECT_TRUE(live(laptop).sameTables(original)) << "restore original brings back the very original";
        EXPECT_FALSE(sim.records.count(laptop)) << "nothing left to undo";
    }
}

// Tables someone else set while the program was not running are the display's original
// from then on; the record of the killed run is dropped.
TEST_F(ControlSessionTest, TablesChangedWhileNotRunningAreTheNewOriginal)
{
    std::vector<double> dim = neutral;
    dim[0] = 50;
    {
        auto c = launch();
        c->select(laptop);
        c->set(dim);
        c.reset(); // killed
    }
    ASSERT_TRUE(sim.records.count(laptop));
    tamper(laptop);
    const Curve theirs = live(laptop);

    auto c = launch();
    EXPECT_FALSE(sim.records.count(laptop));
    EXPECT_FALSE(c->bases.count(laptop));
    c->select(laptop);
    c->set(dim);
    quit(c);
    EXPECT_TRUE(live(laptop).agrees(theirs));
}

// The memory is written once for a burst of changes, after the burst, and a change taken
// back before the write costs no write at all.
TEST_F(ControlSessionTest, MemoryIsWrittenSoonAfterChangesOncePerBurst)
{
    auto c = launch();
    clock.advance(Control::sessionWriteDelay);
    const QByteArray before = Defaults::standard().dataForKey(memoryKey);
    c->select(laptop);
    std::vector<double> v = neutral;
    v[0] = 99;
    c->set(v);
    EXPECT_EQ(Defaults::standard().dataForKey(memoryKey), before) << "nothing is written during the step";
    // The laptop's original was taken just now: it is stored on the next turn.
    clock.runPending();
    const QByteArray withBase = Defaults::standard().dataForKey(memoryKey);
    EXPECT_NE(withBase, before);
    for (int step = 0; step < 60; ++step) {
        v[0] = 98 - step * 0.5;
        c->set(v);
        clock.runPending();
    }
    EXPECT_EQ(Defaults::standard().dataForKey(memoryKey), withBase) << "nothing is written during the drag";
    clock.advance(Control::sessionWriteDelay);
    const std::optional<SavedAdjustment> entry =
        SavedAdjustment::decode(storedMemory().at(QStringLiteral("37D8832A-2D66-02CA-B9F7-8F30A301B230")));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->values, v);
    ASSERT_TRUE(entry->retainedBase) << "restore original is on, yet a crash must not lose the base";
    EXPECT_TRUE(entry->retainedBase->agrees(c->bases.at(laptop)));
}
