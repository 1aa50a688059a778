#pragma once

// The error trap every request of an X11Connection runs under. While one is alive, X errors
// caused by the connection are recorded here instead of reaching Xlib's default handler
// (which prints and exits); errors of other connections go on to the handler that was
// installed before, unless that is Xlib's default. Traps nest; the outermost one installs
// and removes the handler. Leaving a trap waits for the server, so no error of a request
// made inside it can arrive later.

#include "X11Connection.h"

class X11Connection::Trap {
public:
    explicit Trap(X11Connection& connection);
    ~Trap();
    Trap(const Trap&) = delete;
    Trap& operator=(const Trap&) = delete;

    // Waits until the server has handled every request sent so far, then returns the
    // first error code recorded since the trap began or was last cleared; 0 for none.
    // A broken connection counts as an error.
    int sync();
    int error() const { return error_; }
    void clear() { error_ = 0; }

    static Trap* innermost() { return innermost_; }
    bool handles(const _XDisplay* dpy) const { return connection_.dpy_ == dpy; }
    void record(int code)
    {
        if (error_ == 0) error_ = code;
    }

private:
    X11Connection& connection_;
    Trap* outer_ = nullptr;
    int error_ = 0;
    static Trap* innermost_;
};
