#include "native/QV.h"

#include "platform/Platform.h"

#include <memory>

namespace {

// The one virtual display of the program; releasing it removes the display.
std::unique_ptr<VirtualDisplay> held;

constexpr double millimetresPerPoint = 0.24;

quint32 create(quint32 width, quint32 height, quint32 target)
{
    VirtualDisplayDescriptor descriptor;
    descriptor.name = QStringLiteral("쿼르벨 HiDPI");
    descriptor.maxPixelsWide = 2 * width;
    descriptor.maxPixelsHigh = 2 * height;
    descriptor.vendorID = 0x5156;
    descriptor.productID = 0x1001;
    descriptor.serialNum = target + 1;
    descriptor.widthMillimeters = width * millimetresPerPoint;
    descriptor.heightMillimeters = height * millimetresPerPoint;

    VirtualDisplaySettings settings;
    settings.hiDPI = true;
    settings.modes = {VirtualDisplayMode{width, height, 60.0}};

    std::unique_ptr<VirtualDisplay> display = platform().virtualDisplays().create(descriptor);
    if (!display) return 0;
    if (!display->applySettings(settings)) return 0;
    const quint32 id = display->displayID();
    if (id == 0) return 0;
    held = std::move(display);
    return id;
}

} // namespace

extern "C" quint32 QVCreate(quint32 width, quint32 height, quint32 target)
{
    if (held || width == 0 || height == 0) return 0;
    // Nothing may unwind through a C entry point: any failure of the platform objects is
    // the result 0 with an empty slot.
    try {
        return create(width, height, target);
    } catch (...) {
        held.reset();
        return 0;
    }
}

extern "C" void QVRelease(void) { held.reset(); }
