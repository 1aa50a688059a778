#pragma once

// Key-down monitors. A local monitor sees the key presses sent to this program's own
// windows before they arrive and may swallow them; a global monitor sees the key presses
// sent to other programs and can only observe them (they reach their program anyway).
// Handlers run on the main thread. Keys are Qt::Key values.

#include <QtGlobal>
#include <functional>

using KeyMonitorID = quint64; // 0 names none

class KeyMonitors {
public:
    virtual ~KeyMonitors() = default;

    // `pressed` returns true to swallow the key press, false to pass it on. 0 when the
    // platform cannot watch its own key presses.
    virtual KeyMonitorID addLocalKeyMonitor(std::function<bool(int key)> pressed) = 0;
    // 0 when the platform cannot watch other programs' key presses.
    virtual KeyMonitorID addGlobalKeyMonitor(std::function<void(int key)> pressed) = 0;
    // Ends a monitor of either kind; unknown IDs are ignored.
    virtual void removeKeyMonitor(KeyMonitorID id) = 0;
};
