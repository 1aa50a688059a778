/*
 * Remembers where a display's ordinary windows stand and puts them back after the displays have
 * changed. capture() takes the on-screen window list as the measure of what is visible and pairs
 * it with accessibility elements, through which the windows are later moved. restore() re-reads
 * the window, projects its old frame from the old display bounds to the present ones and writes
 * the result. Accessibility reads go through read() and frame(), where a failed answer becomes
 * none.
 */
#include "placement/WindowPlacement.h"

#include "core/Monitor.h"
#include "core/SelfCheck.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// How long one unresponsive application may hold the main thread per request.
constexpr float messagingTimeout = 0.15f;

const QString position = QStringLiteral("AXPosition");
const QString size = QStringLiteral("AXSize");

// The screen of a display: the first whose monitor carries the display's ID.
std::optional<Screen> screenOf(DisplayID display)
{
    for (const Screen& screen : platform().screens().screens()) {
        if (Monitor(screen).id == display) return screen;
    }
    return std::nullopt;
}

bool finite(const Rect& r)
{
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width)
        && std::isfinite(r.size.height);
}

} // namespace

std::optional<AXValue> WindowPlacement::read(const AXElement& element, const QString& attribute)
{
    AXValue value;
    if (platform().accessibility().copyAttributeValue(element, attribute, value) != AXError::Success)
        return std::nullopt;
    return value;
}

std::optional<Rect> WindowPlacement::frame(const AXElement& element)
{
    const std::optional<AXValue> origin = read(element, position);
    if (!origin) return std::nullopt;
    const std::optional<AXValue> extent = read(element, size);
    if (!extent) return std::nullopt;
    const Point* p = std::get_if<Point>(&*origin);
    const Size* s = std::get_if<Size>(&*extent);
    if (!p || !s) return std::nullopt;
    return Rect(*p, *s);
}

bool WindowPlacement::eligible(const AXElement& window)
{
    const std::optional<AXValue> subrole = read(window, QStringLiteral("AXSubrole"));
    const QString* role = subrole ? std::get_if<QString>(&*subrole) : nullptr;
    if (!role || *role != QStringLiteral("AXStandardWindow")) return false;

    const std::optional<AXValue> minimized = read(window, QStringLiteral("AXMinimized"));
    const bool* isMinimized = minimized ? std::get_if<bool>(&*minimized) : nullptr;
    // A missing or non-Boolean answer counts against the window here, whereas the full-screen test
    // below lets it pass: only a reported true rules a window out there.
    if (!isMinimized || *isMinimized) return false;

    const std::optional<AXValue> fullScreen = read(window, QStringLiteral("AXFullScreen"));
    const bool* isFullScreen = fullScreen ? std::get_if<bool>(&*fullScreen) : nullptr;
    return !(isFullScreen && *isFullScreen);
}

std::map<qint32, std::vector<Rect>> WindowPlacement::visibleFrames(DisplayID display)
{
    std::map<qint32, std::vector<Rect>> result;
    const Windows& windows = platform().windows();
    const std::optional<std::vector<WindowInfo>> list = windows.windowList(OnScreenOnly | ExcludeDesktopElements, 0);
    if (!list) return result;
    const Rect bounds = platform().displays().bounds(display);
    const qint64 own = windows.currentProcessId();
    for (const WindowInfo& info : *list) {
        if (!info.layer || *info.layer != 0) continue;
        // The result is keyed by a 32-bit process ID, so an owner outside that range is dropped
        // rather than wrapped onto another process.
        if (!info.ownerPID || *info.ownerPID < std::numeric_limits<qint32>::min()
            || *info.ownerPID > std::numeric_limits<qint32>::max())
            continue;
        if (*info.ownerPID == own) continue;
        if (!info.bounds) continue;
        const Rect& r = *info.bounds;
        // Judging by the centre gives a window that straddles two displays to one of them only.
        if (!bounds.contains(r.center())) continue;
        if (!(r.width() > 40 && r.height() > 40)) continue;
        const std::optional<ActivationPolicy> policy = windows.activationPolicy(*info.ownerPID);
        if (!policy || *policy != ActivationPolicy::Regular) continue;
        result[qint32(*info.ownerPID)].push_back(r);
    }
    return result;
}

bool WindowPlacement::hasVisibleWindow(DisplayID display) { return !visibleFrames(display).empty(); }

