// The controller's look operations on the simulated desktop: applying with read-back and
// roll-back, waiting parts, undo entries, reading the store and committing the list.

#include "core/Control.h"
#include "looks/LookBook.h"
#include "saturation/Saturation.h"

#include "DefaultSceneIds.h"
#include "SimFixture.h"

#include <functional>
#include <string>

namespace {

// The default scene's displays and their tokens.
using namespace scene;
// Drives Control's look operations against a simulated desktop and checks what reached the gamma
// tables, the controller's maps, the status line, the undo history and the store. A look is loaded
// part by part, each part finding its display by token; parts without a display wait in
// pendingDisplays until a refresh finds the monitor. Failures are injected through the simulation,
// either before planning or at the write. The fixture builds its Control on first use, so a test
// that needs a prepared desktop or store has to prepare it before calling control().
constexpr DisplayID extra = 4;
const QString extraToken = QStringLiteral("5B0F6E2D-8C41-4A7B-93D6-1E2F4A6B8C0D");
const QString goneToken = QStringLiteral("GONE");

const std::vector<double> warm = with(with(neutral, 6, 40), 1, 12);
const std::vector<double> dim = with(neutral, 0, 60);

// Each call makes a new id, so equal names still give different looks. The look's own vector stays
// neutral; whatever reaches a display must come from its parts.
Look multi(const QString& name, std::vector<ProfilePart> parts)
{
    return Look{QUuid::createUuid(), name, neutral, 1, std::move(parts), std::nullopt, std::nullopt};
}

class ControlLooks : public SimTest {
protected:
    ControlLooks()
    {
        sim.loadDefaultScene();
        SimDisplay d;
        d.id = extra;
        d.name = QStringLiteral("DELL U2720Q");
        d.uuid = QUuid(extraToken);
        d.origin = Point{4952, 0};
        d.mode = DisplayMode{31, 2560, 1440, 2560, 1440, 60};
        d.modes = {d.mode};
        sim.displays.push_back(d);
        sim.resetGamma(extra);
    }

    Control& control()
    {
        if (!control_) {
            control_ = std::make_unique<Control>(store);
            control_->refresh();
            control_->select(laptop);
        }
        return *control_;
    }
    // A reference into the simulation: changing it alters the shown table without adding to
    // gammaWrites. The id must belong to a present display, as the result of find() is
    // dereferenced.
    std::array<std::vector<float>, 3>& live(DisplayID id) { return sim.find(id)->gamma; }
    // A live table that is not the identity, so that a roll-back is seen to restore it.
    void dimLive(DisplayID id)
    {
        for (auto& table : live(id))
            for (float& v : table) v *= 0.8f;
    }
    int writes(DisplayID id) { return sim.gammaWrites[id]; }

    Defaults store = *Defaults::suite(QStringLiteral("QV.ControlLooks"));
    // Declared after store, so it is destroyed before the store it was built on.
    std::unique_ptr<Control> control_;
};

} // namespace

