#pragma once

#include <QIcon>

// The status icon: the bundled "MenuMark" image at 1 and 2 device pixels per point, else
// the theme's display symbol. The mark is white outlined in near-black, so it reads on a
// light tray as well as on a dark one.
QIcon menuMark();

// Makes the bundled images (":/MenuMark.png", ":/Ondalis.png", ":/Sunset.png") loadable.
// They live in the static library, and nothing pulls them into the program unless they
// are registered explicitly; calling this more than once is harmless.
void registerBundledImages();
