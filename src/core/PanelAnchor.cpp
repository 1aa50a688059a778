/*
 * Computes the panel's wanted height and fits its frame beside the status button, on whichever
 * side faces the middle of the visible frame.
 */
#include "PanelAnchor.h"

#include <algorithm>
#include <cmath>

double wantedPanelHeight(bool showingPreferences, bool expandedRGB)
{
    if (showingPreferences) return 590;
    return expandedRGB ? 943 : 710;
}

Rect anchorFrame(const Rect& button, const Rect& visible, double wantedHeight)
{
    // 178 is half of panelWidth; where both side limits cannot hold, the right one wins.
    const double x = std::min(visible.maxX() - panelWidth - 5, std::max(visible.minX() + 5, button.midX() - 178));
    if (button.midY() < visible.midY()) {
        const double bottom = std::max(visible.minY(), button.maxY()) + 5;
        const double height = std::min(wantedHeight, std::max(100.0, visible.maxY() - bottom - 6));
        return Rect(std::round(x), std::round(bottom), panelWidth, height);
    }
    // With button.minY() 1056 and a visible frame from 0 to 1055, top is 1050 and height at most
    // 1044.
    const double top = std::min(visible.maxY(), button.minY()) - 5;
    const double height = std::min(wantedHeight, std::max(100.0, top - visible.minY() - 6));
    return Rect(std::round(x), std::round(top - height), panelWidth, height);
}
