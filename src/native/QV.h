#pragma once

// The virtual HiDPI display, as plain C entry points over the platform's virtual-display
// service. At most one such display exists at a time.

#include <QtGlobal>

// Creates a virtual display of `width` × `height` points with twice the pixels each way,
// one 60 Hz HiDPI mode, and a serial number of `target` + 1. Returns its display ID, or 0
// when nothing was created (a display is already held, a size is 0, or the platform
// refused).
extern "C" quint32 QVCreate(quint32 width, quint32 height, quint32 target);
// Releases the held virtual display; the system then removes it.
extern "C" void QVRelease(void);
