#pragma once

// Global hot keys of the simulated desktop: registrations are recorded, a test presses a
// combination, and taken combinations can be scripted.

#include "platform/HotKeys.h"

#include <map>
#include <set>
#include <utility>

class SimHotKeys final : public HotKeys {
public:
    struct Registration {
        int key = 0;
        quint32 modifiers = 0;
        std::function<void()> pressed;
    };
    // Combinations another program holds: registering them answers `Taken`.
    std::set<std::pair<int, quint32>> taken;
    std::map<HotKeyID, Registration> registered;

    // Presses the combination; whether a registration received it.
    bool press(int key, quint32 modifiers);

    HotKeyError registerHotKey(int key, quint32 modifiers, std::function<void()> pressed, HotKeyID& id) override;
    void unregisterHotKey(HotKeyID id) override;

private:
    HotKeyID next_ = 1;
};
