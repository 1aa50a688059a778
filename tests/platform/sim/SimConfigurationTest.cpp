/*
 * Checks display configuration as a transaction: begin hands out a handle, the configure calls
 * queue steps under it, and complete applies them together or cancel drops them. A transaction
 * that is completed, cancelled or failed takes no further calls. The tests compare bounds, modes
 * and mirroring before and after, and read sim.transactions to see the recorded steps and state.
 * Flags in sim.faults make chosen calls fail, which shows what is left behind after each kind of
 * failure.
 */
#include "SimFixture.h"

namespace {

class SimConfiguration : public SimTest {
protected:
    SimConfiguration() { sim.loadDefaultScene(); }

    DisplayConfig beginOk()
    {
        // Zero stands for no handle, so starting from it makes the check below prove that begin
        // supplied one.
        DisplayConfig config = 0;
        EXPECT_EQ(sim.begin(config), DisplayError::Success);
        EXPECT_NE(config, 0u);
        return config;
    }
    // The display must exist, because the result of find is dereferenced unchecked. A missing mode
    // is reported as a failure and gives a default mode, so the test runs on instead of stopping
    // here.
    DisplayMode offered(DisplayID id, qint32 ioModeID)
    {
        for (const DisplayMode& m : sim.find(id)->modes)
            if (m.ioModeID == ioModeID) return m;
        ADD_FAILURE() << "no mode " << ioModeID;
        return {};
    }
    // Lists the rectangles in the order of the online displays, so two results are equal only if
    // both order and geometry are unchanged.
    std::vector<Rect> allBounds() const
    {
        std::vector<Rect> r;
        for (DisplayID id : sim.onlineDisplayList()) r.push_back(sim.bounds(id));
        return r;
    }
};

TEST_F(SimConfiguration, StepsTakeEffectOnlyAtCompletionAndAllTogether)
{
    const DisplayConfig config = beginOk();
    // Display 2 goes below the laptop and the laptop switches to a larger mode.
    ASSERT_EQ(sim.configureOrigin(config, 2, 0, 1169), DisplayError::Success);
    // The laptop's new mode is 1800 x 1169, so y = 1169 puts display 2 right under it only when
    // both steps apply. With the old height of 982 there would be a gap.
    ASSERT_EQ(sim.configureMode(config, 1, offered(1, 3)), DisplayError::Success);
    // Both steps are queued by now, yet the bounds still show the old arrangement.
    EXPECT_EQ(sim.bounds(1), Rect(0, 0, 1512, 982));
    EXPECT_EQ(sim.bounds(2), Rect(1512, 0, 3440, 1440));
    ASSERT_EQ(sim.transactions.size(), 1u);
    ASSERT_EQ(sim.transactions[0].steps.size(), 2u);
    EXPECT_EQ(sim.transactions[0].steps[0].kind, SimConfigStep::Origin);
    EXPECT_EQ(sim.transactions[0].steps[1].kind, SimConfigStep::Mode);

    ASSERT_EQ(sim.complete(config, ConfigureOption::ForSession), DisplayError::Success);
    EXPECT_EQ(sim.bounds(1), Rect(0, 0, 1800, 1169));
    EXPECT_EQ(sim.bounds(2), Rect(0, 1169, 3440, 1440));
    EXPECT_EQ(sim.currentMode(1)->ioModeID, 3);
    EXPECT_EQ(sim.transactions[0].state, SimTransaction::Completed);
    EXPECT_EQ(sim.transactions[0].option, ConfigureOption::ForSession);
    // A finished transaction takes no more steps.
    EXPECT_NE(sim.configureOrigin(config, 2, 0, 0), DisplayError::Success);
    EXPECT_NE(sim.complete(config, ConfigureOption::ForSession), DisplayError::Success);
}

TEST_F(SimConfiguration, CancelDropsEveryStep)
{
    const std::vector<Rect> before = allBounds();
    const DisplayConfig config = beginOk();
    // Both steps would visibly change the arrangement, so equal bounds afterwards prove they were
    // dropped.
    ASSERT_EQ(sim.configureOrigin(config, 2, -3440, 0), DisplayError::Success);
    ASSERT_EQ(sim.configureMirror(config, 3, 1), DisplayError::Success);
    ASSERT_EQ(sim.cancel(config), DisplayError::Success);
    EXPECT_EQ(allBounds(), before);
    EXPECT_FALSE(sim.isInMirrorSet(3));
    EXPECT_EQ(sim.transactions.back().state, SimTransaction::Cancelled);
    // Cancelling is final: the handle can be neither completed nor cancelled a second time.
    EXPECT_NE(sim.complete(config, ConfigureOption::ForSession), DisplayError::Success);
    EXPECT_NE(sim.cancel(config), DisplayError::Success);
}

TEST_F(SimConfiguration, BadStepsAreRefusedAndNotRecorded)
{
    const DisplayConfig config = beginOk();
    DisplayMode foreign = offered(2, 11); // a mode of another display
    // Each step is wrapped in a function so that it runs in the loop below. The functions refer to
    // config and foreign by reference, so both must stay alive until the loop ends.
    struct Case {
        const char* what;
        std::function<DisplayError()> step;
    } cases[] = {
        {"unknown handle", [&] { return sim.configureOrigin(config + 99, 1, 0, 0); }},
        {"no handle", [&] { return sim.configureMode(0, 1, offered(1, 2)); }},
        {"origin of an unknown display", [&] { return sim.configureOrigin(config, 42, 0, 0); }},
        {"mode of an unknown display", [&] { return sim.configureMode(config, 42, foreign); }},
        {"mode the display does not offer", [&] { return sim.configureMode(config, 1, foreign); }},
        {"mirror of an unknown display", [&] { return sim.configureMirror(config, 42, 1); }},
        {"mirror onto an unknown master", [&] { return sim.configureMirror(config, 2, 42); }},
        {"mirror onto itself", [&] { return sim.configureMirror(config, 2, 2); }},
    };
    for (const Case& c : cases) EXPECT_NE(c.step(), DisplayError::Success) << c.what;
    // A refused step leaves no trace and does not spoil the transaction, which stays open for good
    // steps.
    EXPECT_TRUE(sim.transactions.back().steps.empty());
    EXPECT_EQ(sim.transactions.back().state, SimTransaction::Open);
}

TEST_F(SimConfiguration, BeginFaults)
{
    // The value 77 is a leftover that begin must overwrite with 0 even when it fails.
    DisplayConfig config = 77;
    sim.faults.begin = true;
    EXPECT_NE(sim.begin(config), DisplayError::Success);
    EXPECT_EQ(config, 0u);
    sim.faults.begin = false;
    // Here begin reports Success but gives no handle, so a caller has to check the handle as well
    // as the result.
    sim.faults.beginNoHandle = true;
    config = 77;
    EXPECT_EQ(sim.begin(config), DisplayError::Success);
    EXPECT_EQ(config, 0u);
    // Neither kind of fault leaves a transaction on record.
    EXPECT_TRUE(sim.transactions.empty());
}

TEST_F(SimConfiguration, FailingOriginStepThenCancelLeavesTheArrangement)
{
    const std::vector<Rect> before = allBounds();
    // The index counts origin steps from zero, so 1 makes the second one fail.
    sim.faults.originFailsAt = 1;
    const DisplayConfig config = beginOk();
    EXPECT_EQ(sim.configureOrigin(config, 1, 0, 0), DisplayError::Success);
    EXPECT_NE(sim.configureOrigin(config, 2, 1512, 100), DisplayError::Success);
    EXPECT_EQ(sim.configureOrigin(config, 3, -1366, 100), DisplayError::Success); // only the second fails
    // A failed step leaves the transaction open, so it can and must still be cancelled by the
    // caller to end it.
    ASSERT_EQ(sim.cancel(config), DisplayError::Success);
    EXPECT_EQ(allBounds(), before);

    // The count starts again with every transaction.
    const DisplayConfig next = beginOk();
    EXPECT_EQ(sim.configureOrigin(next, 1, 0, 0), DisplayError::Success);
    EXPECT_NE(sim.configureOrigin(next, 2, 1512, 100), DisplayError::Success);
}

TEST_F(SimConfiguration, FailingCompletionAppliesNothingAndClosesTheTransaction)
{
    const std::vector<Rect> before = allBounds();
    sim.faults.complete = true;
    const DisplayConfig config = beginOk();
    // Mode 14 and the new origin are both valid, so nothing but the injected fault can stop the
    // completion.
    ASSERT_EQ(sim.configureMode(config, 2, offered(2, 14)), DisplayError::Success);
    ASSERT_EQ(sim.configureOrigin(config, 2, 1512, 200), DisplayError::Success);
    EXPECT_NE(sim.complete(config, ConfigureOption::Permanently), DisplayError::Success);
    EXPECT_EQ(allBounds(), before);
    EXPECT_EQ(sim.currentMode(2)->ioModeID, 11);
    EXPECT_EQ(sim.transactions.back().state, SimTransaction::Failed);
    // A failed completion has already closed the transaction, unlike a failed step, so there is
    // nothing left to cancel.
    EXPECT_NE(sim.cancel(config), DisplayError::Success);
}

TEST_F(SimConfiguration, TheMainDisplayIsTheOneAtTheOrigin)
{
    const DisplayConfig config = beginOk();
    ASSERT_EQ(sim.configureOrigin(config, 2, 0, 0), DisplayError::Success);
    // The displays are laid side by side to the left of display 2: the laptop starts at -1512, its
    // own width, and display 3 at -1512 - 1366 = -2878.
    ASSERT_EQ(sim.configureOrigin(config, 1, -1512, 0), DisplayError::Success);
    ASSERT_EQ(sim.configureOrigin(config, 3, -2878, 0), DisplayError::Success);
    ASSERT_EQ(sim.complete(config, ConfigureOption::Permanently), DisplayError::Success);
    EXPECT_EQ(sim.mainDisplayID(), 2u);
    EXPECT_EQ(sim.mainScreen()->screenNumber.toUInt(), 2u);
}

TEST_F(SimConfiguration, WithNobodyAtTheOriginTheFormerMainIsShiftedBack)
{
    const DisplayConfig config = beginOk();
    // This leaves no display at (0, 0). The whole arrangement is then moved by (-100, -50) to
    // bring the former main display back, so display 2 goes from 1512 to 1412 and display 3 from
    // -1366 to -1466, both at y = -50.
    ASSERT_EQ(sim.configureOrigin(config, 1, 100, 50), DisplayError::Success);
    ASSERT_EQ(sim.complete(config, ConfigureOption::ForSession), DisplayError::Success);
    EXPECT_EQ(sim.mainDisplayID(), 1u);
    EXPECT_EQ(sim.bounds(1), Rect(0, 0, 1512, 982));
    EXPECT_EQ(sim.bounds(2), Rect(1412, -50, 3440, 1440));
    EXPECT_EQ(sim.bounds(3), Rect(-1466, -50, 1366, 1024));
}

TEST_F(SimConfiguration, MirroringPutsTheMirrorAtItsMastersOriginWithoutAScreen)
{
    DisplayConfig config = beginOk();
    // Mirroring is applied before origins, so the mirror's own origin step has no effect.
    ASSERT_EQ(sim.configureOrigin(config, 3, 5000, 0), DisplayError::Success);
    ASSERT_EQ(sim.configureMirror(config, 3, 2), DisplayError::Success);
    ASSERT_EQ(sim.complete(config, ConfigureOption::ForSession), DisplayError::Success);
    EXPECT_TRUE(sim.isInMirrorSet(3));
    EXPECT_TRUE(sim.isInMirrorSet(2));
    EXPECT_FALSE(sim.isInMirrorSet(1));
    EXPECT_EQ(sim.mirrorsDisplay(3), 2u);
    // The master belongs to the mirror set but mirrors nothing itself, so mirrorsDisplay gives 0
    // for it while isInMirrorSet is true.
    EXPECT_EQ(sim.mirrorsDisplay(2), 0u);
    // Display 3 sits at its master's origin and not at the requested x = 5000.
    EXPECT_EQ(sim.bounds(3).origin, sim.bounds(2).origin);
    EXPECT_EQ(sim.screens().size(), 2u);
    for (const Screen& s : sim.screens()) EXPECT_NE(s.screenNumber.toUInt(), 3u);

    // Ending the mirroring and placing the display in the same transaction.
    config = beginOk();
    // A master of 0 ends the mirroring. As this is applied before origins, the origin step that
    // follows takes effect in the same completion.
    ASSERT_EQ(sim.configureMirror(config, 3, 0), DisplayError::Success);
    ASSERT_EQ(sim.configureOrigin(config, 3, -1366, 0), DisplayError::Success);
    ASSERT_EQ(sim.complete(config, ConfigureOption::ForSession), DisplayError::Success);
    EXPECT_FALSE(sim.isInMirrorSet(2));
    EXPECT_EQ(sim.mirrorsDisplay(3), 0u);
    EXPECT_EQ(sim.bounds(3), Rect(-1366, 0, 1366, 1024));
    EXPECT_EQ(sim.screens().size(), 3u);
}

TEST_F(SimConfiguration, MirroringAMirrorShowsTheRootMaster)
{
    DisplayConfig config = beginOk();
    ASSERT_EQ(sim.configureMirror(config, 3, 2), DisplayError::Success);
    // When display 3 was pointed at display 2, that was not a mirror yet. The chain is resolved at
    // completion, so display 3 reports display 1 as its master.
    ASSERT_EQ(sim.configureMirror(config, 2, 1), DisplayError::Success);
    ASSERT_EQ(sim.complete(config, ConfigureOption::ForSession), DisplayError::Success);
    EXPECT_EQ(sim.mirrorsDisplay(3), 1u);
    EXPECT_EQ(sim.mirrorsDisplay(2), 1u);

    // A cycle cannot be completed.
    config = beginOk();
    // The step is accepted by itself; the ring from 1 to 3 and back to 1 is found at completion,
    // and display 1 is left mirroring nothing.
    ASSERT_EQ(sim.configureMirror(config, 1, 3), DisplayError::Success);
    EXPECT_NE(sim.complete(config, ConfigureOption::ForSession), DisplayError::Success);
    EXPECT_EQ(sim.mirrorsDisplay(1), 0u);
}

TEST_F(SimConfiguration, ADisplayGoneBeforeCompletionSpoilsTheTransaction)
{
    const DisplayConfig config = beginOk();
    ASSERT_EQ(sim.configureOrigin(config, 1, 0, 0), DisplayError::Success);
    ASSERT_EQ(sim.configureOrigin(config, 3, 0, 982), DisplayError::Success);
    sim.unplug(3);
    // Taken after unplugging, so the comparison covers just the failed completion.
    const Rect laptop = sim.bounds(1);
    EXPECT_NE(sim.complete(config, ConfigureOption::ForSession), DisplayError::Success);
    EXPECT_EQ(sim.bounds(1), laptop);
    // An unplugged display still reports its last bounds, and the requested (0, 982) was not
    // applied to it.
    EXPECT_EQ(sim.bounds(3), Rect(-1366, 0, 1366, 1024));
}

} // namespace
