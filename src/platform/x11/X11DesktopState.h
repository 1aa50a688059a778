#pragma once

// The inside of an X11Desktop: the connection, the layout read from the server (kept until
// a change event or a change of our own makes it stale), open transactions, hot keys and
// mouse monitors. Shared by the X11Desktop source files; no Xlib types.

#include "X11Connection.h"
#include "X11Ctm.h"
#include "X11Desktop.h"
#include "X11Notifier.h"
#include "X11Transaction.h"

#include "platform/qt/LocalKeyFilter.h"

#include <QLoggingCategory>
#include <array>
#include <map>
#include <memory>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcX11)

struct X11Desktop::State {
    using Xid = X11Layout::Xid;

    std::unique_ptr<X11Connection> x;
    Events* events = nullptr;
    std::unique_ptr<X11Notifier> notifier;

    // The layout as last read; stale once `invalidate` ran.
    std::optional<X11Layout> layout;
    std::map<Xid, int> gammaSizes; // per CRTC, read on first use
    std::vector<quint16> ramp[3];  // the ramps of the last gamma write or read, kept to reuse their room
    // The CRTC showing a connected output and its gamma ramp size (0 for none), from one
    // reading of the layout; none, with the error to report, when the output shows nothing.
    const X11Layout::Crtc* gammaCrtc(DisplayID id, int* size, DisplayError* error);
    // Fetches the display's live ramps into `ramp`; Success with `size` entries per ramp.
    DisplayError fetchRamps(DisplayID id, std::size_t* size);
    // The root-window property holding the output's gamma record; empty for no output. With
    // `heldLayout`, from the layout as last read when one is held.
    QString gammaRecordName(DisplayID id, bool heldLayout = false);
    QString lastRecordName; // the last name given, handed out again while the output's name matches
    unsigned long seenChange = 0;  // the newest queued change event the layout accounts for
    // The layout, read again when it is stale or a change event waits in the queue; none
    // when the server cannot be read.
    const X11Layout* current();
    void invalidate();

    // The managed windows front to back, read once per turn of the event loop: a pass
    // over the window list asks about every window several times, and each reading costs
    // round trips. None without an EWMH window manager.
    const std::vector<X11Client>* clients();
    // A window's description: from this turn's reading, else from the server.
    std::optional<X11Client> client(Xid window);
    std::optional<std::vector<X11Client>> clientCache;
    bool clientCacheFilled = false;
    // The screens, read once per turn as well (struts and work areas cost round trips).
    std::optional<std::vector<Screen>> screenCache;
    // Drops what was read this turn; runs by itself on the next turn.
    void forgetClients();
    void forgetNextTurn();
    bool forgetPosted = false;

    std::map<DisplayConfig, X11Transaction> transactions;
    DisplayConfig nextConfig = 1;

    struct HotKey {
        unsigned keycode = 0;
        unsigned modifiers = 0;
        std::function<void()> pressed;
        bool down = false; // between a press and its release, so held keys fire once
    };
    std::map<HotKeyID, HotKey> hotKeys;
    HotKeyID nextHotKey = 1;

    std::map<MouseMonitorID, std::function<void(int)>> mouseMonitors;
    MouseMonitorID nextMouseMonitor = 1;

    // Capture streams (stand-ins for the output matrix, see X11Desktop.h).
    struct Stream {
        DisplayID display = 0;
        CaptureHandlers handlers;
        bool started = false;
    };
    std::map<CaptureID, Stream> streams;
    CaptureID nextStream = 1;

    // The outputs whose "CTM" this program changed, by connector name, with the matrix
    // each had before and the one written last; mirrored in a root-window record.
    std::map<QString, X11Ctm::Entry> ctmWritten;
    // The record's bytes (empty when nothing is ours); sent with the next matrix write.
    QByteArray ctmRecord() const;
    void queueCtmRecord();
    // Puts back the output's original matrix while `live` (its matrix now) is ours, and
    // forgets the output; false when the write fails.
    bool putBackCtm(const X11Layout::Output& output, const std::vector<unsigned long>& live);
    // Puts back the originals on outputs a previous run left showing its matrix.
    void recoverCtm();

    std::unique_ptr<LocalKeyFilter> localKeys;
    std::map<KeyMonitorID, std::function<void(int)>> globalKeys;
    KeyMonitorID nextKeyMonitor = 1;

    // How long a window move may take the window manager before the call returns.
    double messagingTimeout = 1.0;

    // Our split monitors exist on the server.
    bool splitMonitors = false;
    // The boundary between them (root pixels: x, top, height) and the divider's strips.
    int boundaryX = 0, boundaryY = 0, boundaryHeight = 0;
    std::array<Xid, 2> dividerStrips{};
    // Raises the strips when a window has come up over them. Another program that keeps
    // its own window on top would answer each raise with one of its own; the raises made
    // this way between two showings of the divider are limited, so the two cannot take
    // turns without end.
    void keepDividerOnTop();
    int dividerRaisesLeft = 0;

    bool screenChangePosted = false;
    bool drainPosted = false;
    bool wasAlive = true;

    // Takes the server's events and turns them into notifications and callbacks, each
    // delivered on a later turn of the event loop.
    void drain();
    // Drains on the next turn of the event loop (once, however often it is asked).
    void drainLater();
    void postScreenChange();

    // ---- geometry shared by the services
    // The root-window position of the main display's top-left corner: global display
    // points are root pixels minus this.
    static Point origin(const X11Layout& layout);
    // A connected output by display ID; none for anything else.
    static const X11Layout::Output* display(const X11Layout& layout, DisplayID id);
    // Global bounds of an active display; none when it is off.
    static std::optional<Rect> globalBounds(const X11Layout& layout, DisplayID id);
    // The display `id` mirrors, 0 when it mirrors none (it may be the master of a set).
    static DisplayID masterOf(const X11Layout& layout, DisplayID id);
    static bool inMirrorSet(const X11Layout& layout, DisplayID id);
    // The mode as the seam describes it: points equal pixels, rotation applied.
    static DisplayMode modeOf(const X11Layout::Mode& mode, quint16 rotation);
    // The output's modes as the seam lists them, in the server's order, each timing once
    // (the current mode `now` standing for its twins); linear in the number of modes.
    static std::vector<DisplayMode> modeList(const X11Layout& layout, const X11Layout::Output& output,
                                             quint16 rotation, const std::optional<DisplayMode>& now);
    // The output's mode matching `mode`: by I/O mode number, else by size and refresh.
    static Xid resolveMode(const X11Layout& layout, const X11Layout::Output& output, const DisplayMode& mode);
    // Runs a transaction's steps; shared by `complete` and the direct mode set.
    DisplayError apply(const X11Transaction& transaction);
};
