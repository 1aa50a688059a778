#pragma once

// The least a client can spend on one gamma change: XRRSetCrtcGamma of a ready ramp and
// XSync, on an Xlib connection of its own. Kept apart because Xlib's names clash with the
// program's own.

#include <QString>
#include <memory>
#include <vector>

class X11Floor {
public:
    // A connection to `display` writing the ramp of the CRTC that shows `output` (an
    // output XID); none when there is no such CRTC or it has no ramp.
    static std::unique_ptr<X11Floor> open(const QString& display, unsigned long output);
    ~X11Floor();
    int rampSize() const { return size_; }
    // Writes one of two ready ramps, in turn, and waits for the server.
    void step();
    // The same with a record as long as the program's for this ramp size (two vectors and
    // the three tables) set on the root window first, in the same flush, its vectors'
    // bytes changed at every step as a drag changes them. The root's watchers (the window
    // manager, Qt) each get a PropertyNotify for it, as for the program's record.
    void recordedStep();

private:
    X11Floor() = default;
    struct Xlib;
    std::unique_ptr<Xlib> x_;
    int size_ = 0;
    int turn_ = 0;
    std::vector<unsigned char> record_;
};

// Waits until the server has handled every request of Qt's own connection (its windows'
// pixels included); false when Qt is not connected to an X server.
bool waitForQtConnection();