TEST_F(ControlLooks, AppliesConnectedPartsAndLeavesTheRestWaiting)
{
    Control& c = control();
    dimLive(wide);
    const auto wideBefore = live(wide);
    const Look look = multi(QStringLiteral("저녁"), {
        {laptopToken, "맥북", warm, 1},
        {goneToken, "외장2", neutral, 1},
        {wideToken, "외장", dim, 1},
        {sidecarToken, "아이패드", warm, 0.7},
    });
    // A leftover from some earlier look. Loading a look with parts replaces the whole waiting map,
    // so this entry has to be gone afterwards.
    c.pendingDisplays[QStringLiteral("OTHER")] = QUuid::createUuid();
    c.showLooks = true;
    c.savedLook = look.id;
    const std::size_t entries = c.history->size();

    c.load(look);

    // Three of the four tokens belong to connected displays; the part for goneToken is the one
    // that waits.
    EXPECT_EQ(*c.status, QStringLiteral("저녁 · 3/4대 적용 · 나머지는 연결 시 적용"));
    for (const auto& [id, values] : {std::pair{laptop, warm}, {wide, dim}, {sidecar, warm}}) {
        EXPECT_EQ(c.settings[id], values) << id;
        EXPECT_EQ(c.activeLooks->at(id == laptop ? laptopToken : id == wide ? wideToken : sidecarToken), look.id);
    }
    EXPECT_EQ(c.pendingDisplays, (std::map<QString, QUuid>{{goneToken, look.id}}));
    EXPECT_EQ(*c.p, warm);
    EXPECT_FALSE(c.showLooks);
    EXPECT_FALSE(c.savedLook->has_value());
    EXPECT_EQ(c.history->size(), entries + 1);

    // The wide display's target comes from the table it showed, which is now its held base.
    ASSERT_TRUE(c.bases.count(wide));
    EXPECT_EQ(c.bases[wide].rgb[0], wideBefore[0]);
    const auto shown = Curve::read(wide);
    ASSERT_TRUE(shown);
    // The target is the earlier table adjusted by dim, not dim applied to an identity table.
    EXPECT_TRUE(shown->agrees(c.bases[wide].adjusted(dim)));

    // The streamed display: no table, its saturation set, the vector handed to it.
    EXPECT_EQ(writes(sidecar), 0);
    EXPECT_EQ(c.streamedFX.at(sidecar)->value, 0.7);
    EXPECT_EQ(c.streamedFX.at(sidecar)->tone, warm);
    EXPECT_FALSE(c.paused.count(sidecar));
}

// A look without parts carries its own vector and takes no part in the waiting list, which has to
// come through unchanged.
TEST_F(ControlLooks, SingleLookGoesToTheSelectedMonitorOnly)
{
    Control& c = control();
    c.select(wide);
    c.pendingDisplays[goneToken] = QUuid::createUuid();
    const auto pending = c.pendingDisplays;
    const Look look{QUuid::createUuid(), QStringLiteral("낮"), dim, 1, std::nullopt, std::nullopt, std::nullopt};
    c.load(look);
    EXPECT_EQ(*c.status, QStringLiteral("낮 · 화면 1대 적용"));
    EXPECT_EQ(c.activeLooks.get(), (std::map<QString, QUuid>{{wideToken, look.id}}));
    EXPECT_EQ(c.settings, (std::map<DisplayID, std::vector<double>>{{wide, dim}}));
    EXPECT_EQ(writes(laptop), 0);
    EXPECT_EQ(c.pendingDisplays, pending);
}

TEST_F(ControlLooks, NeutralPartWritesOnlyWhenABaseIsHeld)
{
    Control& c = control();
    c.set(dim); // the laptop now holds a base and shows `dim`
    ASSERT_TRUE(c.bases.count(laptop));
    const Curve base = c.bases[laptop];
    // set() has written already, so the load is measured from this count rather than from zero.
    const int laptopWrites = writes(laptop);
    // A neutral part with a held base puts that base back with one write and lets it go; without a
    // base there is nothing to restore and no write.
    c.load(multi("n", {{laptopToken, "맥북", neutral, 1}, {wideToken, "외장", neutral, 1}}));
    EXPECT_EQ(writes(laptop), laptopWrites + 1);
    EXPECT_EQ(writes(wide), 0);
    EXPECT_FALSE(c.bases.count(laptop));
    EXPECT_FALSE(c.bases.count(wide));
    EXPECT_EQ(live(laptop), (std::array<std::vector<float>, 3>{base.rgb[0], base.rgb[1], base.rgb[2]}));
    EXPECT_EQ(c.settings[wide], neutral);
}

TEST_F(ControlLooks, HeldBaseIsTheStartingPointAndStays)
{
    Control& c = control();
    c.set(dim);
    const Curve base = c.bases[laptop];
    // The laptop shows base adjusted by dim at this point. Starting from that table instead of the
    // held base would stack warm on top of dim.
    c.load(multi("w", {{laptopToken, "맥북", warm, 1}}));
    EXPECT_EQ(c.bases[laptop].rgb, base.rgb);
    EXPECT_TRUE(Curve::read(laptop)->agrees(base.adjusted(warm)));
}

