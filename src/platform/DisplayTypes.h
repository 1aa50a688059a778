#pragma once

// Value types shared by every display service of the platform seam.

#include <QtGlobal>
#include <cstddef>

using DisplayID = quint32;

// The result code of display services: 0 is success, anything else a failure.
enum class DisplayError : int {
    Success = 0,
    Failure = 1000,
    IllegalArgument = 1001,
    InvalidConnection = 1002,
    InvalidContext = 1003,
    CannotComplete = 1004,
    NotImplemented = 1006,
    RangeCheck = 1007,
    TypeCheck = 1008,
    InvalidOperation = 1010,
    NoneAvailable = 1011,
};

inline bool ok(DisplayError e) { return e == DisplayError::Success; }

// One display mode as the display services describe it. Sizes are in points and pixels;
// a mode whose pixel width exceeds its point width is a HiDPI mode. `ioModeID` is the
// number by which the system itself names the mode.
struct DisplayMode {
    qint32 ioModeID = 0;
    std::size_t width = 0;
    std::size_t height = 0;
    std::size_t pixelWidth = 0;
    std::size_t pixelHeight = 0;
    double refreshRate = 0;

    friend bool operator==(const DisplayMode&, const DisplayMode&) = default;
};
