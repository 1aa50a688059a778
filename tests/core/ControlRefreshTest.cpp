// Display refresh and selection: parking the state of displays that go, giving it back when
// they return, one saturation object per display of the right kind, the mode list.

#include "ControlFixture.h"

#include "core/DisplayModeText.h"
#include "saturation/Saturation.h"

#include <QSignalSpy>

TEST_F(ControlTest, UnpluggedSelectedDisplayIsParkedAndGivenBackOnReturn)
{
    auto c = make();
    const Curve original = live(wide);
    c->select(wide);
    c->set(warmer());
    c->nativeFX.at(wide)->value = 0.6;

    sim.unplug(wide);
    c->refresh();
    EXPECT_EQ(c->selected, laptop);
    EXPECT_FALSE(c->bases.count(wide));
    EXPECT_FALSE(c->settings.count(wide));
    EXPECT_FALSE(c->nativeFX.count(wide));
    EXPECT_FALSE(c->watchers.count(wide));

    // The display comes back with the tables its hardware resets to.
    sim.plug(wide);
    c->refresh();
    EXPECT_EQ(c->selected, laptop) << "the selection stays where it is";
    ASSERT_TRUE(c->bases.count(wide));
    EXPECT_TRUE(c->bases.at(wide).agrees(original));
    EXPECT_EQ(c->settings.at(wide), warmer());
    // The value before the object was stopped, not the 1 that stopping leaves.
    EXPECT_EQ(*c->nativeFX.at(wide)->value, 0.6);
    EXPECT_TRUE(live(wide).agrees(original.adjusted(warmer()))) << "recovery puts the colour back";
    EXPECT_FALSE(live(wide).agrees(original));
}

TEST_F(ControlTest, DisplayUnderNewIdKeepsItsStateAndSelection)
{
    auto c = make();
    c->select(wide);
    c->set(warmer());
    c->bypass = true;
    c->apply();
    c->nativeFX.at(wide)->value = 0.7;

    sim.find(wide)->id = 7;
    c->refresh();
    EXPECT_EQ(c->selected, 7u);
    EXPECT_EQ(c->settings.at(7), warmer());
    EXPECT_TRUE(c->bases.count(7));
    EXPECT_TRUE(c->paused.count(7));
    EXPECT_TRUE(*c->bypass);
    EXPECT_EQ(*c->nativeFX.at(7)->value, 0.7);
    EXPECT_FALSE(c->settings.count(wide) || c->bases.count(wide) || c->paused.count(wide) || c->nativeFX.count(wide));
}

TEST_F(ControlTest, DisplayReturningAsStreamedStartsAfresh)
{
    auto c = make();
    c->select(wide);
    c->set(warmer());

    sim.unplug(wide);
    c->refresh();
    sim.find(wide)->name = QStringLiteral("Sidecar Display");
    sim.plug(wide);
    c->refresh();

    EXPECT_FALSE(c->nativeFX.count(wide));
    ASSERT_TRUE(c->streamedFX.count(wide));
    EXPECT_TRUE(c->streamedFX.at(wide)->isSide);
    EXPECT_EQ(*c->streamedFX.at(wide)->value, 1.0);
    EXPECT_FALSE(c->settings.count(wide));
    EXPECT_FALSE(c->bases.count(wide));
}

TEST_F(ControlTest, EveryDisplayHasOneSaturationObjectOfItsKindAndForwardsChanges)
{
    auto c = make();
    EXPECT_EQ(c->nativeFX.size(), 2u);
    EXPECT_TRUE(c->nativeFX.count(laptop) && c->nativeFX.count(wide));
    ASSERT_EQ(c->streamedFX.size(), 1u);
    EXPECT_TRUE(c->streamedFX.at(tablet)->isSide);
    EXPECT_EQ(c->watchers.size(), 3u);

    // A second refresh replaces the subscriptions instead of adding to them.
    c->refresh();
    QSignalSpy changes(c.get(), &Observable::objectWillChange);
    c->nativeFX.at(wide)->value = 0.5;
    c->streamedFX.at(tablet)->value = 0.5;
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(ControlTest, ModeListKeepsOneModePerSizeAndRateSortedByWidth)
{
    // A twin of the current mode (another number, the same size and rate) listed first.
    SimDisplay* d = sim.find(wide);
    DisplayMode twin = d->mode;
    twin.ioModeID = 19;
    d->modes.insert(d->modes.begin(), twin);

    auto c = make();
    c->select(wide);
    std::vector<qint32> listed;
    for (const DisplayMode& m : *c->modes) listed.push_back(m.ioModeID);
    // 512 points is too narrow; 640 stays; the current mode wins over its twin.
    EXPECT_EQ(listed, (std::vector<qint32>{17, 16, 15, 14, 13, 11, 12}));
    ASSERT_TRUE(c->current->has_value());
    EXPECT_EQ((*c->current)->ioModeID, 11);

    c->select(0);
    EXPECT_TRUE(c->modes->empty());
    EXPECT_FALSE(c->current->has_value());
    EXPECT_EQ(*c->p, neutral);
}

TEST_F(ControlTest, SelectingLoadsTheDisplayStateAndWritesOnlyWithAHeldBase)
{
    auto c = make();
    c->select(wide);
    c->set(warmer());
    c->settings[laptop] = darker(); // a vector without a held base

    const int writes = sim.gammaWrites[laptop];
    c->select(laptop);
    EXPECT_EQ(*c->p, darker());
    EXPECT_EQ(sim.gammaWrites[laptop], writes);

    c->windowNote = QStringLiteral("note");
    c->select(laptop);
    EXPECT_EQ(*c->windowNote, QStringLiteral("note")) << "the same display keeps the note";
    c->select(wide);
    EXPECT_TRUE(c->windowNote->isEmpty());
    EXPECT_EQ(*c->p, warmer());
}

// A refresh after an outside change and a selection put the display's colour back without
// telling of an apply nobody made; a failure to put it back is still told.
TEST_F(ControlTest, RefreshAndSelectionReapplyWithoutAnnouncingIt)
{
    auto c = make();
    c->select(wide);
    c->set(warmer());
    ASSERT_EQ(*c->status, QStringLiteral("화면에 적용됨"));
    c->status = QString();

    const int writes = sim.gammaWrites[wide];
    for (SimDisplay& d : sim.displays)
        if (d.id == wide) d.origin.y += 120;
    c->refresh();
    EXPECT_GT(sim.gammaWrites[wide], writes) << "the colour went back on";
    EXPECT_EQ(*c->status, QString());

    c->select(laptop);
    c->select(wide);
    EXPECT_EQ(*c->status, QString());

    sim.faults.gammaWrite.insert(wide);
    c->select(wide);
    EXPECT_EQ(*c->status, QStringLiteral("색상 적용 실패 · HDR 및 디스플레이 설정 확인"));
}
