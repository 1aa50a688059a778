// A split over window-system monitors: the output shows both halves itself, so there is
// no park, mode wait, capture, surface or cursor forwarding. The halves go live at once
// and the watchdog checks that the output and the monitors stay where they were made. The
// divider is a line the window system draws at the boundary.

#include "Zones.h"

#include "core/Control.h"
#include "platform/MonitorSplit.h"
#include "platform/Platform.h"

void Zones::startMonitors(const std::shared_ptr<Run>& run)
{
    MonitorSplit& halves = *platform().monitorSplit();
    const int wide = wideIndex(run->widths);
    if (!halves.split(run->display, run->leftWidth, wide)) {
        fail(run, QStringLiteral("가상 화면 생성 실패"));
        return;
    }
    monitors = true; // from here `stop` removes them and restores the windows
    const std::optional<std::array<Rect, 2>> made = halves.halves();
    if (!made) {
        fail(run, QStringLiteral("좌우 가상 화면을 나란히 배치하지 못했습니다."));
        return;
    }
    run->virtualFrames = *made;
    halves.showDivider(divider);
    run->parked = platform().displays().bounds(run->display);
    run->desktopWidths = run->widths;
    run->desktopHeight = run->usableHeight;
    announce(*run);
    startTimers(run, false);
}
