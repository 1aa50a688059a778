/*
 * Computes a virtual display's size and changes mirroring, together with the origins when a
 * placement is given, in a single transaction.
 */
#include "placement/VirtualPair.h"

#include "platform/Platform.h"

#include <algorithm>

std::pair<int, int> VirtualPair::resolution(int width, int height)
{
    // One factor serves both directions: 5120 × 1440 gives 0.75 and so 3840 × 1080. The floor of 1
    // avoids dividing by zero.
    const double scale = std::min({1.0, 3840.0 / std::max(1, width), 2160.0 / std::max(1, height)});
    return {int(width * scale), int(height * scale)};
}

bool VirtualPair::mirror(DisplayID display, DisplayID master, const std::optional<DesktopPlacement>& placement)
{
    const Rect masterBounds = platform().displays().bounds(master);
    const Size masterSize{masterBounds.width(), masterBounds.height()};
    // Refused here, nothing has been begun and so nothing needs cancelling.
    if (placement && placement->unwritable(masterSize)) return false;

    Configuration& configuration = platform().configuration();
    DisplayConfig config = 0;
    if (!ok(configuration.begin(config)) || config == 0) return false;
    if (!ok(configuration.configureMirror(config, display, master))
        || (placement && !placement->configure(config, master, masterSize))) {
        configuration.cancel(config);
        return false;
    }
    return ok(configuration.complete(config, ConfigureOption::ForSession));
}
