#pragma once

// One origin step of a display-configuration transaction: where a display's top-left
// corner goes, as the signed 32-bit integers the system takes. Every writer of origins
// converts the whole arrangement first, so an origin that cannot be written (NaN, an
// infinity, or a value outside the 32-bit range) is refused before anything is issued.

#include "placement/Arrangement.h"
#include "platform/Configuration.h"

#include <optional>
#include <vector>

struct OriginStep {
    DisplayID display = 0;
    qint32 x = 0;
    qint32 y = 0;

    // A coordinate truncated toward zero; none when it is not finite or out of range.
    static std::optional<qint32> coordinate(double value);

    // The steps for every display of `frames` in map order, each origin moved by `shift`.
    // The rectangle under `slot` (when non-zero) is written for `occupant` instead, which
    // lets a virtual display take a physical display's place. None when any origin
    // cannot be written.
    static std::optional<std::vector<OriginStep>> of(const Arrangement& frames, Point shift = {},
                                                     DisplayID slot = 0, DisplayID occupant = 0);

    // Issues the steps into the open transaction; false at the first step the system
    // refuses (the caller cancels).
    static bool issue(DisplayConfig config, const std::vector<OriginStep>& steps);
};
