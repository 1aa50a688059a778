// Opening and closing the connection, the error trap, atoms and the event queue.

#include "X11Connection.h"
#include "X11ConnectionTrap.h"

#include <QLoggingCategory>
#include <algorithm>
#include <poll.h>

// Xlib last: its macros must not reach any Qt or seam header.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/dpms.h>
#include <X11/extensions/dpmsproto.h>

Q_LOGGING_CATEGORY(lcX11, "com.quorvel.x11")

namespace {

// Every open connection, so the process-wide handlers can tell ours from others.
struct Registered {
    Display* dpy;
    X11Connection* connection;
};
std::vector<Registered>& registry()
{
    static std::vector<Registered> all;
    return all;
}

XErrorHandler previousErrorHandler = nullptr;
XErrorHandler defaultErrorHandler = nullptr;
XIOErrorHandler previousIOHandler = nullptr;
bool ioHandlerInstalled = false;

int trapHandler(Display* dpy, XErrorEvent* event)
{
    X11Connection::Trap* trap = X11Connection::Trap::innermost();
    if (trap && trap->handles(dpy)) {
        trap->record(event->error_code);
        return 0;
    }
    if (previousErrorHandler && previousErrorHandler != defaultErrorHandler)
        return previousErrorHandler(dpy, event);
    qCWarning(lcX11) << "X error" << int(event->error_code) << "on request" << int(event->request_code)
                     << "of another connection";
    return 0;
}

}

X11Connection::Trap* X11Connection::Trap::innermost_ = nullptr;

X11Connection::Trap::Trap(X11Connection& connection) : connection_(connection), outer_(innermost_)
{
    if (!outer_) {
        // Learn the default handler's address (setting null installs it), then put ours in.
        previousErrorHandler = XSetErrorHandler(nullptr);
        defaultErrorHandler = XSetErrorHandler(trapHandler);
    }
    innermost_ = this;
}

X11Connection::Trap::~Trap()
{
    sync();
    innermost_ = outer_;
    if (!outer_) {
        XSetErrorHandler(previousErrorHandler);
        if (connection_.onEventsQueued_ && connection_.hasQueuedEvents()) connection_.onEventsQueued_();
    }
}

int X11Connection::Trap::sync()
{
    // A round trip only when requests are outstanding: the errors of handled requests
    // have arrived already.
    Display* dpy = connection_.dpy_;
    if (connection_.isAlive() && LastKnownRequestProcessed(dpy) + 1 < NextRequest(dpy)) XSync(dpy, False);
    if (!connection_.isAlive()) record(BadImplementation);
    return error_;
}

namespace {

// The first handler Xlib calls when a connection breaks; Xlib's own prints and exits.
int ioErrorHandler(Display* dpy)
{
    for (const Registered& r : registry()) {
        if (r.dpy == dpy) {
            qCWarning(lcX11) << "lost the connection to" << r.connection->displayName();
            return 0;
        }
    }
    return previousIOHandler ? previousIOHandler(dpy) : 0;
}

}

std::unique_ptr<X11Connection> X11Connection::open(const QString& name, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return std::unique_ptr<X11Connection>();
    };
    if (!ioHandlerInstalled) {
        previousIOHandler = XSetIOErrorHandler(ioErrorHandler);
        ioHandlerInstalled = true;
    }
    const QByteArray display = name.toLocal8Bit();
    Display* dpy = XOpenDisplay(display.isEmpty() ? nullptr : display.constData());
    if (!dpy) return fail(QStringLiteral("cannot open display \"%1\"").arg(name.isEmpty() ? qEnvironmentVariable("DISPLAY") : name));

    std::unique_ptr<X11Connection> c(new X11Connection);
    c->dpy_ = dpy;
    c->root_ = DefaultRootWindow(dpy);
    registry().push_back({dpy, c.get()});
    // Called after the handler above; returning keeps the process alive, and Xlib refuses
    // every later request on the broken connection.
    XSetIOErrorExitHandler(
        dpy, [](Display*, void* data) { static_cast<X11Connection*>(data)->noteBroken(); }, c.get());

    Trap trap(*c);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(dpy, &eventBase, &errorBase) || !XRRQueryVersion(dpy, &major, &minor))
        return fail(QStringLiteral("the X server has no RandR extension"));
    if (major < 1 || (major == 1 && minor < 5))
        return fail(QStringLiteral("the X server has RandR %1.%2; 1.5 or later is needed").arg(major).arg(minor));
    c->rrEventBase_ = eventBase;
    XRRGetScreenSizeRange(dpy, c->root_, &c->minWidth_, &c->minHeight_, &c->maxWidth_, &c->maxHeight_);

    int opcode = 0, event = 0, err = 0;
    if (XQueryExtension(dpy, "XInputExtension", &opcode, &event, &err)) {
        int xiMajor = 2, xiMinor = 2;
        if (XIQueryVersion(dpy, &xiMajor, &xiMinor) == 0 && (xiMajor > 2 || (xiMajor == 2 && xiMinor >= 1)))
            c->xiOpcode_ = opcode;
    }
    if (XQueryExtension(dpy, "DPMS", &opcode, &event, &err)) {
        c->dpmsOpcode_ = opcode;
        c->dpmsEventBase_ = event;
    }
    // Held keys then repeat as presses only, so a repeat is told apart from a new press.
    XkbSetDetectableAutoRepeat(dpy, True, nullptr);
    c->readModifierMasks();
    if (trap.sync() != 0) return fail(QStringLiteral("the X server refused the first requests"));
    return c;
}

