// The pointer, the global mouse monitor and hot keys on the real server, driven through
// XTest from the second connection.

#include "X11ServerTest.h"

#include <cmath>

namespace {
const unsigned shiftMask = 1 << 0, controlMask = 1 << 2, lockMask = 1 << 1;
}

TEST_F(X11ServerTest, CursorWarpsAndReadsInGlobalPoints)
{
    ASSERT_EQ(desktop->warpCursor({2500, 500}), DisplayError::Success);
    EXPECT_EQ(probe->pointer(), (Point{2500, 500}));
    EXPECT_EQ(desktop->cursorPosition(), (Point{2500, 500}));

    // With the middle display as the main one, global points are relative to its corner.
    ASSERT_TRUE(probe->xrandr({"--output", "DUMMY1", "--primary"}));
    ASSERT_EQ(desktop->warpCursor({-100, 10}), DisplayError::Success);
    EXPECT_EQ(probe->pointer(), (Point{1820, 10}));
    EXPECT_EQ(desktop->cursorPosition(), (Point{-100, 10}));
    EXPECT_EQ(desktop->warpCursor({std::nan(""), 0}), DisplayError::IllegalArgument);
}

TEST_F(X11ServerTest, PressedButtonsAndTheGlobalMouseMonitor)
{
    std::vector<int> presses;
    const MouseMonitorID monitor = desktop->addMouseDownMonitor([&](int button) { presses.push_back(button); });
    ASSERT_NE(monitor, 0u);

    probe->button(1, true);
    EXPECT_EQ(desktop->pressedMouseButtons(), 1u);
    probe->button(1, false);
    EXPECT_EQ(desktop->pressedMouseButtons(), 0u);
    probe->button(3, true);
    EXPECT_EQ(desktop->pressedMouseButtons(), 2u);
    probe->button(3, false);
    ASSERT_TRUE(waitUntil([&] { return presses.size() >= 2; }));
    EXPECT_EQ(presses, (std::vector<int>{0, 1}));

    // The wheel is no press; a removed monitor hears nothing more.
    probe->button(4, true);
    probe->button(4, false);
    desktop->removeMouseDownMonitor(monitor);
    probe->button(1, true);
    probe->button(1, false);
    settle();
    EXPECT_EQ(presses.size(), 2u);
}

TEST_F(X11ServerTest, HotKeyFiresOncePerPressWhateverTheLocksAndCannotBeTakenTwice)
{
    int fired = 0;
    HotKeyID hotKey = 0;
    ASSERT_EQ(desktop->registerHotKey(Qt::Key_F9, Qt::ControlModifier | Qt::ShiftModifier, [&] { ++fired; }, hotKey),
              HotKeyError::Success);
    ASSERT_NE(hotKey, 0u);

    // Another program cannot grab the same combination, nor can we register it twice.
    EXPECT_EQ(probe->grabKey("F9", controlMask | shiftMask), 10); // BadAccess
    HotKeyID again = 0;
    EXPECT_EQ(desktop->registerHotKey(Qt::Key_F9, Qt::ControlModifier | Qt::ShiftModifier, [] {}, again),
              HotKeyError::Taken);
    EXPECT_EQ(again, 0u);

    probe->typeChord({"Control_L", "Shift_L", "F9"});
    ASSERT_TRUE(waitUntil([&] { return fired == 1; }));
    settle();
    EXPECT_EQ(fired, 1);

    // Letting go of the modifiers before the key still ends the press.
    for (const char* k : {"Control_L", "Shift_L", "F9"}) probe->key(k, true);
    for (const char* k : {"Shift_L", "Control_L", "F9"}) probe->key(k, false);
    ASSERT_TRUE(waitUntil([&] { return fired == 2; }));
    probe->typeChord({"Control_L", "Shift_L", "F9"});
    ASSERT_TRUE(waitUntil([&] { return fired == 3; }));

    // Caps Lock on: the lock variant of the grab catches it too.
    probe->tapKey("Caps_Lock");
    EXPECT_TRUE(probe->buttonMask() & lockMask);
    probe->typeChord({"Control_L", "Shift_L", "F9"});
    EXPECT_TRUE(waitUntil([&] { return fired == 4; }));
    probe->tapKey("Caps_Lock");

    // After unregistering, the other program gets the key.
    desktop->unregisterHotKey(hotKey);
    EXPECT_EQ(probe->grabKey("F9", controlMask | shiftMask), 0);

    // And a combination another program holds cannot be registered.
    ASSERT_EQ(probe->grabKey("F10", controlMask), 0);
    HotKeyID taken = 0;
    EXPECT_EQ(desktop->registerHotKey(Qt::Key_F10, Qt::ControlModifier, [] {}, taken), HotKeyError::Taken);
    EXPECT_EQ(taken, 0u);
    probe->ungrabKey("F10", controlMask);
    probe->ungrabKey("F9", controlMask | shiftMask);
    EXPECT_EQ(desktop->registerHotKey(Qt::Key_F10, Qt::ControlModifier, [] {}, taken), HotKeyError::Success);
    EXPECT_EQ(desktop->registerHotKey(0x7fffffff, 0, [] {}, again), HotKeyError::UnknownKey);
}
