#pragma once

// A global monitor of mouse-button presses anywhere on the desktop, including those that go
// to other programs' windows.

#include <QtGlobal>
#include <functional>

using MouseMonitorID = quint32; // 0 names none

class MouseMonitor {
public:
    virtual ~MouseMonitor() = default;

    // `pressed` runs on the main thread for every button press, with the button as the
    // input services number them (0 left, 1 right, 2 other). Returns 0 when the platform
    // cannot watch the mouse globally.
    virtual MouseMonitorID addMouseDownMonitor(std::function<void(int button)> pressed) = 0;
    // Stops a monitor; unknown IDs are ignored.
    virtual void removeMouseDownMonitor(MouseMonitorID id) = 0;
};
