#pragma once

// Private virtual displays: a display of a given point size created by this program, which
// the system lists like any other until it is released.

#include "DisplayTypes.h"
#include "Geometry.h"

#include <QString>
#include <memory>
#include <vector>

struct VirtualDisplayDescriptor {
    QString name;
    quint32 maxPixelsWide = 0;
    quint32 maxPixelsHigh = 0;
    quint32 vendorID = 0;
    quint32 productID = 0;
    quint32 serialNum = 0;
    double widthMillimeters = 0;
    double heightMillimeters = 0;
    // Colour primaries and white point as (x, y) chromaticities; only set when `hasPrimaries`.
    bool hasPrimaries = false;
    Point redPrimary, greenPrimary, bluePrimary, whitePoint;
};

struct VirtualDisplayMode {
    quint32 width = 0;
    quint32 height = 0;
    double refreshRate = 0;
};

struct VirtualDisplaySettings {
    bool hiDPI = false;
    std::vector<VirtualDisplayMode> modes;
};

// A live virtual display; destroying the object removes the display.
class VirtualDisplay {
public:
    virtual ~VirtualDisplay() = default;
    virtual bool applySettings(const VirtualDisplaySettings& settings) = 0;
    // 0 until the system has given the display an ID.
    virtual DisplayID displayID() const = 0;
};

class VirtualDisplays {
public:
    virtual ~VirtualDisplays() = default;
    // None when the platform cannot make virtual displays.
    virtual std::unique_ptr<VirtualDisplay> create(const VirtualDisplayDescriptor& descriptor) = 0;
};
