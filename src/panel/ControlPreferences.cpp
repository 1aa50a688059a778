// Switching the panel between the main page and the preferences page: one published flag,
// and a re-anchoring of the panel window, whose height differs between the two.

#include "core/Control.h"

void Control::showPreferences()
{
    if (showingPreferences) return;
    checkTrust(); // the page opens with the current Accessibility permission
    showingPreferences = true;
    if (resizeRGB) resizeRGB();
}

void Control::closePreferences()
{
    if (!showingPreferences) return;
    showingPreferences = false;
    if (resizeRGB) resizeRGB();
}
