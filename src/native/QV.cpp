#include "native/QV.h"

#include "platform/Platform.h"

#include <array>
#include <memory>

namespace {

// The one virtual HiDPI display of the program; releasing it removes the display.
std::unique_ptr<VirtualDisplay> held;
// The two halves of a split, left and right.
std::array<std::unique_ptr<VirtualDisplay>, 2> zones;

constexpr double millimetresPerPoint = 0.24;

VirtualDisplayDescriptor describe(const QString& name, quint32 productID, quint32 width, quint32 height,
                                  quint32 target)
{
    VirtualDisplayDescriptor descriptor;
    descriptor.name = name;
    descriptor.maxPixelsWide = 2 * width;
    descriptor.maxPixelsHigh = 2 * height;
    descriptor.vendorID = 0x5156;
    descriptor.productID = productID;
    descriptor.serialNum = target + 1;
    descriptor.widthMillimeters = width * millimetresPerPoint;
    descriptor.heightMillimeters = height * millimetresPerPoint;
    return descriptor;
}

// Makes the display with its one 60 Hz mode and stores it in `slot`; its ID, or 0.
quint32 create(std::unique_ptr<VirtualDisplay>& slot, const VirtualDisplayDescriptor& descriptor, bool hiDPI,
               quint32 width, quint32 height)
{
    VirtualDisplaySettings settings;
    settings.hiDPI = hiDPI;
    settings.modes = {VirtualDisplayMode{width, height, 60.0}};

    std::unique_ptr<VirtualDisplay> display = platform().virtualDisplays().create(descriptor);
    if (!display) return 0;
    if (!display->applySettings(settings)) return 0;
    if (display->displayID() == 0) return 0;
    slot = std::move(display);
    return slot->displayID();
}

} // namespace

extern "C" quint32 QVCreate(quint32 width, quint32 height, quint32 target)
{
    if (held || width == 0 || height == 0) return 0;
    // Nothing may unwind through a C entry point: any failure of the platform objects is
    // the result 0 with an empty slot.
    try {
        return create(held, describe(QStringLiteral("쿼르벨 HiDPI"), 0x1001, width, height, target), true, width,
                      height);
    } catch (...) {
        held.reset();
        return 0;
    }
}

extern "C" void QVRelease(void) { held.reset(); }

extern "C" quint32 QVZone(quint32 index, quint32 hiDPI, quint32 width, quint32 height, quint32 physical)
{
    if (index > 1 || zones[index] || width == 0 || height == 0) return 0;
    try {
        VirtualDisplayDescriptor descriptor =
            describe(index == 0 ? QStringLiteral("쿼르벨 왼쪽") : QStringLiteral("쿼르벨 오른쪽"), 0x1010 + index,
                     width, height, physical);
        // A built-in panel's halves get its wide-gamut primaries with the D65 white point.
        if (platform().displays().isBuiltin(physical)) {
            descriptor.hasPrimaries = true;
            descriptor.redPrimary = {0.68, 0.32};
            descriptor.greenPrimary = {0.265, 0.69};
            descriptor.bluePrimary = {0.15, 0.06};
            descriptor.whitePoint = {0.3127, 0.329};
        }
        return create(zones[index], descriptor, hiDPI == 1, width, height);
    } catch (...) {
        zones[index].reset();
        return 0;
    }
}

extern "C" void QVEndZones(void)
{
    zones[0].reset();
    zones[1].reset();
}
