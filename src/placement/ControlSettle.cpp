// Control::settle: the timed passes after a display change that re-align the arrangement
// and put the captured windows back.

#include "core/Control.h"
#include "platform/Platform.h"

#include <QPointer>
#include <algorithm>

namespace {

// Delay of each pass from the call that schedules it.
constexpr double passDelays[] = {0.25, 0.4, 0.6, 0.9, 1.0};
// Index of the last delay in the table. `settle` clamps to it, and the pass that reaches it
// reports the outcome instead of scheduling another, so the two have to change together.
constexpr int lastPass = 4;

} // namespace

void Control::settle(const DesktopPlacement& placement, DisplayID display, const std::vector<WindowPlacement>& windows,
                     int pass)
{
    // A change of `placementGeneration` ends this chain: the pending pass sees a different value
    // and returns without scheduling another.
    const QUuid generation = placementGeneration;
    const double delay = passDelays[std::clamp(pass, 0, lastPass)];
    QPointer<Control> self(this);
    platform().scheduler().after(delay, [self, generation, placement, display, windows, pass] {
        if (!self || self->placementGeneration != generation) return;

        const Displays& displays = platform().displays();
        const bool online = displays.isOnline(display);
        // `alignLive` returns false on the pass that writes a correction, so `aligned` turns true
        // only when a later pass finds the arrangement in place.
        const bool aligned = online && placement.alignLive(display);

        int failures = 0;
        // Passes 0 and 1 move windows only in an aligned arrangement. From pass 2 on they are
        // moved regardless, except those whose centre already lies on the display.
        if (online && (aligned || pass >= 2)) {
            const Rect bounds = displays.bounds(display);
            for (const WindowPlacement& window : windows) {
                if (pass >= 2) {
                    const std::optional<Rect> now = WindowPlacement::frame(window.window);
                    if (now && bounds.contains(now->center())) continue;
                }
                if (!window.restore(display)) failures += 1;
            }
        }

        if (pass >= lastPass) {
            if (aligned)
                self->windowNote = failures == 0 ? QString()
                                                 : QStringLiteral("일반 창 ") + QString::number(failures)
                                                       + QStringLiteral("개 복원 실패");
            else
                self->status = QStringLiteral("화면 배치 복원 실패 · 연결 상태를 확인하세요.");
            return;
        }
        self->settle(placement, display, windows, pass + 1);
    });
}
