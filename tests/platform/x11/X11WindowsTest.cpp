// Windows and Accessibility over EWMH on the real server, with a test client window that
// jwm manages.

#include "X11ServerTest.h"

#include <QCoreApplication>

namespace {

// Gives nullopt both when the read fails and when the value holds another type than T, so
// comparing the result with an expected value fails in either case and covers the attribute's type
// too.
template <typename T>
std::optional<T> attribute(X11Desktop& desktop, const AXElement& e, const char* name)
{
    AXValue v;
    if (desktop.copyAttributeValue(e, QString::fromLatin1(name), v) != AXError::Success) return std::nullopt;
    const T* t = std::get_if<T>(&v);
    return t ? std::optional<T>(*t) : std::nullopt;
}

}

TEST_F(X11ServerTest, TestClientIsListedWithItsFrameAndMovesToAnotherDisplay)
{
    const qint64 pid = QCoreApplication::applicationPid();
    // No owner is passed, so the window carries this process's pid, which the checks on ownerPID
    // and on the application element below rely on.
    const unsigned long window = probe->createClient(Rect(200, 150, 500, 400));
    ASSERT_NE(window, 0u) << "jwm did not manage the test window";
    const Rect frame = *probe->frame(window);

    const std::optional<std::vector<WindowInfo>> list = desktop->windowList(OnScreenOnly | ExcludeDesktopElements, 0);
    ASSERT_TRUE(list);
    ASSERT_FALSE(list->empty());
    // The list runs front to back, so the window mapped last is expected first.
    const WindowInfo& front = list->front();
    EXPECT_EQ(front.number, window);
    EXPECT_EQ(front.layer, 0);
    EXPECT_EQ(front.ownerPID, pid);
    EXPECT_EQ(front.bounds, frame);
    EXPECT_EQ(front.ownerName, QStringLiteral("QuorvelTest"));
    EXPECT_EQ(desktop->activationPolicy(pid), ActivationPolicy::Regular);
    // Linux pids stay at or below 4194304, so this number cannot belong to a running process.
    EXPECT_FALSE(desktop->activationPolicy(0x3ffffff0));

    // The application's windows and the window's attributes.
    const AXElement app = desktop->createApplication(pid);
    const auto windows = attribute<std::vector<AXElement>>(*desktop, app, "AXWindows");
    ASSERT_TRUE(windows);
    const AXElement element{pid, window};
    EXPECT_NE(std::find(windows->begin(), windows->end(), element), windows->end());
    EXPECT_EQ(attribute<Point>(*desktop, element, "AXPosition"), frame.origin);
    EXPECT_EQ(attribute<Size>(*desktop, element, "AXSize"), frame.size);
    EXPECT_EQ(attribute<QString>(*desktop, element, "AXSubrole"), QStringLiteral("AXStandardWindow"));
    EXPECT_EQ(attribute<bool>(*desktop, element, "AXMinimized"), false);
    EXPECT_EQ(attribute<bool>(*desktop, element, "AXFullScreen"), false);
    AXValue unused;
    EXPECT_EQ(desktop->copyAttributeValue(element, QStringLiteral("AXTitle"), unused), AXError::AttributeUnsupported);
    // The window exists but the pid is one off: an element is valid only when both halves belong
    // together.
    EXPECT_EQ(desktop->copyAttributeValue(AXElement{pid + 1, window}, QStringLiteral("AXSize"), unused),
              AXError::InvalidUIElement);

    // Onto the right-hand display, then a new size; read back through the other connection.
    const Rect right = desktop->bounds(id("DUMMY2"));
    // With DUMMY2 at (3840, 0) the target is (4140, 120); once the size is 640x480 the centre is
    // (4460, 360), well inside that output.
    const Point target{right.x() + 300, right.y() + 120};
    ASSERT_EQ(desktop->setAttributeValue(element, QStringLiteral("AXPosition"), target), AXError::Success);
    EXPECT_EQ(probe->frame(window)->origin, target);
    EXPECT_EQ(attribute<Point>(*desktop, element, "AXPosition"), target);
    ASSERT_EQ(desktop->setAttributeValue(element, QStringLiteral("AXSize"), Size{640, 480}), AXError::Success);
    EXPECT_EQ(probe->frame(window)->size, (Size{640, 480}));
    EXPECT_TRUE(right.contains(probe->frame(window)->center()));
    // A Size given for a position is the wrong alternative of the value type and has to be
    // refused, not converted.
    EXPECT_EQ(desktop->setAttributeValue(element, QStringLiteral("AXPosition"), Size{1, 1}), AXError::IllegalArgument);

    // Full screen and minimised come from the window manager's state.
    probe->setFullScreen(window, true);
    // The state message only asks the window manager, which acts later, so the attribute is
    // polled. A failed read gives nullopt, which equals neither true nor false and keeps the wait
    // going.
    EXPECT_TRUE(waitUntil([&] { return attribute<bool>(*desktop, element, "AXFullScreen") == true; }));
    probe->setFullScreen(window, false);
    EXPECT_TRUE(waitUntil([&] { return attribute<bool>(*desktop, element, "AXFullScreen") == false; }));
    probe->iconify(window);
    EXPECT_TRUE(waitUntil([&] { return attribute<bool>(*desktop, element, "AXMinimized") == true; }));
    const auto onScreen = desktop->windowList(OnScreenOnly, 0);
    ASSERT_TRUE(onScreen);
    EXPECT_TRUE(std::none_of(onScreen->begin(), onScreen->end(), [&](const WindowInfo& w) { return w.number == window; }));

    // A window that has gone is an invalid element.
    probe->destroy(window);
    // The wait ends on any failed read; the next line then pins down which error it is.
    ASSERT_TRUE(waitUntil([&] { return !attribute<Size>(*desktop, element, "AXSize"); }));
    EXPECT_EQ(desktop->copyAttributeValue(element, QStringLiteral("AXSize"), unused), AXError::InvalidUIElement);
}
