#pragma once

// Key monitors in memory: a test presses keys "in this program" or "in another program"
// and sees which monitors ran and whether the press was swallowed.

#include "platform/KeyMonitors.h"

#include <map>

class SimKeyMonitors final : public KeyMonitors {
public:
    // A key press sent to one of this program's windows: runs the local monitors in the
    // order they were added; true when one swallowed it (it then never reaches the window).
    bool pressInProgram(int key);
    // A key press sent to another program: runs the global monitors.
    void pressElsewhere(int key);

    std::size_t localCount() const { return local_.size(); }
    std::size_t globalCount() const { return global_.size(); }

    KeyMonitorID addLocalKeyMonitor(std::function<bool(int key)> pressed) override;
    KeyMonitorID addGlobalKeyMonitor(std::function<void(int key)> pressed) override;
    void removeKeyMonitor(KeyMonitorID id) override;

private:
    std::map<KeyMonitorID, std::function<bool(int)>> local_;
    std::map<KeyMonitorID, std::function<void(int)>> global_;
    KeyMonitorID next_ = 1;
};
