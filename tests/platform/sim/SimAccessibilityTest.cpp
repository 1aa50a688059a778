/*
 * Checks how the simulated desktop answers accessibility reads and writes, trust requests, window
 * listing, pointer calls and capture permission. The fixture loads the default scene for each
 * test, and the tests then edit sim's own state, such as its windows, trust flag and faults,
 * before calling it. An accessibility element is written as a pair of process ID and window
 * number, so {200, 1} is window 1 of process 200. Results are checked through the returned error,
 * the value handed back and the records sim keeps of writes, timeouts and prompts.
 */
#include "SimFixture.h"

namespace {

class SimAccessibility : public SimTest {
protected:
    SimAccessibility() { sim.loadDefaultScene(); }

    AXError copy(AXElement e, const char* attribute, AXValue& v)
    {
        return sim.copyAttributeValue(e, QString::fromLatin1(attribute), v);
    }
    // Searches by number instead of position, so it also works once a test has changed the list.
    // An unknown number gives a null rectangle, which fails a comparison with a real frame.
    Rect frameOf(quint64 number)
    {
        for (const SimWindow& w : sim.windows)
            if (w.number == number) return w.frame;
        return Rect::null();
    }
    // The default scene lists its windows in the order of their numbers.
    SimWindow& windowNumber(quint64 number)
    {
        // Window 1 sits at index 0. The index is not range-checked, so the number must lie between
        // 1 and the size of the list.
        SimWindow& w = sim.windows[number - 1];
        EXPECT_EQ(w.number, number);
        return w;
    }
};

TEST_F(SimAccessibility, ApplicationListsItsWindowsFrontToBack)
{
    // Window 3 also belongs to process 200, so its absence from the result below comes from this
    // flag alone.
    windowNumber(3).listedInAX = false;
    sim.windows.push_back(SimWindow{});
    // Number 9 lands at index 4, which breaks the numbering windowNumber relies on, so this window
    // is reached through back().
    sim.windows.back().number = 9;
    sim.windows.back().pid = 200;
    AXValue v;
    ASSERT_EQ(copy(sim.createApplication(200), "AXWindows", v), AXError::Success);
    EXPECT_EQ(std::get<std::vector<AXElement>>(v), (std::vector<AXElement>{{200, 1}, {200, 9}}));
    // The application exists but has no position, which is a different error from the unknown
    // process 4242 on the next line.
    EXPECT_EQ(copy(sim.createApplication(200), "AXPosition", v), AXError::AttributeUnsupported);
    EXPECT_EQ(copy(sim.createApplication(4242), "AXWindows", v), AXError::InvalidUIElement);
}

TEST_F(SimAccessibility, WindowAttributesAndMissingOnes)
{
    // A reference to the live window: the resets further down change what sim reports.
    SimWindow& w = windowNumber(1);
    w.subrole = QStringLiteral("AXDialog");
    w.fullScreen = true;
    const AXElement e{200, 1};
    AXValue v;
    ASSERT_EQ(copy(e, "AXPosition", v), AXError::Success);
    EXPECT_EQ(std::get<Point>(v), (Point{120, 90}));
    ASSERT_EQ(copy(e, "AXSize", v), AXError::Success);
    EXPECT_EQ(std::get<Size>(v), (Size{900, 600}));
    ASSERT_EQ(copy(e, "AXSubrole", v), AXError::Success);
    EXPECT_EQ(std::get<QString>(v), QStringLiteral("AXDialog"));
    ASSERT_EQ(copy(e, "AXMinimized", v), AXError::Success);
    EXPECT_FALSE(std::get<bool>(v));
    ASSERT_EQ(copy(e, "AXFullScreen", v), AXError::Success);
    EXPECT_TRUE(std::get<bool>(v));
    EXPECT_EQ(copy(e, "AXTitle", v), AXError::AttributeUnsupported);

    // These attributes are known but optional. Once empty they give NoValue, while AXTitle above
    // gives AttributeUnsupported.
    w.subrole.reset();
    w.minimized.reset();
    w.fullScreen.reset();
    for (const char* attribute : {"AXSubrole", "AXMinimized", "AXFullScreen"}) {
        EXPECT_EQ(copy(e, attribute, v), AXError::NoValue) << attribute;
        // v is reused between reads, so finding it empty shows that no earlier result is left in
        // it.
        EXPECT_TRUE(std::holds_alternative<std::monostate>(v)) << attribute;
    }
}

TEST_F(SimAccessibility, WritesMoveAndResizeWindowsUnlessTheyRefuse)
{
    const AXElement e{200, 1};
    ASSERT_EQ(sim.setAttributeValue(e, "AXPosition", Point{300, 200}), AXError::Success);
    ASSERT_EQ(sim.setAttributeValue(e, "AXSize", Size{640, 480}), AXError::Success);
    EXPECT_EQ(frameOf(1), Rect(300, 200, 640, 480));
    // The first write carries the wrong type for a position and the second a negative width. Both
    // must leave the frame as it was.
    EXPECT_EQ(sim.setAttributeValue(e, "AXPosition", Size{1, 1}), AXError::IllegalArgument);
    EXPECT_EQ(sim.setAttributeValue(e, "AXSize", Size{-1, 5}), AXError::IllegalArgument);
    EXPECT_EQ(frameOf(1), Rect(300, 200, 640, 480));

    // A window that refuses to move still reports Success for both writes, so a caller learns of
    // it only by reading the frame again.
    windowNumber(2).refusesMove = true;
    EXPECT_EQ(sim.setAttributeValue({201, 2}, "AXPosition", Point{0, 0}), AXError::Success);
    EXPECT_EQ(sim.setAttributeValue({201, 2}, "AXSize", Size{10, 10}), AXError::Success);
    EXPECT_EQ(frameOf(2), Rect(1700, 120, 1600, 1000));

    // landsAt overrides the requested position: asked for (2000, 500), the window ends up at
    // (1600, 37).
    windowNumber(3).landsAt = Point{1600, 37};
    ASSERT_EQ(sim.setAttributeValue({200, 3}, "AXPosition", Point{2000, 500}), AXError::Success);
    EXPECT_EQ(frameOf(3).origin, (Point{1600, 37}));

    // Two good writes, two malformed, two refused and one redirected make seven, kept in call
    // order, so index 1 is the 640 x 480 resize.
    ASSERT_EQ(sim.axWrites.size(), 7u); // refused and malformed writes included
    EXPECT_EQ(sim.axWrites[1].attribute, QStringLiteral("AXSize"));
    EXPECT_EQ(std::get<Size>(sim.axWrites[1].value), (Size{640, 480}));
}

TEST_F(SimAccessibility, UntrustedAndUnknownElementsAreRefused)
{
    AXValue v;
    EXPECT_EQ(copy({200, 1}, "AXPosition", v), AXError::Success);
    EXPECT_EQ(copy({200, 77}, "AXPosition", v), AXError::InvalidUIElement);
    EXPECT_EQ(copy({201, 1}, "AXPosition", v), AXError::InvalidUIElement); // window 1 is not pid 201's
    EXPECT_EQ(sim.setAttributeValue({200, 77}, "AXPosition", Point{}), AXError::InvalidUIElement);
    EXPECT_EQ(sim.setMessagingTimeout({200, 77}, 0.15f), AXError::InvalidUIElement);
    EXPECT_EQ(sim.setMessagingTimeout({200, 1}, 0.15f), AXError::Success);
    // The timeout for the unknown window 77 was rejected and is not recorded.
    ASSERT_EQ(sim.messagingTimeouts.size(), 1u);
    EXPECT_FLOAT_EQ(sim.messagingTimeouts[0].second, 0.15f);

    // The elements below are valid, so APIDisabled can come only from the missing trust.
    sim.trusted = false;
    EXPECT_EQ(copy(sim.createApplication(200), "AXWindows", v), AXError::APIDisabled);
    EXPECT_EQ(copy({200, 1}, "AXPosition", v), AXError::APIDisabled);
    EXPECT_EQ(sim.setAttributeValue({200, 1}, "AXPosition", Point{0, 0}), AXError::APIDisabled);
    EXPECT_EQ(sim.setMessagingTimeout({200, 1}, 0.15f), AXError::APIDisabled);
    EXPECT_EQ(frameOf(1), Rect(120, 90, 900, 600));
}

TEST_F(SimAccessibility, AskingForTrustShowsThePromptOnlyWhenUntrusted)
{
    EXPECT_TRUE(sim.isProcessTrustedWithOptions(true));
    EXPECT_EQ(sim.promptsShown, 0);

    sim.trusted = false;
    EXPECT_FALSE(sim.isProcessTrustedWithOptions(false));
    EXPECT_FALSE(sim.isProcessTrustedWithOptions(true));
    // The call with false showed nothing and the call with true showed one prompt.
    EXPECT_EQ(sim.promptsShown, 1);
    EXPECT_FALSE(sim.isProcessTrusted());

    // The result of the next call is not checked; what counts is that trust holds afterwards.
    sim.trustAfterPrompt = true;
    sim.isProcessTrustedWithOptions(true);
    EXPECT_EQ(sim.promptsShown, 2);
    EXPECT_TRUE(sim.isProcessTrusted());
}

TEST_F(SimAccessibility, WindowListAndApplications)
{
    // Being off screen keeps window 3 in the full list of four and drops it from the on-screen
    // list, which leaves 1, 2 and 4.
    windowNumber(3).onScreen = false;
    const auto all = sim.windowList(0, 0);
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 4u);
    EXPECT_EQ((*all)[0].number, 1u);
    EXPECT_EQ((*all)[0].ownerPID, 200);
    EXPECT_EQ((*all)[0].layer, 0);
    EXPECT_EQ((*all)[0].bounds, Rect(120, 90, 900, 600));
    EXPECT_EQ((*all)[0].ownerName, QStringLiteral("Editor"));

