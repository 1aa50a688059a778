// Colour apply, recovery passes and the restore on quit.

#include "ControlFixture.h"

#include "saturation/Saturation.h"

#include <QCryptographicHash>
#include <QSignalSpy>

TEST_F(ControlTest, FirstApplyReadsTheBaseOnceAndLaterAppliesReuseIt)
{
    auto c = make();
    ASSERT_EQ(c->selected, laptop);
    const Curve original = live(laptop);
    const int reads = sim.gammaReads[laptop];

    c->set(warmer());
    EXPECT_EQ(sim.gammaReads[laptop], reads + 1);
    EXPECT_TRUE(live(laptop).agrees(original.adjusted(warmer())));
    EXPECT_EQ(*c->status, QStringLiteral("화면에 적용됨"));

    // Another program changes the tables; adjustments still start from the held base and
    // never build on one another.
    tamper(laptop);
    c->set(darker());
    c->set(darker());
    EXPECT_EQ(sim.gammaReads[laptop], reads + 1);
    EXPECT_TRUE(live(laptop).agrees(original.adjusted(darker())));
}

TEST_F(ControlTest, BackToNeutralWritesTheOriginalAndForgetsTheBase)
{
    auto c = make();
    const Curve original = live(laptop);
    c->set(warmer());
    c->set(neutral);
    EXPECT_TRUE(live(laptop).agrees(original));
    EXPECT_FALSE(c->bases.count(laptop));
    EXPECT_EQ(*c->status, QStringLiteral("화면에 적용됨"));

    // The next change reads a fresh base.
    const int reads = sim.gammaReads[laptop];
    c->set(warmer());
    EXPECT_EQ(sim.gammaReads[laptop], reads + 1);

    // Bypass with a vector shows the base and keeps it held.
    c->bypass = true;
    c->apply();
    EXPECT_TRUE(live(laptop).agrees(original));
    EXPECT_TRUE(c->paused.count(laptop));
    EXPECT_TRUE(c->bases.count(laptop));
    EXPECT_EQ(*c->status, QStringLiteral("원본 표시 중"));
}

TEST_F(ControlTest, FailingWriteKeepsTheLastGoodState)
{
    auto c = make();
    const Curve original = live(laptop);
    c->set(warmer());
    sim.faults.gammaWrite.insert(laptop);
    c->set(darker());
    EXPECT_EQ(*c->status, QStringLiteral("색상 적용 실패 · HDR 및 디스플레이 설정 확인"));
    EXPECT_EQ(c->settings.at(laptop), warmer());
    EXPECT_EQ(*c->p, darker()) << "the panel keeps what the user set";

    // Recovery restores the vector that was last written, not the one that failed.
    sim.faults.gammaWrite.clear();
    tamper(laptop);
    c->refresh();
    EXPECT_TRUE(live(laptop).agrees(original.adjusted(warmer())));
}

TEST_F(ControlTest, StreamedDisplayTakesItsVectorWithoutAnyTable)
{
    auto c = make();
    c->select(tablet);
    c->set(warmer());
    EXPECT_EQ(sim.gammaReads[tablet] + sim.gammaWrites[tablet], 0);
    EXPECT_EQ(c->streamedFX.at(tablet)->tone, warmer());
    EXPECT_EQ(c->settings.at(tablet), warmer());
    EXPECT_EQ(*c->status, QStringLiteral("Sidecar · 보정 상태는 채도 아래에서 확인하세요."));

    // Another display's vector leaves the panel's state alone.
    c->select(laptop);
    c->renderSide(tablet, darker(), true);
    EXPECT_EQ(*c->p, neutral);
    EXPECT_TRUE(c->paused.count(tablet));
}

TEST_F(ControlTest, RecoveryRewritesChangedTablesAndNamesDisplaysThatFail)
{
    auto c = make(); // its refresh queued passes at 0.4, 1.5 and 4.0 s
    const Curve laptopOriginal = live(laptop), wideOriginal = live(wide);
    c->set(warmer());
    c->select(wide);
    c->set(darker());

    tamper(laptop);
    tamper(wide);
    clock.advance(0.4);
    EXPECT_TRUE(live(laptop).agrees(laptopOriginal.adjusted(warmer())));
    EXPECT_TRUE(live(wide).agrees(wideOriginal.adjusted(darker())));

    // Displays that take the write but keep other tables.
    sim.faults.readBackDiffers = {laptop, wide};
    tamper(laptop);
    tamper(wide);
    clock.advance(1.1);
    EXPECT_EQ(*c->status, QStringLiteral("색상 재적용 실패 · Built-in Retina Display, LG ULTRAWIDE"));

    sim.faults.readBackDiffers.clear();
    clock.advance(2.5);
    EXPECT_EQ(*c->status, QStringLiteral("색상 복원 완료"));
    EXPECT_TRUE(live(laptop).agrees(laptopOriginal.adjusted(warmer())));

    // A pass that finds everything in place writes nothing and leaves other texts alone.
    c->refresh();
    c->status = QStringLiteral("다른 안내");
    const int writes = sim.gammaWrites[laptop] + sim.gammaWrites[wide];
    clock.advance(0.4);
    EXPECT_EQ(sim.gammaWrites[laptop] + sim.gammaWrites[wide], writes);
    EXPECT_EQ(*c->status, QStringLiteral("다른 안내"));
}

