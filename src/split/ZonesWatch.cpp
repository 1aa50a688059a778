// What keeps a live split coherent: windows that land on the physical display are moved
// onto the half under them, a changed arrangement ends the split, and the mouse on the
// physical display is put at the matching point of the half whose picture is under it.

#include "Zones.h"

#include "core/Control.h"
#include "platform/MonitorSplit.h"
#include "platform/Platform.h"

#include <algorithm>

void Zones::relocate(const std::vector<WindowPlacement>& list, const std::array<DisplayID, 2>& ids, qint64 leftWidth)
{
    for (const WindowPlacement& w : list) {
        if (!w.isOn(output)) continue;
        const double x = w.rect.midX() - w.origin.minX();
        const int half = x < double(leftWidth) ? 0 : 1;
        if (!w.restore(ids[half]) && half == 1) w.restore(ids[0]);
    }
}

void Zones::watchdogTick(const std::shared_ptr<Run>& run)
{
    if (!current(run)) return;
    const Displays& d = platform().displays();
    if (monitors) {
        // The output shows both halves itself: only the output and the monitors are watched.
        MonitorSplit* halves = platform().monitorSplit();
        const std::optional<std::array<Rect, 2>> now = halves ? halves->halves() : std::nullopt;
        if (!d.isOnline(run->display) || !(d.bounds(run->display) == run->parked) || !now || !((*now)[0] == run->virtualFrames[0]) ||
            !((*now)[1] == run->virtualFrames[1])) {
            fail(run, QStringLiteral("화면 배치 변경으로 분할 해제"));
            return;
        }
        if (divider) halves->showDivider(true); // above windows raised since the last tick
        return;
    }
    // An unplugged display may keep reporting its last bounds; it has left its place all the same.
    if (!d.isOnline(run->display) || !(d.bounds(run->display) == run->parked) ||
        !(d.bounds(run->ids[0]) == run->virtualFrames[0]) ||
        !(d.bounds(run->ids[1]) == run->virtualFrames[1])) {
        fail(run, QStringLiteral("화면 배치 변경으로 분할 해제"));
        return;
    }
    if (!WindowPlacement::hasVisibleWindow(run->display)) return;
    relocate(WindowPlacement::capture(run->display), run->ids, run->leftWidth);
    after(0.35, [this, run]() {
        if (current(run) && WindowPlacement::hasVisibleWindow(run->display))
            fail(run, QStringLiteral("가려진 창을 보호하기 위해 분할을 해제했습니다."));
    });
}

std::optional<Point> Zones::forwarded(const Run& run, const Rect& frame, Point m)
{
    if (!frame.contains(m)) return std::nullopt;
    const double lx = m.x - frame.minX();
    const double ly = m.y - frame.minY();
    const int half = double(run.leftWidth) <= lx ? 1 : 0;
    const double hx = lx - (half == 1 ? double(run.leftWidth) : 0);
    const double hy = std::max(0.0, ly - double(run.notchHeight));
    const Rect& vf = run.virtualFrames[half];
    const double width = double(run.widths[half]);
    const double usable = double(run.usableHeight);
    const double s = std::min(width / vf.width(), usable / vf.height());
    const double ox = (width - s * vf.width()) * 0.5;
    const double oy = (usable - s * vf.height()) * 0.5;
    return Point{vf.minX() + std::min(vf.width() - 1, std::max(0.0, (hx - ox) / s)),
                 vf.minY() + std::min(vf.height() - 1, std::max(0.0, (hy - oy) / s))};
}

void Zones::cursorTick(const Run& run)
{
    if (session != run.token) return;
    Input& input = platform().input();
    if (const std::optional<Point> p = forwarded(run, run.screenFrame, input.cursorPosition())) input.warpCursor(*p);
}

void Zones::announce(const Run& run)
{
    qCInfo(lcSplit,
           "Split running at %d percent; wider display is main; virtual widths %lld+%lld x %lld, scales %d+%d",
           run.p, qlonglong(run.desktopWidths[0]), qlonglong(run.desktopWidths[1]), qlonglong(run.desktopHeight),
           run.scales[0], run.scales[1]);
    showing = true; // the connection time-out does nothing from here
    if (run.c)
        run.c->status = QStringLiteral("독립 화면 사용 중 · %1 + %2 × %3")
                            .arg(qint64(run.virtualFrames[0].width()))
                            .arg(qint64(run.virtualFrames[1].width()))
                            .arg(run.usableHeight);
}

void Zones::startTimers(const std::shared_ptr<Run>& run, bool forwardCursor)
{
    Scheduler& scheduler = platform().scheduler();
    live = run;
    monitor = scheduler.repeating(0.8, [this, run]() { watchdogTick(run); });
    if (forwardCursor) timer = scheduler.repeating(0.016, [this, run]() { cursorTick(*run); });
}
