/*
 * Holds QT_XCB_NO_MITSHM set from inRequests until connected, through a StartupVariable.
 */
#include "platform/qt/WindowPixels.h"

WindowPixels WindowPixels::inRequests()
{
    WindowPixels pixels;
    pixels.variable_ = StartupVariable::put("QT_XCB_NO_MITSHM");
    return pixels;
}

void WindowPixels::connected() { variable_.takeOut(); }