// A pass reads only the entries it compares. Whatever a whole read would show still
// counts: someone else's write of the very same tables needs nothing, a change of one
// compared entry is put right, and so is a display that came back under its ID with its
// tables reset.
TEST_F(ControlTest, RecoveryFindsWhatAWholeReadOfTheTablesWould)
{
    auto c = make();
    const Curve wanted = live(laptop).adjusted(warmer());
    c->set(warmer());
    c->select(wide); // so that only recovery writes the laptop's tables
    clock.advance(5);
    ASSERT_EQ(live(laptop).rgb, wanted.rgb);
    const auto writes = [&] { return sim.gammaWrites[laptop]; };

    const quint32 n = quint32(wanted.rgb[0].size());
    ASSERT_EQ(sim.write(laptop, n, wanted.rgb[0].data(), wanted.rgb[1].data(), wanted.rgb[2].data()),
              DisplayError::Success);
    int before = writes();
    c->refresh();
    EXPECT_EQ(writes(), before);

    for (const std::size_t s : {1, 11, 15}) {
        const std::size_t at = s * (n - 1) / 16;
        SCOPED_TRACE(at);
        sim.find(laptop)->gamma[1][at] -= 0.05f;
        before = writes();
        c->refresh();
        EXPECT_EQ(writes(), before + 1);
        EXPECT_EQ(live(laptop).rgb, wanted.rgb);
    }

    sim.unplug(laptop);
    sim.plug(laptop);
    c->refresh();
    EXPECT_EQ(live(laptop).rgb, wanted.rgb);
}

// Recovery keeps each display's wanted curve from one pass to the next; a new base or a
// new vector (taken up from the session memory, given back from the parked state) must
// still be what the next pass brings the display to.
TEST_F(ControlTest, RecoveryFollowsANewBaseOrVectorOfADisplay)
{
    auto c = make();
    const Curve original = live(laptop);
    c->set(warmer());
    c->select(wide); // so that only recovery, not the selection, writes the laptop's tables
    clock.advance(5); // a whole series of passes over the display showing its curve

    Curve other = original;
    for (auto& table : other.rgb)
        for (float& v : table) v *= 0.8f;
    struct Case {
        const char* what;
        Curve base;
        std::vector<double> values;
    };
    for (const Case& k : {Case{"new base", other, warmer()}, Case{"new vector", other, darker()},
                          Case{"both back", original, warmer()}}) {
        SCOPED_TRACE(k.what);
        c->bases[laptop] = k.base;
        c->settings[laptop] = k.values;
        tamper(laptop);
        c->refresh();
        EXPECT_TRUE(live(laptop).agrees(k.base.adjusted(k.values)));
    }
}

// The tables recovery writes back, bit for bit, must stay those earlier versions wrote.
TEST_F(ControlTest, RecoveryWritesTheTablesEarlierVersionsWrote)
{
    auto c = make();
    c->set(warmer());
    c->select(wide);
    c->set(darker());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (int round = 0; round < 3; ++round) {
        tamper(laptop);
        tamper(wide);
        clock.advance(round == 0 ? 0.4 : 1.5);
        for (const DisplayID id : {laptop, wide})
            for (const std::vector<float>& table : live(id).rgb)
                hash.addData(QByteArrayView(reinterpret_cast<const char*>(table.data()), qsizetype(table.size() * sizeof(float))));
    }
    EXPECT_EQ(hash.result().toHex().toStdString(), "0e295dd2a389a6c0de7b0df12cf621ac51449bcbe8ad3824bc62fef8c82ca93e");
}

