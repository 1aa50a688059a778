#pragma once

// One Xlib connection and the requests the X11 backend makes over it, in plain types, so
// that no Xlib header (with its macros None, Bool, Status, Success ...) reaches the rest
// of the program. Only the .cpp files of this class include Xlib.
//
// Every request runs under an error trap: X errors on this connection are recorded and
// turned into failure results, never handed to Xlib's default handler, which would end the
// process. A broken connection (the server went away) is noted as well; every request
// fails from then on instead of exiting.

#include "X11Client.h"
#include "X11Layout.h"
#include "X11Strut.h"
#include "platform/Geometry.h"

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

class X11Connection {
public:
    using Xid = unsigned long;

    // Opens the named display (empty: $DISPLAY). Fails with a reason when the server is
    // unreachable or has no RandR 1.5.
    static std::unique_ptr<X11Connection> open(const QString& name, QString* error);
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    bool isAlive() const;
    int fileDescriptor() const;
    QString displayName() const;

    // ---- events
    struct Event {
        enum class Kind {
            ScreenChanged, // RandR screen, CRTC or output change
            KeyDown,
            KeyUp,
            MouseDown,     // raw button press anywhere; `button` is the X button number
            RawKeyDown,    // raw key press anywhere, whichever window has the focus
            PowerOn,       // the monitors' power level went back to on
            PowerSaving,   // standby, suspend or off
            Restacked,     // the root's child `window` was mapped, configured or raised
        };
        Kind kind = Kind::ScreenChanged;
        unsigned keycode = 0;
        unsigned modifiers = 0; // X modifier state with the lock keys removed
        int button = 0;
        unsigned long window = 0;
    };
    // Asks for RandR change events on the root window.
    bool selectScreenChanges();
    // Asks for XInput 2 raw button presses; false without XInput 2.2.
    bool selectRawButtons(bool on);
    // Asks for XInput 2 raw key presses (observed, never grabbed); false without XInput 2.2.
    bool selectRawKeys(bool on);
    // The Qt::Key value of a key code, 0 for keys without one here.
    int qtKeyOf(unsigned keycode);
    // Asks for the root's children being mapped, configured or restacked (or stops asking):
    // what may bring a window up over one of ours.
    bool selectRestacking(bool on);
    // Asks for DPMS power-level events (DPMS 1.2); false when the server has none.
    bool selectPowerEvents();
    // Whether events wait in Xlib's queue, read from the socket already (without any I/O).
    bool hasQueuedEvents();
    // Called after a request that left events in Xlib's queue: replies can carry events
    // off the socket, where the socket's readiness no longer announces them.
    void setOnEventsQueued(std::function<void()> fn) { onEventsQueued_ = std::move(fn); }
    // The serial number of the newest RandR change event waiting in the queue, 0 when
    // none waits; takes nothing from the queue.
    unsigned long queuedScreenChange();
    // Takes every waiting event off the queue and translates the ones the backend uses.
    std::vector<Event> takeEvents();

    // ---- RandR
    std::optional<X11Layout> readLayout();
    // The screen-size limits of the server.
    int minWidth() const { return minWidth_; }
    int minHeight() const { return minHeight_; }
    int maxWidth() const { return maxWidth_; }
    int maxHeight() const { return maxHeight_; }
    // Applies `target` (screen size, CRTC settings, primary output) inside one server grab:
    // CRTCs that are to go off or no longer fit are disabled, the screen grows to hold both
    // the old and the new CRTCs, each CRTC that changes is set, the screen shrinks to the
    // target size and the primary output is set. At the first refusal the layout read at
    // the start is put back. `error` receives what failed.
    bool applyLayout(const X11Layout& target, QString* error);
    // The CRTC's gamma ramp size; 0 when it has none or the request fails.
    int gammaSize(Xid crtc);
    bool readGamma(Xid crtc, std::vector<quint16>& red, std::vector<quint16>& green,
                   std::vector<quint16>& blue);
    // Writes ramps of exactly the CRTC's size and waits until the server has them.
    bool writeGamma(Xid crtc, const std::vector<quint16>& red, const std::vector<quint16>& green,
                    const std::vector<quint16>& blue);

    // ---- RandR monitors
    struct MonitorInfo {
        QString name;
        bool primary = false;
        int x = 0, y = 0, width = 0, height = 0; // root pixels
        std::vector<Xid> outputs;
    };
    // Every monitor the server lists now, the automatic ones included; none on failure.
    std::optional<std::vector<MonitorInfo>> monitors();
    // Adds (or replaces) the monitor `name` over the root rectangle, bound to `output`
    // when it is not 0; whether the server took it.
    bool setMonitor(const QString& name, bool primary, int x, int y, int width, int height, int widthMM,
                    int heightMM, Xid output);
    // Deletes the monitor `name`; whether the server took the request.
    bool deleteMonitor(const QString& name);
    // A strip of one grey level over the root rectangle: a window the window manager does
    // not manage, that takes no input (clicks go to what lies below) and lies above all
    // others when made. 0 when the server refuses.
    Xid createStrip(int x, int y, int width, int height, double grey);
    // Raises a window above all others again.
    void raise(Xid window);
    // Whether `top` is the root's topmost child and `below` the one right under it.
    bool stackedOnTop(Xid below, Xid top);
    void destroyWindow(Xid window);
    // The primary output, 0 for none.
    Xid primaryOutput();
    // Makes `output` (0: none) the primary output; whether the server took it.
    bool setPrimaryOutput(Xid output);
    // A CARDINAL property of the root window: server state that outlives this program and
    // the next run can read. None when it is absent.
    std::optional<std::vector<unsigned long>> rootCardinals(const char* name);
    bool setRootCardinals(const char* name, const std::vector<unsigned long>& items);
    void deleteRootProperty(const char* name);
    // The 18 32-bit items of the output's "CTM" property; none when the output has none.
    std::optional<std::vector<unsigned long>> readCtm(Xid output);
    // Replaces the items of an existing "CTM" property and waits until the server has them.
    bool writeCtm(Xid output, const std::vector<unsigned long>& items);