X11Connection::~X11Connection()
{
    auto& all = registry();
    all.erase(std::remove_if(all.begin(), all.end(), [this](const Registered& r) { return r.connection == this; }),
              all.end());
    if (dpy_) XCloseDisplay(dpy_);
}

bool X11Connection::isAlive() const { return dpy_ && !broken_; }

void X11Connection::noteBroken() { broken_ = true; }

int X11Connection::fileDescriptor() const { return dpy_ ? ConnectionNumber(dpy_) : -1; }

QString X11Connection::displayName() const
{
    return dpy_ ? QString::fromLocal8Bit(DisplayString(dpy_)) : QString();
}

unsigned long X11Connection::atom(const char* name)
{
    auto it = atoms_.find(name);
    if (it != atoms_.end()) return it->second;
    if (!isAlive()) return 0;
    const Atom a = XInternAtom(dpy_, name, False);
    if (a != 0) atoms_.emplace(name, a);
    return a;
}

// ---- events

bool X11Connection::selectScreenChanges()
{
    if (!isAlive()) return false;
    Trap trap(*this);
    XRRSelectInput(dpy_, root_,
                   RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask
                       | RROutputPropertyNotifyMask);
    return trap.sync() == 0;
}

bool X11Connection::selectRawButtons(bool on)
{
    rawButtons_ = on;
    return selectRaw();
}

bool X11Connection::selectRawKeys(bool on)
{
    rawKeys_ = on;
    return selectRaw();
}

// One selection holds both kinds of raw events: selecting replaces the earlier mask.
bool X11Connection::selectRaw()
{
    if (!isAlive() || xiOpcode_ < 0) return false;
    Trap trap(*this);
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    if (rawButtons_) XISetMask(bits, XI_RawButtonPress);
    if (rawKeys_) XISetMask(bits, XI_RawKeyPress);
    XIEventMask mask;
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof(bits);
    mask.mask = bits;
    XISelectEvents(dpy_, root_, &mask, 1);
    return trap.sync() == 0;
}

bool X11Connection::selectRestacking(bool on)
{
    if (!isAlive()) return false;
    Trap trap(*this);
    // The only core events this connection takes on the root (key presses of grabs come
    // whatever the mask).
    XSelectInput(dpy_, root_, on ? SubstructureNotifyMask : NoEventMask);
    return trap.sync() == 0;
}

bool X11Connection::selectPowerEvents()
{
    if (!isAlive() || dpmsOpcode_ < 0) return false;
    Trap trap(*this);
    int major = 0, minor = 0;
    if (!DPMSGetVersion(dpy_, &major, &minor) || major < 1 || (major == 1 && minor < 2)) return false;
    // DPMS 1.2 added power-level events; libXext of Debian 12 has no call for selecting
    // them, so the request is written here.
    Display* dpy = dpy_;
    LockDisplay(dpy);
    xDPMSSelectInputReq* req = nullptr;
    GetReq(DPMSSelectInput, req);
    req->reqType = dpmsOpcode_;
    req->dpmsReqType = X_DPMSSelectInput;
    req->eventMask = DPMSInfoNotifyMask;
    UnlockDisplay(dpy);
    SyncHandle();
    return trap.sync() == 0;
}

bool X11Connection::hasQueuedEvents()
{
    return isAlive() && XEventsQueued(dpy_, QueuedAlready) > 0;
}

