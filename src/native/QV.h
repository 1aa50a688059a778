#pragma once

// Plain C entry points over the platform's virtual displays: the one virtual HiDPI display,
// and the two halves of a screen split.

#include <QtGlobal>

// Creates a virtual display of `width` × `height` points with twice the pixels each way,
// one 60 Hz HiDPI mode, and a serial number of `target` + 1. Returns its display ID, or 0
// when nothing was created (a display is already held, a size is 0, or the platform
// refused).
extern "C" quint32 QVCreate(quint32 width, quint32 height, quint32 target);
// Releases the held virtual display; the system then removes it.
extern "C" void QVRelease(void);

// Creates half `index` of a split (0 left, 1 right) of `width` × `height` points, with a
// HiDPI desktop when `hiDPI` is 1, for the physical display `physical`. Returns its display
// ID, or 0 when nothing was created (index above 1, that half already held, a size of 0,
// or the platform refused).
extern "C" quint32 QVZone(quint32 index, quint32 hiDPI, quint32 width, quint32 height, quint32 physical);
// Releases both halves; the system then removes them. An empty half stays empty.
extern "C" void QVEndZones(void);
