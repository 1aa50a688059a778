#pragma once

// The texts that describe a display mode. `key` identifies a mode across lists,
// comparisons and stored workspaces.

#include "platform/DisplayTypes.h"

#include <QString>
#include <string>

// A HiDPI mode: more pixels across than points. Heights are not compared.
bool retina(const DisplayMode& mode);
// "1920 × 1080", followed by "  HiDPI" for a HiDPI mode.
QString sizeLabel(const DisplayMode& mode);
// The refresh rate rounded to two decimals, as "59.94 Hz"; "자동" when the rate is not
// above 0.
QString hz(const DisplayMode& mode);
// What the mode list tells modes apart by: equal for two modes exactly when they have the
// same size label and the same refresh text, without building either text.
std::string shownAlike(const DisplayMode& mode);
// "12-1920 × 1080-60 Hz": the mode's own number, its size label and its refresh text.
QString key(const DisplayMode& mode);
