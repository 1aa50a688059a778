/*
 * Delivers simulated key presses to monitors: local ones run in ID order until one returns true,
 * which swallows the press, while global ones cannot stop it. Each ID is looked up again before
 * its call, so a monitor removed by an earlier handler is skipped, and one added during the press
 * waits for the next.
 */
#include "SimKeyMonitors.h"

#include <vector>

bool SimKeyMonitors::pressInProgram(int key)
{
    // A copy of the IDs: a handler may remove monitors.
    std::vector<KeyMonitorID> ids;
    for (const auto& [id, fn] : local_) ids.push_back(id);
    for (KeyMonitorID id : ids) {
        auto it = local_.find(id);
        if (it == local_.end()) continue;
        const auto fn = it->second;
        if (fn(key)) return true;
    }
    return false;
}

void SimKeyMonitors::pressElsewhere(int key)
{
    std::vector<KeyMonitorID> ids;
    for (const auto& [id, fn] : global_) ids.push_back(id);
    for (KeyMonitorID id : ids) {
        auto it = global_.find(id);
        if (it == global_.end()) continue;
        const auto fn = it->second;
        fn(key);
    }
}

KeyMonitorID SimKeyMonitors::addLocalKeyMonitor(std::function<bool(int key)> pressed)
{
    if (!pressed) return 0;
    const KeyMonitorID id = next_++;
    local_[id] = std::move(pressed);
    return id;
}

KeyMonitorID SimKeyMonitors::addGlobalKeyMonitor(std::function<void(int key)> pressed)
{
    if (!pressed) return 0;
    const KeyMonitorID id = next_++;
    global_[id] = std::move(pressed);
    return id;
}

// Both maps draw their IDs from next_, so an ID sits in at most one of them.
void SimKeyMonitors::removeKeyMonitor(KeyMonitorID id)
{
    local_.erase(id);
    global_.erase(id);
}
