#pragma once

// Key monitors of a desktop that only sees this program's own key presses (the simulated
// desktop run as a program): local monitors through the application's event filter, no
// global ones.

#include "platform/KeyMonitors.h"
#include "platform/qt/LocalKeyFilter.h"

class QtKeyMonitors final : public KeyMonitors {
public:
    KeyMonitorID addLocalKeyMonitor(std::function<bool(int key)> pressed) override
    {
        if (!pressed) return 0;
        const KeyMonitorID id = next_++;
        filter_.add(id, std::move(pressed));
        return id;
    }
    KeyMonitorID addGlobalKeyMonitor(std::function<void(int key)>) override { return 0; }
    void removeKeyMonitor(KeyMonitorID id) override { filter_.remove(id); }

private:
    LocalKeyFilter filter_;
    KeyMonitorID next_ = 1;
};
