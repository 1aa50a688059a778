#pragma once

// The least a client can spend on reading the gamma ramps of some displays with Xlib: one
// XRRGetCrtcGamma per CRTC (a request and its reply), on a connection of its own. Kept
// apart because Xlib's names clash with the program's own.

#include <QString>
#include <memory>
#include <vector>

class X11ReadFloor {
public:
    // A connection to `display` reading the ramps of the CRTCs that show `outputs` (output
    // XIDs); none when one of them has no CRTC or no ramp.
    static std::unique_ptr<X11ReadFloor> open(const QString& display, const std::vector<unsigned long>& outputs);
    ~X11ReadFloor();
    // Fetches every ramp once; false when the server gave none.
    bool step();

private:
    X11ReadFloor() = default;
    struct Xlib;
    std::unique_ptr<Xlib> x_;
};
