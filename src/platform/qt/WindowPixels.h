#pragma once

// How the program's windows hand their pixels to the X server. Qt's xcb backing store
// shares memory with a local server (MIT-SHM) by default, and then waits for the server (a
// round trip) before it paints over pixels it sent since its last wait. Every step of a
// dragged slider repaints the rail and value it has just sent, so every step waited. Sent
// inside the request, the pixels are copied into the socket and nothing waits; the pixels
// of a step are a few kilobytes, and even a whole panel at ratio 2 is sent in a few
// milliseconds once.
//
// Qt reads its switch, QT_XCB_NO_MITSHM, once, when it connects to the server (any value
// turns shared memory off). A value the user set is left as it is.

#include "platform/qt/StartupVariable.h"

class WindowPixels {
public:
    // Before QApplication: the connection Qt makes next sends the pixels in its requests.
    [[nodiscard]] static WindowPixels inRequests();
    // Once QApplication exists: takes out again what `inRequests` put into the environment,
    // so the processes the program starts (the chart companion) get the environment the
    // user gave.
    void connected();

private:
    StartupVariable variable_;
};
