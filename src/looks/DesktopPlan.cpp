/*
 * Carries out a planned display arrangement as one configuration transaction. The plan is checked
 * against the live displays before the transaction opens, so a refused plan changes nothing. After
 * that, the first refused mode or origin cancels the whole transaction, and only completing it
 * applies the changes.
 */
#include "looks/DesktopPlan.h"

#include "core/DisplayModeText.h"
#include "placement/Layout.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool fitsOrigin(double v)
{
    // Tested as doubles because converting an out-of-range double to qint32 is undefined:
    // 2147483647.0 passes, 2147483648.0 does not.
    return std::isfinite(v) && v >= double(std::numeric_limits<qint32>::min())
        && v <= double(std::numeric_limits<qint32>::max());
}

} // namespace

bool DesktopPlan::apply() const
{
    if (!Layout::valid(frames)) return false;
    const bool anchored = std::any_of(frames.begin(), frames.end(),
                                      [](const auto& e) { return e.second.origin == Point{0, 0}; });
    if (!anchored) return false;
    const Arrangement live = Layout::live();
    // Sizes are compared first: this std::equal has no end for frames and would read past it if
    // live were longer.
    if (live.size() != frames.size()
        || !std::equal(live.begin(), live.end(), frames.begin(), [](const auto& a, const auto& b) { return a.first == b.first; }))
        return false;
    const Displays& displays = platform().displays();
    for (const auto& [id, frame] : frames) {
        if (displays.isInMirrorSet(id)) return false;
        // An origin that does not fit the transaction's 32-bit coordinates is refused too.
        if (!fitsOrigin(frame.minX()) || !fitsOrigin(frame.minY())) return false;
    }

    Configuration& configuration = platform().configuration();
    DisplayConfig config = 0;
    if (!ok(configuration.begin(config)) || config == 0) return false;
    for (const auto& [id, mode] : modes) {
        const std::optional<DisplayMode> current = displays.currentMode(id);
        // A display whose current mode is unknown is still configured.
        if (current && key(*current) == key(mode)) continue;
        if (!ok(configuration.configureMode(config, id, mode))) {
            configuration.cancel(config);
            return false;
        }
    }
    for (const auto& [id, frame] : frames) {
        // The casts truncate toward zero: 1919.5 becomes 1919.
        if (!ok(configuration.configureOrigin(config, id, qint32(frame.minX()), qint32(frame.minY())))) {
            configuration.cancel(config);
            return false;
        }
    }
    return ok(configuration.complete(config, ConfigureOption::ForSession));
}