namespace {
struct WriteFailure {
    std::string name;
    // Called once the controller is up and the earlier state has been copied, so only the load
    // meets the fault.
    std::function<void(SimDesktop&)> fault;
    QString status;
};
class ControlLooksWriteFailure : public ControlLooks, public ::testing::WithParamInterface<WriteFailure> {};
} // namespace

TEST_P(ControlLooksWriteFailure, RollsBackEveryTouchedDisplayAndChangesNothing)
{
    Control& c = control();
    dimLive(laptop);
    const auto laptopBefore = live(laptop);
    const auto extraBefore = live(extra);
    const auto active = *c.activeLooks;
    const std::size_t entries = c.history->size();
    GetParam().fault(sim);

    // The order matters: laptop succeeds first, wide fails second, and extra shows that the run
    // stops there.
    c.load(multi("x", {{laptopToken, "맥북", warm, 0.5}, {wideToken, "외장", dim, 1}, {extraToken, "델", warm, 1}}));

    EXPECT_EQ(*c.status, GetParam().status);
    EXPECT_EQ(live(laptop), laptopBefore);   // written, verified, then put back
    EXPECT_EQ(writes(laptop), 2);
    // Both cases expect 2 here, including the one that refuses each write, so the count is of
    // attempts.
    EXPECT_EQ(writes(wide), 2);              // the failing write and its put-back
    EXPECT_EQ(writes(extra), 0);             // never reached
    EXPECT_EQ(live(extra), extraBefore);
    EXPECT_TRUE(c.settings.empty());
    EXPECT_TRUE(c.bases.empty());
    EXPECT_EQ(*c.activeLooks, active);
    EXPECT_EQ(*c.p, neutral);
    EXPECT_EQ(c.nativeFX.at(laptop)->value, 1);
    EXPECT_EQ(c.history->size(), entries);
}

// With ReadBackDiffers the put-back works and the line reports the earlier values restored; with
// the second fault wide refuses its put-back too, so the line reports that recovery failed.
INSTANTIATE_TEST_SUITE_P(
    Looks, ControlLooksWriteFailure,
    ::testing::Values(
        WriteFailure{"ReadBackDiffers", [](SimDesktop& s) { s.faults.readBackDiffers.insert(wide); },
                     QStringLiteral("색상 적용 실패 · 이전 값 복구")},
        WriteFailure{"WriteAndPutBackRefused", [](SimDesktop& s) { s.faults.gammaWrite.insert(wide); },
                     QStringLiteral("복구 실패 · 화면 설정 확인")}),
    [](const ::testing::TestParamInfo<WriteFailure>& info) { return info.param.name; });

namespace {
struct PlanFailure {
    std::string name;
    // Runs before the controller exists, so its first refresh already sees the altered desktop.
    std::function<void(SimDesktop&)> setup;
    std::vector<ProfilePart> parts;
    QString status;
};
class ControlLooksPlanFailure : public ControlLooks, public ::testing::WithParamInterface<PlanFailure> {};
} // namespace

TEST_P(ControlLooksPlanFailure, StopsBeforeAnyWrite)
{
    GetParam().setup(sim);
    Control& c = control();
    c.pendingDisplays[goneToken] = QUuid::createUuid();
    const auto pending = c.pendingDisplays;
    const std::size_t entries = c.history->size();
    c.load(multi("x", GetParam().parts));
    EXPECT_EQ(*c.status, GetParam().status);
    // Several cases begin with a valid laptop part. It must not be written either: the whole look
    // is checked, and its tables read, before the first write.
    for (DisplayID id : {laptop, wide, extra}) EXPECT_EQ(writes(id), 0) << id;
    EXPECT_TRUE(c.settings.empty());
    EXPECT_TRUE(c.activeLooks->empty());
    EXPECT_EQ(c.pendingDisplays, pending);
    EXPECT_EQ(c.history->size(), entries);
}