std::vector<WindowPlacement> WindowPlacement::capture(DisplayID display)
{
    std::vector<WindowPlacement> result;
    Accessibility& ax = platform().accessibility();
    if (!ax.isProcessTrusted() || !platform().displays().isOnline(display)) return result;

    const std::map<qint32, std::vector<Rect>> frames = visibleFrames(display);
    const Rect bounds = platform().displays().bounds(display);
    for (const auto& [pid, listed] : frames) {
        const AXElement app = ax.createApplication(pid);
        // Set before the first read, which would otherwise wait for the default time.
        ax.setMessagingTimeout(app, messagingTimeout);
        const std::optional<AXValue> windows = read(app, QStringLiteral("AXWindows"));
        const auto* elements = windows ? std::get_if<std::vector<AXElement>>(&*windows) : nullptr;
        if (!elements) continue;
        for (const AXElement& window : *elements) {
            ax.setMessagingTimeout(window, messagingTimeout);
            const std::optional<Rect> f = frame(window);
            if (!f || !bounds.contains(f->center())) continue;
            // An Accessibility window counts only when it covers more than 80 percent of
            // one listed visible window in both directions.
            const bool matches = std::any_of(listed.begin(), listed.end(), [&](const Rect& r) {
                // A listed window of 1000 × 600 needs an overlap of more than 800 × 480. The test
                // is one-sided: a much larger element covering the listed window passes too.
                const Rect common = r.intersected(*f);
                return common.width() > 0.8 * r.width() && common.height() > 0.8 * r.height();
            });
            if (!matches || !eligible(window)) continue;
            // The bounds are kept as they are now, because project() needs the old display's place
            // and size after it has changed.
            result.push_back(WindowPlacement{window, *f, bounds});
        }
    }
    return result;
}

Rect WindowPlacement::project(const Rect& rect, const Rect& from, const Rect& to, const Rect& inside)
{
    // Size is cut first, so the largest allowed origin, inside.maxX() - w, does not lie before
    // inside.minX() and the clamps below cannot contradict each other.
    const double w = std::min(rect.width(), inside.width());
    const double h = std::min(rect.height(), inside.height());
    // The offset scales with the display: 100 points in on a display 1000 wide become 200 on one
    // 2000 wide. The floor of 1 avoids dividing by zero.
    double x = to.minX() + (rect.minX() - from.minX()) * to.width() / std::max(1.0, from.width());
    double y = to.minY() + (rect.minY() - from.minY()) * to.height() / std::max(1.0, from.height());
    x = std::min(std::max(x, inside.minX()), inside.maxX() - w);
    y = std::min(std::max(y, inside.minY()), inside.maxY() - h);
    return Rect(x, y, w, h).integral();
}

bool WindowPlacement::isOn(DisplayID display) const
{
    const std::optional<Rect> now = frame(window);
    return now && platform().displays().bounds(display).contains(now->center());
}

bool WindowPlacement::restore(DisplayID display) const
{
    // Checked anew because the window may have been minimised or made full screen since capture().
    if (!eligible(window)) return false;
    const std::optional<Rect> now = frame(window);
    if (!now) return false;
    const std::optional<Screen> screen = screenOf(display);
    if (!screen) return false;

    const Rect bounds = platform().displays().bounds(display);
    const Rect& visible = screen->visibleFrame;
    // With a full frame of 1440 × 900 at the origin and a visible frame from y 70 to 875, the area
    // starts 900 - 875 = 25 below the display's top and ends 70 above its bottom.
    const Rect& full = screen->frame;
    // The visible frame (bottom-left origin) in global display points: the part of the
    // display that the menu bar and the dock leave free.
    const Rect inside(bounds.minX() + visible.minX() - full.minX(), bounds.minY() + full.maxY() - visible.maxY(),
                      visible.width(), visible.height());
    const Rect target = project(rect, origin, bounds, inside);
    if (target == *now) return true;
    if (!finite(target)) return false;

    Accessibility& ax = platform().accessibility();
    // The position goes first to bring the window onto the display before it is resized; the
    // second write sets the origin again in case resizing moved it. The results are not checked,
    // since the frame read afterwards decides.
    ax.setAttributeValue(window, position, target.origin);
    if (target.width() != now->width() || target.height() != now->height()) {
        ax.setAttributeValue(window, size, target.size);
        ax.setAttributeValue(window, position, target.origin);
    }
    const std::optional<Rect> after = frame(window);
    return after && bounds.contains(after->center());
}

void WindowPlacement::test()
{
    const Rect window(637, -835, 740, 510);
    const Rect above(537, -935, 1339, 935);
    const Rect left(-1339, 0, 1339, 935);

    // Both displays are 1339 × 935, so the factor is 1 and the offset of 100, 100 carries over:
    // -1339 + 100 = -1239 and 0 + 100 = 100.
    const Rect moved = project(window, above, left, left);
    require(moved.minX() == -1239 && moved.minY() == 100 && moved.width() == 740 && moved.height() == 510,
            "WindowPlacement.test: window translated onto the display on the left");
    require(project(moved, left, above, above) == window, "WindowPlacement.test: window translated back");
    const Rect small(0, 28, 640, 400);
    // Size is cut to 640 × 400, which leaves one possible origin: x falls from about 47.8 to 0 and
    // y from about 70.8 to 28.
    require(project(window, above, small, small) == small, "WindowPlacement.test: window kept inside small bounds");
    passed("Sidecar window translation, round trip and bounds passed");
}
