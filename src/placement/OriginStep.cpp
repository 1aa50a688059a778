/*
 * Turns an arrangement into integer origin steps and feeds them to an open transaction. Conversion
 * ends before the first step is issued, so one unwritable origin yields no list instead of half a
 * transaction.
 */
#include "placement/OriginStep.h"

#include "platform/Platform.h"

#include <cmath>
#include <limits>

std::optional<qint32> OriginStep::coordinate(double value)
{
    if (!std::isfinite(value)) return std::nullopt;
    // Truncating before the range test lets 2147483647.9 pass as 2147483647; both limits are exact
    // in a double, so the cast below cannot overflow.
    const double whole = std::trunc(value);
    if (whole < double(std::numeric_limits<qint32>::min()) || whole > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint32(whole);
}

std::optional<std::vector<OriginStep>> OriginStep::of(const Arrangement& frames, Point shift, DisplayID slot,
                                                      DisplayID occupant)
{
    std::vector<OriginStep> steps;
    steps.reserve(frames.size());
    for (const auto& [id, rect] : frames) {
        const std::optional<qint32> x = coordinate(rect.minX() + shift.x);
        const std::optional<qint32> y = coordinate(rect.minY() + shift.y);
        if (!x || !y) return std::nullopt;
        steps.push_back({slot != 0 && id == slot ? occupant : id, *x, *y});
    }
    return steps;
}

bool OriginStep::issue(DisplayConfig config, const std::vector<OriginStep>& steps)
{
    Configuration& configuration = platform().configuration();
    for (const OriginStep& step : steps) {
        if (!ok(configuration.configureOrigin(config, step.display, step.x, step.y))) return false;
    }
    return true;
}