// ShortVector has 16 entries where 17 are needed. TwoMonitorsOneToken gives extra the identity of
// wide and reports the name saved in the part, as the token no longer picks one monitor; the
// unsupported-saturation and gamma-read failures report the connected monitor's own name.
INSTANTIATE_TEST_SUITE_P(
    Looks, ControlLooksPlanFailure,
    ::testing::Values(
        PlanFailure{"NothingConnected", [](SimDesktop&) {}, {{goneToken, "외장2", warm, 1}},
                    QStringLiteral("프리셋에 저장된 모니터가 연결되지 않았습니다.")},
        PlanFailure{"ShortVector", [](SimDesktop&) {},
                    {{laptopToken, "맥북", warm, 1}, {wideToken, "외장", std::vector<double>(16, 0), 1}},
                    QStringLiteral("저장값 오류")},
        PlanFailure{"SaturationOutOfRange", [](SimDesktop&) {}, {{wideToken, "외장", warm, 2.5}},
                    QStringLiteral("저장값 오류")},
        PlanFailure{"SameTokenTwice", [](SimDesktop&) {},
                    {{wideToken, "외장", warm, 1}, {wideToken, "외장", dim, 1}}, QStringLiteral("저장값 오류")},
        PlanFailure{"TwoMonitorsOneToken",
                    [](SimDesktop& s) { s.find(extra)->uuid = QUuid(wideToken); },
                    {{laptopToken, "맥북", warm, 1}, {wideToken, "저장된 이름", warm, 1}},
                    QStringLiteral("화면 식별 실패 · 저장된 이름")},
        PlanFailure{"NoCapturePermission", [](SimDesktop& s) { s.captureAccess = false; },
                    {{laptopToken, "맥북", warm, 1}, {wideToken, "외장", warm, 0.8}},
                    QStringLiteral("채도 적용에 화면 기록 권한이 필요합니다.")},
        PlanFailure{"DisplayWithoutSaturation", [](SimDesktop& s) { s.capture.refused = {wide}; },
                    {{laptopToken, "맥북", warm, 1}, {wideToken, "외장", warm, 0.8}},
                    QStringLiteral("채도 보정을 지원하지 않는 화면 · LG ULTRAWIDE")},
        PlanFailure{"UnreadableTable", [](SimDesktop& s) { s.faults.gammaRead.insert(extra); },
                    {{laptopToken, "맥북", warm, 1}, {extraToken, "델", warm, 1}},
                    QStringLiteral("감마 읽기 실패 · DELL U2720Q")}),
    [](const ::testing::TestParamInfo<PlanFailure>& info) { return info.param.name; });

TEST_F(ControlLooks, NoSelectedDisplayDoesNothing)
{
    Control& c = control();
    c.select(0);
    c.status = QString();
    c.load(multi("x", {{wideToken, "외장", warm, 1}}));
    EXPECT_TRUE(c.status->isEmpty());
    EXPECT_EQ(writes(wide), 0);
}

TEST_F(ControlLooks, UndoPutsBackColourMarksAndWaitingParts)
{
    Control& c = control();
    const QUuid before = QUuid::createUuid();
    // extra has no part in the look loaded below, so its mark has to come out of load and undo
    // unchanged.
    c.activeLooks = std::map<QString, QUuid>{{laptopToken, before}, {extraToken, before}};
    c.pendingDisplays = {{QStringLiteral("OTHER"), before}};
    c.set(dim);
    const Curve laptopBase = c.bases[laptop];
    // Drops whatever set() recorded, leaving the load's entry as the only one to undo.
    c.history = {};

    c.load(multi("저녁", {{laptopToken, "맥북", warm, 1}, {wideToken, "외장", warm, 1}, {goneToken, "외장2", warm, 1}}));
    ASSERT_EQ(c.history->size(), 1u);
    c.undoStep();

    EXPECT_EQ(*c.status, QStringLiteral("실행 취소 완료"));
    EXPECT_TRUE(c.history->empty()); // the undo's own apply records nothing
    EXPECT_EQ(*c.p, dim);
    // operator[] would yield an empty vector for a missing key, so this also shows that an
    // explicit neutral setting is left.
    EXPECT_EQ(c.settings[wide], neutral);
    // The undo returns to dim on the original base, not on the table the look produced.
    EXPECT_TRUE(Curve::read(laptop)->agrees(laptopBase.adjusted(dim)));
    EXPECT_EQ(c.activeLooks.get(), (std::map<QString, QUuid>{{laptopToken, before}, {extraToken, before}}));
    EXPECT_EQ(c.pendingDisplays, (std::map<QString, QUuid>{{QStringLiteral("OTHER"), before}}));
}

