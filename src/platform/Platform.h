#pragma once

// The platform seam: every call the program makes to the host desktop goes through one of
// these service families. A backend (the simulated desktop, X11) fills a `Platform` and
// installs it once at start-up; tests install a simulated one per test.

#include "Accessibility.h"
#include "Capture.h"
#include "ColorEffects.h"
#include "Configuration.h"
#include "ContentPicker.h"
#include "Displays.h"
#include "Events.h"
#include "Gamma.h"
#include "HotKeys.h"
#include "Input.h"
#include "KeyMonitors.h"
#include "MonitorSplit.h"
#include "MouseMonitor.h"
#include "Scheduler.h"
#include "Screens.h"
#include "VirtualDisplays.h"
#include "Windows.h"

class Platform {
public:
    struct Services {
        Displays* displays = nullptr;
        Configuration* configuration = nullptr;
        Gamma* gamma = nullptr;
        Screens* screens = nullptr;
        Events* events = nullptr;
        Scheduler* scheduler = nullptr;
        Accessibility* accessibility = nullptr;
        Windows* windows = nullptr;
        VirtualDisplays* virtualDisplays = nullptr;
        Input* input = nullptr;
        ScreenCapture* capture = nullptr;
        ColorEffects* colorEffects = nullptr; // none: no overlay, filter or capture
        HotKeys* hotKeys = nullptr;           // none: no global hot keys
        MouseMonitor* mouseMonitor = nullptr; // none: no global mouse monitor
        KeyMonitors* keyMonitors = nullptr;   // none: no key monitors
        MonitorSplit* monitorSplit = nullptr; // none: a split makes virtual halves instead
        ContentPicker* contentPicker = nullptr; // none: no content-sharing picker
    };

    explicit Platform(const Services& services) : s_(services) {}

    Displays& displays() const { return *s_.displays; }
    Configuration& configuration() const { return *s_.configuration; }
    Gamma& gamma() const { return *s_.gamma; }
    Screens& screens() const { return *s_.screens; }
    Events& events() const { return *s_.events; }
    Scheduler& scheduler() const { return *s_.scheduler; }
    Accessibility& accessibility() const { return *s_.accessibility; }
    Windows& windows() const { return *s_.windows; }
    VirtualDisplays& virtualDisplays() const { return *s_.virtualDisplays; }
    Input& input() const { return *s_.input; }
    ScreenCapture& capture() const { return *s_.capture; }
    // May be null: a backend without pixel-level colour effects.
    ColorEffects* colorEffects() const { return s_.colorEffects; }
    // May be null: a backend without global hot keys or a global mouse monitor.
    HotKeys* hotKeys() const { return s_.hotKeys; }
    MouseMonitor* mouseMonitor() const { return s_.mouseMonitor; }
    KeyMonitors* keyMonitors() const { return s_.keyMonitors; }
    // May be null: a backend that splits a display through virtual halves.
    MonitorSplit* monitorSplit() const { return s_.monitorSplit; }
    ContentPicker* contentPicker() const { return s_.contentPicker; }

    const Services& services() const { return s_; }

private:
    Services s_;
};

// The installed platform. Calling it before `setPlatform` is a programming error.
Platform& platform();
void setPlatform(Platform* p);
bool hasPlatform();
