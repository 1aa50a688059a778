#pragma once

// Small scenes of the simulated desktop for the placement tests: displays given by their
// bounds, running applications and their windows.

#include "platform/sim/SimDesktop.h"

#include <QString>
#include <vector>

inline DisplayMode modeOf(qint32 io, std::size_t width, std::size_t height, std::size_t scale = 1, double rate = 60)
{
    return DisplayMode{io, width, height, width * scale, height * scale, rate};
}

// A display showing `bounds` in its mode 1, offering `more` modes besides.
inline void addDisplay(SimDesktop& sim, DisplayID id, Rect bounds, std::vector<DisplayMode> more = {})
{
    SimDisplay d;
    d.id = id;
    d.name = QStringLiteral("Display %1").arg(id);
    d.origin = bounds.origin;
    d.mode = modeOf(1, std::size_t(bounds.width()), std::size_t(bounds.height()));
    d.modes = {d.mode};
    d.modes.insert(d.modes.end(), more.begin(), more.end());
    sim.displays.push_back(d);
    sim.resetGamma(id);
}

inline void addApp(SimDesktop& sim, qint64 pid, ActivationPolicy policy = ActivationPolicy::Regular)
{
    sim.apps.push_back(SimApp{pid, QStringLiteral("App %1").arg(pid), policy});
}

// An ordinary standard window; tests change the fields that matter before adding it.
inline SimWindow windowOf(quint64 number, qint64 pid, Rect frame)
{
    SimWindow w;
    w.number = number;
    w.pid = pid;
    w.frame = frame;
    return w;
}

inline SimWindow* findWindow(SimDesktop& sim, quint64 number)
{
    for (SimWindow& w : sim.windows)
        if (w.number == number) return &w;
    return nullptr;
}