TEST_F(ControlLooks, NoUndoEntryForResumedAppliesOrWhileUndoing)
{
    Control& c = control();
    c.status = QStringLiteral("앞");
    const Look look = multi("x", {{laptopToken, "맥북", warm, 1}, {wideToken, "외장", dim, 1}});
    // The token limits the load to that one part; laptop is connected and has a part too, yet
    // stays untouched.
    c.load(look, wideToken);
    EXPECT_TRUE(c.history->empty());
    EXPECT_EQ(*c.status, QStringLiteral("앞")); // a resumed apply says nothing on success
    EXPECT_EQ(c.activeLooks.get(), (std::map<QString, QUuid>{{wideToken, look.id}}));
    EXPECT_EQ(writes(laptop), 0);

    // Set by hand to stand for a load made from inside undoStep(), which must not record itself.
    c.undoing = true;
    c.load(look);
    c.undoing = false;
    EXPECT_TRUE(c.history->empty());
    EXPECT_EQ(c.activeLooks->size(), 2u);
}

TEST_F(ControlLooks, WaitingPartIsAppliedWhenItsMonitorReturns)
{
    Control& c = control();
    sim.unplug(extra);
    c.refresh();
    Look look = multi("저녁", {{laptopToken, "맥북", warm, 1}, {extraToken, "델", dim, 1}});
    // The look has to be in the list: a resumed part finds its look by the id kept in
    // pendingDisplays.
    ASSERT_TRUE(c.commit({look}));
    c.load(look);
    EXPECT_EQ(*c.status, QStringLiteral("저녁 · 1/2대 적용 · 나머지는 연결 시 적용"));
    EXPECT_EQ(c.pendingDisplays, (std::map<QString, QUuid>{{extraToken, look.id}}));
    const std::size_t entries = c.history->size();

    sim.plug(extra);
    c.refresh();
    EXPECT_TRUE(c.pendingDisplays.empty());
    EXPECT_EQ(c.activeLooks->at(extraToken), look.id);
    EXPECT_EQ(c.settings[extra], dim);
    EXPECT_TRUE(Curve::read(extra)->agrees(c.bases[extra].adjusted(dim)));
    EXPECT_EQ(c.history->size(), entries);

    // A waiting look deleted meanwhile: the entry goes, nothing is applied.
    c.pendingDisplays[wideToken] = QUuid::createUuid();
    c.refresh();
    EXPECT_TRUE(c.pendingDisplays.empty());
    EXPECT_EQ(writes(wide), 0);
}

