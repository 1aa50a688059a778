#pragma once

// A second, independent X connection for the X11 backend tests: reads back what the
// backend did (RandR layout, gamma ramps, window frames, the pointer), plays the other
// programs (a test client window, a dock with a strut, another client's key grab) and
// types and clicks through XTest. Plain Xlib, so nothing here trusts the backend's code.
// Xlib stays inside XProbe.cpp.

#include "platform/Geometry.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct _XDisplay;
union _XEvent;

class XProbe {
public:
    explicit XProbe(const QString& display);
    ~XProbe();
    bool ok() const { return dpy_ != nullptr; }
    QString display() const { return display_; }
    // The probe's own connection, for checks the probe does not wrap.
    _XDisplay* connection() const { return dpy_; }

    // ---- RandR
    struct Output {
        unsigned long id = 0;
        QString name;
        unsigned long crtc = 0;
        Rect rect;             // root pixels; empty when off
        unsigned long mode = 0;
    };
    std::vector<Output> connectedOutputs();
    Output output(const QString& name);
    unsigned long primary();
    Size screenSize();
    struct Mode {
        unsigned long id = 0;
        QString name;
        unsigned width = 0, height = 0;
        double refresh = 0; // dot clock / (htotal x vtotal)
    };
    std::vector<Mode> modesOf(const QString& output);
    // Runs xrandr on the display; true when it succeeds.
    bool xrandr(const QStringList& arguments);
    // Three outputs at 1920x1080 side by side, DUMMY0 primary, identity gamma, no colour
    // matrix, no records of the program on the root window; removes modes tests added.
    bool resetLayout();
    // Publishes `edid` as the output's EDID property (as a driver would on hot-plug);
    // an empty one removes it.
    void setEdid(const QString& output, const QByteArray& edid);
    // Publishes the output's "ConnectorType" property ("Panel" for a built-in screen); an
    // empty type removes it.
    void setConnectorType(const QString& output, const QString& type);
    // The RandR 1.5 monitors the server lists, the automatic ones included.
    struct Monitor {
        QString name;
        bool primary = false;
        bool automatic = false;
        Rect rect; // root pixels
        std::vector<unsigned long> outputs;
    };
    std::vector<Monitor> monitors();
    // Adds a monitor like another client (or an earlier run) would; `output` 0 binds none.
    bool addMonitor(const QString& name, const Rect& rect, unsigned long output);
    // Publishes a "CTM" colour-matrix property holding `items` (18 32-bit items) on the
    // output, as a kernel modesetting driver does; none removes it.
    void setCtm(const QString& output, const std::optional<std::vector<unsigned long>>& items);
    // The output's "CTM" items; none when it has no such property.
    std::optional<std::vector<unsigned long>> ctm(const QString& output);
    // RandR CRTC change events seen for `crtc` since watching began.
    void watchCrtcChanges();
    int crtcChanges(unsigned long crtc);

    // ---- gamma
    struct Ramp {
        std::vector<unsigned short> red, green, blue;
    };
    Ramp gamma(unsigned long crtc);
    void setGamma(unsigned long crtc, const Ramp& ramp);