    const auto onScreen = sim.windowList(OnScreenOnly | ExcludeDesktopElements, 0);
    ASSERT_TRUE(onScreen);
    std::vector<quint64> numbers;
    for (const WindowInfo& w : *onScreen) numbers.push_back(w.number);
    EXPECT_EQ(numbers, (std::vector<quint64>{1, 2, 4}));

    // This fault yields no list at all, which a caller must tell apart from an empty list.
    sim.faults.windowListMissing = true;
    EXPECT_FALSE(sim.windowList(OnScreenOnly, 0));

    EXPECT_EQ(sim.activationPolicy(200), ActivationPolicy::Regular);
    EXPECT_EQ(sim.activationPolicy(300), ActivationPolicy::Accessory);
    EXPECT_FALSE(sim.activationPolicy(4242));
    sim.ownPid = 4321;
    EXPECT_EQ(sim.currentProcessId(), 4321);
}

TEST_F(SimAccessibility, PointerAndCapturePermission)
{
    sim.mouseButtons = 0b101;
    EXPECT_EQ(sim.pressedMouseButtons(), 0b101u);
    ASSERT_EQ(sim.warpCursor(Point{700, 400}), DisplayError::Success);
    EXPECT_EQ(sim.cursorPosition(), (Point{700, 400}));
    sim.captureAccess = false;
    EXPECT_FALSE(sim.capture.preflightAccess());
    // Requesting access does not grant it while captureAccess is false.
    EXPECT_FALSE(sim.capture.requestAccess());
}

} // namespace