TEST_F(ControlLooks, CommitRecordsOneUndoEntryPerChange)
{
    Control& c = control();
    const Look a = multi("a", {{laptopToken, "맥북", warm, 1}});
    const Look b{QUuid::createUuid(), "b", dim, 1, std::nullopt, std::nullopt, std::nullopt};
    ASSERT_TRUE(c.commit({a, b}));
    const auto activeThen = std::map<QString, QUuid>{{laptopToken, b.id}};
    // Both maps are filled before the deletion is committed, because the entry keeps them as they
    // stand at that moment.
    c.activeLooks = activeThen;
    c.pendingDisplays = {{goneToken, a.id}};
    ASSERT_TRUE(c.commit({a, b})); // no change: written, no entry
    EXPECT_EQ(c.history->size(), 1u);

    ASSERT_TRUE(c.commit({a}));     // b deleted
    // Emptied by hand after the commit, so that only the undo can bring them back.
    c.activeLooks = std::map<QString, QUuid>{};
    c.pendingDisplays.clear();
    EXPECT_EQ(c.history->size(), 2u);
    EXPECT_EQ(*c.looks, (std::vector<Look>{a}));

    c.undoStep();
    EXPECT_EQ(*c.looks, (std::vector<Look>{a, b}));
    // The undo goes through the store as well, not just the list in memory.
    EXPECT_EQ(*LookBook{store}.items(), (std::vector<Look>{a, b}));
    EXPECT_EQ(c.activeLooks.get(), activeThen);
    EXPECT_EQ(c.pendingDisplays, (std::map<QString, QUuid>{{goneToken, a.id}}));
    EXPECT_EQ(c.history->size(), 1u);
}

TEST_F(ControlLooks, UndoOfCommitStaysWhenItsCommitIsRefused)
{
    Control& c = control();
    ASSERT_TRUE(c.commit({multi("a", {})}));
    // Makes commit() refuse. The undo step then has to keep its entry, so that it can be tried
    // again.
    c.bookError = true;
    c.undoStep();
    EXPECT_EQ(*c.status, QStringLiteral("프리셋을 읽을 수 없습니다."));
    EXPECT_EQ(c.history->size(), 1u);
    EXPECT_EQ(c.looks->size(), 1u);
}

TEST_F(ControlLooks, UnreadableStoreIsProtected)
{
    store.set(LookBook::key, PlistValue(QByteArray("[{\"broken\"")));
    // A legacy key with 13 numbers. While the list cannot be read it must stay where it is, as
    // migration removes the key.
    store.set(QStringLiteral("preset.") + laptopToken, PlistValue(PlistValue::Array(13, PlistValue(0.0))));
    Control& c = control(); // its refresh has read the store already
    EXPECT_TRUE(c.bookError);

    c.readLooks();
    EXPECT_TRUE(c.bookError);
    EXPECT_EQ(*c.status, QStringLiteral("프리셋 읽기 실패 · 기존 자료를 보호하고 있습니다."));
    EXPECT_FALSE(c.commit({multi("new", {})}));
    EXPECT_EQ(*c.status, QStringLiteral("프리셋을 읽을 수 없습니다."));
    EXPECT_EQ(store.dataForKey(LookBook::key), QByteArray("[{\"broken\""));
    EXPECT_TRUE(store.object(QStringLiteral("preset.") + laptopToken).isValid());
    EXPECT_TRUE(c.looks->empty());

    // Once the bytes read again, the flag clears and the legacy keys migrate.
    store.set(LookBook::key, PlistValue(QByteArray("[]")));
    auto legacy = neutral;
    legacy.resize(13);
    PlistValue::Array values;
    for (double v : legacy) values.emplace_back(v);
    store.set(QStringLiteral("preset.") + laptopToken, PlistValue(values));
    c.readLooks();
    EXPECT_FALSE(c.bookError);
    ASSERT_EQ(c.looks->size(), 1u);
    EXPECT_EQ(c.looks->front().name, QStringLiteral("기존 · Built-in Retina Display"));
    EXPECT_FALSE(store.object(QStringLiteral("preset.") + laptopToken).isValid());
}

TEST_F(ControlLooks, UnreadableStoreIsToldAfterEveryRefresh)
{
    const QString told = QStringLiteral("프리셋 읽기 실패 · 기존 자료를 보호하고 있습니다.");
    store.set(LookBook::key, PlistValue(QByteArray("[{\"broken\"")));
    Control c(store);
    c.refresh(); // start-up
    EXPECT_TRUE(c.bookError);
    EXPECT_EQ(*c.status, told);

    // Emptied so that the message found after the next refresh is a new one.
    c.status = QString();
    sim.unplug(wide); // a display change
    c.refresh();
    EXPECT_EQ(*c.status, told);
    EXPECT_EQ(store.dataForKey(LookBook::key), QByteArray("[{\"broken\""));
}

