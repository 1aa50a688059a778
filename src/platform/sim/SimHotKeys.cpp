/*
 * Keeps hot key registrations in a map under IDs that count up from 1, refuses a combination that
 * is listed in taken or already registered, and lets press call the handler whose key and
 * modifiers both match exactly.
 */
#include "SimHotKeys.h"

bool SimHotKeys::press(int key, quint32 modifiers)
{
    for (const auto& [id, r] : registered)
        if (r.key == key && r.modifiers == modifiers) {
            const std::function<void()> pressed = r.pressed; // the handler may unregister
            pressed();
            return true;
        }
    return false;
}

HotKeyError SimHotKeys::registerHotKey(int key, quint32 modifiers, std::function<void()> pressed, HotKeyID& id)
{
    // 0 marks a failed registration, since real IDs start at 1.
    id = 0;
    if (!pressed) return HotKeyError::Failure;
    if (taken.count({key, modifiers})) return HotKeyError::Taken;
    for (const auto& [other, r] : registered)
        if (r.key == key && r.modifiers == modifiers) return HotKeyError::Taken;
    id = next_++;
    registered[id] = Registration{key, modifiers, std::move(pressed)};
    return HotKeyError::Success;
}

void SimHotKeys::unregisterHotKey(HotKeyID id) { registered.erase(id); }