    // ---- records on the root window (they live exactly as long as the server)
    // The bytes of the root-window property `name` (format 8); none when it is absent or
    // larger than 1 MiB.
    std::optional<QByteArray> rootRecord(const QString& name);
    // Sets the property, or deletes it for empty bytes, and waits until the server has it.
    bool setRootRecord(const QString& name, const QByteArray& bytes);
    // Sets the property as the first request of the next gamma or "CTM" write, in the
    // same flush, so that the record and what it describes reach the server together.
    void queueRootRecord(const QString& name, QByteArray bytes);

    // ---- pointer
    struct Pointer {
        int x = 0;
        int y = 0;
        unsigned buttons = 0; // bit 0 left, bit 1 right, bit 2 middle
    };
    std::optional<Pointer> queryPointer();
    bool warpPointer(int x, int y);

    // ---- window manager (EWMH)
    // Whether a window manager publishes `hint` (an atom name) in _NET_SUPPORTED.
    bool wmSupports(const char* hint);
    // The managed client windows front to back (_NET_CLIENT_LIST_STACKING when published,
    // else _NET_CLIENT_LIST); none without an EWMH window manager.
    std::optional<std::vector<Xid>> clientList();
    std::optional<X11Client> client(Xid window);
    // Moves and/or resizes a client so that its frame's top-left corner lands at `frameTopLeft`
    // and its frame gets `frameSize` (either may be absent), through _NET_MOVERESIZE_WINDOW
    // when the window manager takes it, else a configure request.
    bool moveResize(Xid window, std::optional<Point> frameTopLeft, std::optional<Size> frameSize);
    // Reads the client again and again (for at most `seconds`) until `done` holds for it;
    // returns the last reading, none when the window has gone.
    std::optional<X11Client> waitForClient(Xid window, const std::function<bool(const X11Client&)>& done,
                                           double seconds);
    std::optional<quint32> currentDesktop();
    // _NET_WORKAREA of `desktop`, none when not published.
    std::optional<Rect> workArea(quint32 desktop);
    // The struts published by the clients and by the top-level windows.
    std::vector<X11Strut> struts();
    // The root rectangles of the dock windows on screen (_NET_WM_WINDOW_TYPE_DOCK), managed
    // or not: a tray that publishes no strut still holds its edge.
    std::vector<Rect> docks();
    Xid activeWindow();

    // ---- keys
    enum class GrabResult { Grabbed, Taken, UnknownKey, Failed };
    // Grabs `qtKey` (a Qt::Key value) with `qtModifiers` (Qt::KeyboardModifiers bits) on
    // the root window, once for each combination of Caps Lock and Num Lock, so the key
    // works whatever their state. All variants or none: when any is refused the others are
    // released again.
    GrabResult grabKey(int qtKey, unsigned qtModifiers, unsigned* keycode, unsigned* modifiers);
    void ungrabKey(unsigned keycode, unsigned modifiers);

    // The error trap of this connection (see X11ConnectionTrap.h).
    class Trap;

private:
    // Whether the server sent bytes the connection has not read yet.
    bool socketHoldsUnreadBytes() const;
    X11Connection() = default;
    unsigned long atom(const char* name);
    void noteBroken();
    void readModifierMasks();
    // Reads a property of 32-bit items (CARDINAL, ATOM, WINDOW); none when it is absent.
    std::optional<std::vector<unsigned long>> longProperty(Xid window, const char* name, unsigned long type);
    std::vector<Xid> topLevelWindows();

    _XDisplay* dpy_ = nullptr;
    unsigned long root_ = 0;
    int rrEventBase_ = 0;
    int xiOpcode_ = -1;
    int dpmsOpcode_ = -1;
    int dpmsEventBase_ = 0;
    int minWidth_ = 0, minHeight_ = 0, maxWidth_ = 0, maxHeight_ = 0;
    unsigned numLockMask_ = 0;
    unsigned altMask_ = 0;
    unsigned superMask_ = 0;
    bool broken_ = false;
    bool rawButtons_ = false;
    bool rawKeys_ = false;
    bool selectRaw();
    std::map<std::string, unsigned long, std::less<>> atoms_; // found by a name's characters, no copy
    std::map<unsigned long, QString> atomNames_; // names of atoms read back, e.g. monitor names
    std::function<void()> onEventsQueued_;
    // Per record name, its atom once known and the bytes, while they wait: the entry stays
    // between writes, so a drag's record costs no allocation and no atom lookup.
    struct QueuedRecord {
        unsigned long atom = 0;
        QByteArray bytes;
        bool waiting = false;
    };
    std::map<QString, QueuedRecord> queuedRecords_;
    // Sends the queued records without waiting (inside the caller's trap).
    void sendQueuedRecords();
};
