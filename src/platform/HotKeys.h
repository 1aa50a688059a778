#pragma once

// Global hot keys: a key with modifiers that reaches this program whichever window has the
// keyboard focus, as long as it stays registered.

#include <QtGlobal>
#include <functional>

using HotKeyID = quint32; // 0 names none

enum class HotKeyError : int {
    Success = 0,
    Taken,       // another program holds the combination
    UnknownKey,  // the keyboard has no such key
    Failure,     // the window system refused for another reason, or has no hot keys
};

class HotKeys {
public:
    virtual ~HotKeys() = default;

    // Registers `key` (a Qt::Key value) with `modifiers` (Qt::KeyboardModifiers: Shift,
    // Control, Alt, Meta); `pressed` runs on the main thread once per press (held keys do
    // not repeat it). `id` receives the registration, 0 on failure.
    virtual HotKeyError registerHotKey(int key, quint32 modifiers, std::function<void()> pressed, HotKeyID& id) = 0;
    // Ends a registration; unknown IDs are ignored.
    virtual void unregisterHotKey(HotKeyID id) = 0;
};
