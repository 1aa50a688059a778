/*
 * Finds a display's saturation object, which stays owned by its map.
 */
#include "core/Control.h"
#include "saturation/Saturation.h"

Saturation* Control::saturationFor(DisplayID id) const
{
    // Streamed wins if both maps hold the ID.
    if (const auto it = streamedFX.find(id); it != streamedFX.end()) return it->second.get();
    if (const auto it = nativeFX.find(id); it != nativeFX.end()) return it->second.get();
    return nullptr;
}