namespace {
struct ScanState {
    int rrEventBase = 0;
    unsigned long newest = 0;
};
Bool scanForScreenChange(Display*, XEvent* event, XPointer arg)
{
    auto* state = reinterpret_cast<ScanState*>(arg);
    if (event->type == state->rrEventBase + RRScreenChangeNotify || event->type == state->rrEventBase + RRNotify)
        if (event->xany.serial > state->newest) state->newest = event->xany.serial;
    return False; // take nothing off the queue
}

// The child of the root that an event says was mapped, configured or raised to the top;
// 0 for any other event.
Window restackedChild(const XEvent& ev, Window root)
{
    switch (ev.type) {
    case ConfigureNotify: return ev.xconfigure.event == root ? ev.xconfigure.window : 0;
    case MapNotify: return ev.xmap.event == root ? ev.xmap.window : 0;
    case CirculateNotify:
        return ev.xcirculate.event == root && ev.xcirculate.place == PlaceOnTop ? ev.xcirculate.window : 0;
    default: return 0;
    }
}
}

bool X11Connection::socketHoldsUnreadBytes() const
{
    pollfd socket{ConnectionNumber(dpy_), POLLIN, 0};
    return poll(&socket, 1, 0) != 0; // an error or a hang-up is for Xlib's read to report
}

unsigned long X11Connection::queuedScreenChange()
{
    if (!isAlive()) return 0;
    Trap trap(*this);
    // Requests here end in a round trip (the trap's sync), and Xlib moves the events read
    // with a reply into its queue: whatever the queue lacks is still unread on the socket.
    // One poll of the socket tells whether there is anything to read, where a read through
    // Xlib costs two reads that find nothing (one for events, one for the replies it
    // tracks) at every gamma write.
    if (XEventsQueued(dpy_, QueuedAlready) == 0 && !socketHoldsUnreadBytes()) return 0;
    if (XEventsQueued(dpy_, QueuedAfterReading) == 0) return 0;
    ScanState state{rrEventBase_, 0};
    XEvent unused;
    XCheckIfEvent(dpy_, &unused, scanForScreenChange, reinterpret_cast<XPointer>(&state));
    return state.newest;
}

std::vector<X11Connection::Event> X11Connection::takeEvents()
{
    std::vector<Event> out;
    if (!isAlive()) return out;
    Trap trap(*this);
    const unsigned modifierBits = ShiftMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask;
    while (isAlive() && XPending(dpy_) > 0) {
        XEvent ev;
        XNextEvent(dpy_, &ev);
        if (ev.type == rrEventBase_ + RRScreenChangeNotify) {
            XRRUpdateConfiguration(&ev);
            out.push_back({Event::Kind::ScreenChanged});
        } else if (ev.type == rrEventBase_ + RRNotify) {
            out.push_back({Event::Kind::ScreenChanged});
        } else if (ev.type == KeyPress || ev.type == KeyRelease) {
            Event e;
            e.kind = ev.type == KeyPress ? Event::Kind::KeyDown : Event::Kind::KeyUp;
            e.keycode = ev.xkey.keycode;
            e.modifiers = ev.xkey.state & modifierBits & ~(LockMask | numLockMask_);
            out.push_back(e);
        } else if (const Window child = restackedChild(ev, root_)) {
            Event e;
            e.kind = Event::Kind::Restacked;
            e.window = child;
            out.push_back(e);
        } else if (ev.type == MappingNotify) {
            XRefreshKeyboardMapping(&ev.xmapping);
            readModifierMasks();
        } else if (ev.type == GenericEvent && ev.xcookie.extension == xiOpcode_) {
            if (XGetEventData(dpy_, &ev.xcookie)) {
                if (ev.xcookie.evtype == XI_RawButtonPress) {
                    const auto* raw = static_cast<const XIRawEvent*>(ev.xcookie.data);
                    Event e;
                    e.kind = Event::Kind::MouseDown;
                    e.button = raw->detail;
                    out.push_back(e);
                } else if (ev.xcookie.evtype == XI_RawKeyPress) {
                    const auto* raw = static_cast<const XIRawEvent*>(ev.xcookie.data);
                    Event e;
                    e.kind = Event::Kind::RawKeyDown;
                    e.keycode = unsigned(raw->detail);
                    out.push_back(e);
                }
                XFreeEventData(dpy_, &ev.xcookie);
            }
        } else if (ev.type == GenericEvent && ev.xgeneric.extension == dpmsOpcode_) {
            CARD16 level = 0;
            BOOL enabled = False;
            if (DPMSInfo(dpy_, &level, &enabled))
                out.push_back({level == DPMSModeOn ? Event::Kind::PowerOn : Event::Kind::PowerSaving});
        }
    }
    return out;
}