    // ---- windows
    // A normal top-level window owned (by _NET_WM_PID) by `owner`, else by this process,
    // mapped; waits until the window manager manages it and has done everything it does on
    // taking a window. 0 when that does not happen.
    unsigned long createClient(const Rect& rect, qint64 owner = 0);
    // A mapped dock window reserving `top` pixels along the top edge over [startX, endX].
    unsigned long createTopStrut(unsigned top, unsigned startX, unsigned endX);
    void destroy(unsigned long window);
    // The window's frame (the client grown by _NET_FRAME_EXTENTS) in root pixels.
    std::optional<Rect> frame(unsigned long window);
    bool managed(unsigned long window);
    // Where the window's top-level ancestor (its frame, when the window manager reparents
    // it) stands among the root's children, as the server stacks them: 0 is the bottom;
    // -1 when the window does not exist. The server's own order, because jwm 2.4 lists
    // _NET_CLIENT_LIST_STACKING top first within each layer.
    int stackPosition(unsigned long window);
    // A 32-bit property of the window (cardinals, windows or atoms); empty when unset.
    std::vector<unsigned long> property(unsigned long window, const char* name);
    // The mapped top-level windows the window manager does not manage (override-redirect),
    // bottom to top, with their root rectangle, the colour of their background pixel's
    // first column (0xRRGGBB) and whether they take input anywhere.
    struct Unmanaged {
        unsigned long id = 0;
        Rect rect;
        unsigned long colour = 0;
        bool takesInput = true;
        int stackPosition = -1;
        int stackSize = 0;
    };
    std::vector<Unmanaged> unmanaged();
    // Raises the window's top-level frame above all its siblings.
    void raise(unsigned long window);
    // Plays another program that keeps a window of its own on top: an unmanaged window
    // over `rect`, raised again whenever another window has gone over it, for `seconds`
    // while the test's own connections are served; how often it had to raise it.
    int keepOnTop(const Rect& rect, double seconds);
    // The window's child of the root: its frame when the window manager reparented it.
    unsigned long topLevel(unsigned long window);
    unsigned long internAtom(const char* name) { return atom(name); }
    // The managed windows whose _NET_WM_PID is `pid`.
    std::vector<unsigned long> clientsOf(qint64 pid);
    // The names of the root window's properties that this program's records use.
    QStringList rootRecords();
    void setFullScreen(unsigned long window, bool on);
    // Gives the window the keyboard focus at once, as the window manager hands it over (a
    // request of the window manager's own would carry the time of the last event it saw,
    // and the server ignores one older than the last focus change).
    void focus(unsigned long window);
    void iconify(unsigned long window);

    // ---- input
    Point pointer();
    unsigned buttonMask(); // Xlib's state bits: 1 << 8 is button 1
    // Presses the keys (keysym names) in order and releases them in reverse, through XTest.
    void typeChord(const QStringList& keys);
    void tapKey(const QString& key);
    void key(const QString& key, bool down);
    void button(int number, bool down);
    // Moves the pointer to a root position and clicks button 1 there, through XTest.
    void click(int x, int y);
    // Moves the pointer to a root position through XTest.
    void move(int x, int y);
    // Grabs a key combination on the root window like another program would; returns the
    // X error code (0: granted, 10: BadAccess).
    int grabKey(const QString& key, unsigned modifiers);
    void ungrabKey(const QString& key, unsigned modifiers);
    void sync();
    // Returns once the window manager has handled everything the server sent it before
    // this call (a screen change, a new window): it answers a frame-extents request, which
    // it reads after those. True at once without a window manager that answers them.
    bool syncWithWindowManager();
    // Waits until the window manager publishes this screen size as its desktop (true at
    // once for one that publishes none).
    bool windowManagerSees(const Size& screen);
    // Stops or resumes the window manager's process (as it announces itself through
    // _NET_SUPPORTING_WM_CHECK and _NET_WM_PID), as a loaded machine holds it up: while it
    // is held, what it should do waits in its queue. False when there is no such process or
    // it is not jwm. A held window manager is resumed when the probe goes.
    bool holdWindowManager(bool held);

private:
    unsigned long atom(const char* name);
    // Reads this connection's events as they arrive until `done` holds, asked first with
    // no event and then after each one, for at most ten seconds; RandR CRTC changes read
    // meanwhile still count for crtcChanges.
    bool waitForEvent(const std::function<bool(const _XEvent*)>& done);
    void keepCrtcChange(const _XEvent& event);
    _XDisplay* dpy_ = nullptr;
    QString display_;
    int rrEventBase_ = 0;
    std::vector<unsigned long> crtcEvents_;
    std::vector<unsigned long> windows_;
    qint64 heldManager_ = 0;
};
