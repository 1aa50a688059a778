#pragma once

// Rules the simulated window server keeps for its list of displays: where a mirroring
// display sits, which display is the main one, and that one drawing display stays at the
// origin of the global space after every reconfiguration.

#include "SimDesktop.h"

#include <vector>

namespace SimArrangement {

const SimDisplay* find(const std::vector<SimDisplay>& displays, DisplayID id);
SimDisplay* find(std::vector<SimDisplay>& displays, DisplayID id);

// Online and active: the display shows a picture.
bool isDrawing(const SimDisplay& d);

// A mirroring display shows its master's picture at its master's origin.
Point effectiveOrigin(const std::vector<SimDisplay>& displays, const SimDisplay& d);
Rect effectiveBounds(const std::vector<SimDisplay>& displays, const SimDisplay& d);

// The drawing display at (0, 0), one that mirrors nothing preferred; without one the first
// drawing display; 0 when nothing draws.
DisplayID mainOf(const std::vector<SimDisplay>& displays);

// Ends mirroring onto displays that are gone or offline, resolves chains to their root
// master and puts every mirroring display at its master's origin. False when the
// mirroring forms a cycle (the list is then unchanged).
bool settleMirroring(std::vector<SimDisplay>& displays);

// When no drawing display sits at (0, 0), shifts every display so that `formerMain`
// (else the first drawing display that mirrors nothing) lands there.
void keepOneAtOrigin(std::vector<SimDisplay>& displays, DisplayID formerMain);

// The current mode with the given I/O mode number among what the display offers
// (its modes and their low-resolution twins).
const DisplayMode* offeredMode(const SimDisplay& d, qint32 ioModeID);

// The backing scale of a mode: pixels per point across, at least 1.
double backingScale(const DisplayMode& mode);

// Whether anything a screen or a display call reports differs between the two lists.
bool configurationDiffers(const std::vector<SimDisplay>& a, const std::vector<SimDisplay>& b);

} // namespace SimArrangement
