#include "WindowFocus.h"

#include <QByteArray>

#include <xcb/xcb.h>

bool WindowFocus::receivesFocus(const QByteArray& eventType, const void* message)
{
    if (eventType != "xcb_generic_event_t" || !message) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_FOCUS_IN) return false;
    // A focus that only follows the pointer into the window is no focus of the window's own
    // (Qt ignores it too).
    return static_cast<const xcb_focus_in_event_t*>(message)->detail != XCB_NOTIFY_DETAIL_POINTER;
}
