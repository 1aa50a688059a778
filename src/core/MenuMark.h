#pragma once

#include <QIcon>

// The status icon: the bundled "MenuMark" image, else the theme's display symbol, as a
// mask icon the tray tints, 19 × 19 points.
QIcon menuMark();