// A part waiting for its monitor is resumed at the refresh that finds the store unreadable:
// whether it applies or fails, the line keeps telling of the store.
TEST_F(ControlLooks, UnreadableStoreStaysToldWhenAWaitingPartResumes)
{
    const QString told = QStringLiteral("프리셋 읽기 실패 · 기존 자료를 보호하고 있습니다.");
    for (const bool tableReads : {true, false}) {
        SCOPED_TRACE(tableReads ? "the part applies" : "the part fails");
        store.set(LookBook::key, PlistValue(QByteArray("[]")));
        sim.faults.gammaRead.clear();
        // A new controller for each round; the previous one has seen the unreadable store.
        control_.reset();
        Control& c = control();
        sim.unplug(extra);
        c.refresh();
        const Look look = multi("저녁", {{laptopToken, "맥북", warm, 1}, {extraToken, "델", dim, 1}});
        ASSERT_TRUE(c.commit({look}));
        c.load(look);
        ASSERT_EQ(c.pendingDisplays.count(extraToken), 1u);

        // Broken only after the commit and the load, which need a readable list; the resumed part
        // then relies on the look the controller already holds.
        store.set(LookBook::key, PlistValue(QByteArray("[{\"broken\"")));
        if (!tableReads) sim.faults.gammaRead.insert(extra);
        sim.plug(extra);
        c.refresh();
        EXPECT_TRUE(c.bookError);
        EXPECT_TRUE(c.pendingDisplays.empty()); // the part was tried
        // count() comes first so that operator[] does not insert an entry for a display that has
        // none.
        EXPECT_EQ(c.settings.count(extra) && c.settings[extra] == dim, tableReads);
        EXPECT_EQ(*c.status, told);
        sim.unplug(extra);
    }
}

TEST_F(ControlLooks, SnapshotAndAvailableTokens)
{
    Control& c = control();
    c.set(warm);
    c.settings[wide] = dim;
    c.streamedFX.at(sidecar)->value = 0.3;
    EXPECT_EQ(c.snapshot(c.screens->at(0)).values, warm);
    const auto monitorOf = [&](DisplayID id) {
        return *std::find_if(c.screens->begin(), c.screens->end(), [id](const Monitor& m) { return m.id == id; });
    };
    const ProfilePart w = c.snapshot(monitorOf(wide));
    EXPECT_EQ(w, (ProfilePart{wideToken, "LG ULTRAWIDE", dim, 1}));
    EXPECT_EQ(c.snapshot(monitorOf(sidecar)).sat, 0.3);
    // No setting exists for this display, so the snapshot falls back to neutral.
    EXPECT_EQ(c.snapshot(monitorOf(extra)).values, neutral);

    EXPECT_EQ(c.availableTokens(), (std::set<QString>{laptopToken, wideToken, sidecarToken, extraToken}));
    // One display is inactive, the other offline; either is enough to drop its token. No refresh
    // follows, so the answer comes from the desktop, not from the stored screens.
    sim.find(wide)->active = false;
    sim.find(extra)->online = false;
    EXPECT_EQ(c.availableTokens(), (std::set<QString>{laptopToken, sidecarToken}));
}

TEST_F(ControlLooks, ClearActiveForgetsOneMonitorsLook)
{
    Control& c = control();
    const QUuid shown = QUuid::createUuid();
    c.activeLooks = std::map<QString, QUuid>{{laptopToken, shown}, {wideToken, shown}};
    // No display has this id, so there is no token to clear and the map stays whole.
    c.clearActive(999);
    EXPECT_EQ(c.activeLooks->size(), 2u);
    // Both monitors show the same look, so clearing must go by token, not by look id.
    c.clearActive(laptop);
    EXPECT_EQ(c.activeLooks.get(), (std::map<QString, QUuid>{{wideToken, shown}}));
}