TEST_F(ControlTest, NewerRefreshSilencesTheOlderRecoverySeries)
{
    auto c = make();
    c->set(warmer());
    // Each pass reads the laptop's tables once; nothing else reads them.
    const auto passes = [&] { return sim.gammaReads[laptop]; };

    c->refresh();
    clock.advance(1.0); // the first series has run its 0.4 s pass
    c->refresh();
    const int start = passes();
    clock.advance(0.45); // t = 1.45: the second series' 0.4 s pass
    EXPECT_EQ(passes(), start + 1);
    clock.advance(0.1); // t = 1.55: the first series' 1.5 s pass stays silent
    EXPECT_EQ(passes(), start + 1);
    clock.advance(1.0); // t = 2.55: the second series' 1.5 s pass
    EXPECT_EQ(passes(), start + 2);
    clock.advance(2.0); // t = 4.55: the first series' 4.0 s pass stays silent
    EXPECT_EQ(passes(), start + 2);
    clock.advance(1.0); // t = 5.55: the second series' 4.0 s pass
    EXPECT_EQ(passes(), start + 3);
    clock.advance(60);
    EXPECT_EQ(passes(), start + 3);
}

TEST_F(ControlTest, RestoreAllWritesOriginalsOnceAndEndsAllLaterWork)
{
    auto c = make();
    const Curve original = live(laptop);
    c->set(warmer());
    c->nativeFX.at(wide)->value = 0.5;

    c->restoreAll();
    EXPECT_TRUE(c->closing);
    EXPECT_TRUE(live(laptop).agrees(original));
    EXPECT_EQ(*c->nativeFX.at(wide)->value, 1.0);
    EXPECT_TRUE(scratch().object(QStringLiteral("lastAdjustments")).isData()) << "the session was saved";

    // Neither a second quit, nor a refresh, nor a queued recovery pass does anything.
    tamper(laptop);
    const int writes = sim.gammaWrites[laptop];
    c->restoreAll();
    sim.unplug(wide);
    c->refresh();
    clock.advance(10);
    EXPECT_EQ(sim.gammaWrites[laptop], writes);
    EXPECT_EQ(c->screens->size(), 3u);
}

TEST_F(ControlTest, RestoreAllLeavesAdjustedTablesWhenOriginalsAreNotRestored)
{
    auto c = make();
    const Curve original = live(laptop);
    c->set(warmer());
    c->restoreOriginal = false;
    c->restoreAll();
    EXPECT_TRUE(live(laptop).agrees(original.adjusted(warmer())));
}

// Every step of a drag replaces the last step's status clearing and asks for the memory to
// be written; neither leaves a timer per step behind to wake the program later.
TEST_F(ControlTest, DragOfSixtyStepsLeavesNoTimerPerStep)
{
    auto c = make();
    clock.advance(5); // the refresh's recovery passes and the first write of the memory
    const int before = clock.wakeups();
    std::vector<double> v = neutral;
    for (int step = 0; step < 60; ++step) {
        v[0] = 100 - step * 0.5;
        c->set(v);
        clock.advance(0.01);
    }
    clock.advance(30);
    EXPECT_EQ(*c->status, QString()) << "the status still clears";
    // The status clearing, which wakes at the first step's delay and waits again for the
    // last step's, and two writes of the memory: the new base at once, the rest of the drag
    // a second later.
    EXPECT_EQ(clock.wakeups() - before, 4);
    EXPECT_EQ(clock.pending(), 0);
}

// A step of a drag is announced once, by the write of its vector: the status line keeps
// its text, so saying it again announces nothing, but its delay starts over at every step.
// A step that ends the original's view announces that too.
TEST_F(ControlTest, ADragStepIsAnnouncedOnceAndItsStatusClearsAFullDelayAfterTheLast)
{
    auto c = make();
    std::vector<double> v = warmer();
    c->set(v);
    ASSERT_EQ(*c->status, QStringLiteral("화면에 적용됨"));
    QSignalSpy changes(c.get(), &Observable::objectWillChange);
    for (int step = 0; step < 5; ++step) {
        v[0] = 90 - step;
        changes.clear();
        c->set(v);
        EXPECT_EQ(changes.count(), 1) << "step " << step;
        clock.advance(0.3);
    }
    clock.advance(1.0); // 2.5 s after the first step, 1.3 s after the last
    EXPECT_EQ(*c->status, QStringLiteral("화면에 적용됨"));
    clock.advance(0.4);
    EXPECT_TRUE(c->status->isEmpty());

    c->bypass = true;
    c->apply();
    changes.clear();
    c->set(v);
    EXPECT_FALSE(c->bypass);
    EXPECT_EQ(*c->status, QStringLiteral("화면에 적용됨"));
    EXPECT_EQ(changes.count(), 3) << "the vector, the end of the original's view and the status";
}
