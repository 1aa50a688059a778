#pragma once

// The displays' rectangles by display ID, in global display points. Ordered, so walks over
// it are deterministic; two arrangements are equal when they hold the same IDs with
// exactly equal rectangles.

#include "platform/DisplayTypes.h"
#include "platform/Geometry.h"

#include <map>

using Arrangement = std::map<DisplayID, Rect>;
