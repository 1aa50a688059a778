/*
 * Drives and reads an X server over its own connection, so that tests can compare what the server
 * holds with what the program under test reports. Calls that change something usually end in a
 * round trip, which makes the next read see their effect. What the window manager does comes later
 * still, so createClient and resetLayout also wait through syncWithWindowManager, which is built
 * on waitForEvent. The loops that take events off the queue hand each one to keepCrtcChange,
 * because an event dropped there would be missing from crtcChanges. X errors end up in one
 * file-wide variable through the handler the constructor installs.
 */
#include "XProbe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <iostream>
#include <QThread>
#include <cmath>
#include <poll.h>
#include <signal.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>
#include <X11/extensions/Xrandr.h>

namespace {

// Holds the code of the latest X error until someone clears it. Errors arrive asynchronously, so a
// caller sets it to 0, sends its request, syncs and only then reads it, as grabKey does.
int lastError = 0;
// Xlib's default handler ends the process on an error. Returning instead lets calls on windows
// that have already gone fail through their return value.
int recordError(Display*, XErrorEvent* e)
{
    lastError = e->error_code;
    return 0;
}

// Waits up to five seconds for `done`, letting the event loop run meanwhile.
template <typename F>
bool waitFor(F done)
{
    // Polls by time, unlike waitForEvent, and so suits conditions for which no X event was
    // selected. The condition is tested before the clock, so one that already holds returns at
    // once.
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 5000) return false;
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    return true;
}

}

XProbe::XProbe(const QString& display) : display_(display)
{
    // Xlib keeps one error handler per process, so this also applies to the other Xlib connections
    // the process opens.
    XSetErrorHandler(recordError);
    dpy_ = XOpenDisplay(display.toLocal8Bit().constData());
    int errorBase = 0;
    // RandR event numbers are assigned by the server at run time; keepCrtcChange adds this base to
    // recognise them.
    if (dpy_) XRRQueryExtension(dpy_, &rrEventBase_, &errorBase);
}

XProbe::~XProbe()
{
    // A window manager left stopped by a failed test would stay stopped after the probe is gone,
    // so it is resumed before anything else.
    if (heldManager_) holdWindowManager(false);
    if (!dpy_) return;
    for (unsigned long w : windows_) XDestroyWindow(dpy_, w);
    XSync(dpy_, False);
    XCloseDisplay(dpy_);
}

// False creates the atom when it does not exist yet, so a name no client has used still gives a
// usable atom.
unsigned long XProbe::atom(const char* name) { return XInternAtom(dpy_, name, False); }

// Returns once the server has handled every request sent so far and its errors have reached the
// handler. False keeps the queued events for later readers.
void XProbe::sync() { XSync(dpy_, False); }

// ---- RandR

std::vector<XProbe::Output> XProbe::connectedOutputs()
{
    std::vector<Output> out;
    Window root = DefaultRootWindow(dpy_);
    // The "Current" call returns what the server already knows, without making it probe the
    // hardware again.
    XRRScreenResources* res = XRRGetScreenResourcesCurrent(dpy_, root);
    if (!res) return out;
    for (int i = 0; i < res->noutput; ++i) {
        XRROutputInfo* info = XRRGetOutputInfo(dpy_, res, res->outputs[i]);
        if (!info) continue;
        if (info->connection == RR_Connected) {
            Output o;
            o.id = res->outputs[i];
            o.name = QString::fromLatin1(info->name, info->nameLen);
            o.crtc = info->crtc;
            // An output that is connected but off has no CRTC. It is still listed, with its rect
            // and mode left at their defaults.
            if (info->crtc) {
                XRRCrtcInfo* c = XRRGetCrtcInfo(dpy_, res, info->crtc);
                if (c && c->mode) {
                    o.rect = Rect(c->x, c->y, c->width, c->height);
                    o.mode = c->mode;
                }
                if (c) XRRFreeCrtcInfo(c);
            }
            out.push_back(o);
        }
        XRRFreeOutputInfo(info);
    }
    XRRFreeScreenResources(res);
    return out;
}

XProbe::Output XProbe::output(const QString& name)
{
    for (const Output& o : connectedOutputs())
        if (o.name == name) return o;
    // No such output: the default value comes back, and the callers here take an id of 0 as "not
    // found".
    return {};
}

unsigned long XProbe::primary() { return XRRGetOutputPrimary(dpy_, DefaultRootWindow(dpy_)); }

Size XProbe::screenSize()
{
    Window r = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, b = 0, d = 0;
    // Asks the server. The DisplayWidth macros would give the size cached in the connection, which
    // can be out of date after a resize.
    XGetGeometry(dpy_, DefaultRootWindow(dpy_), &r, &x, &y, &w, &h, &b, &d);
    return Size{double(w), double(h)};
}

std::vector<XProbe::Mode> XProbe::modesOf(const QString& name)
{
    std::vector<Mode> out;
    XRRScreenResources* res = XRRGetScreenResourcesCurrent(dpy_, DefaultRootWindow(dpy_));
    if (!res) return out;
    for (int i = 0; i < res->noutput; ++i) {
        XRROutputInfo* info = XRRGetOutputInfo(dpy_, res, res->outputs[i]);
        if (!info) continue;
        if (QString::fromLatin1(info->name, info->nameLen) == name) {
            // The output lists mode ids only, and the details sit in the screen's table. With the
            // output's list as the outer loop, its own order of modes is kept.
            for (int m = 0; m < info->nmode; ++m)
                for (int k = 0; k < res->nmode; ++k) {
                    const XRRModeInfo& mi = res->modes[k];
                    if (mi.id != info->modes[m]) continue;
                    // The refresh rate is the pixel clock divided by the pixels of a whole frame,
                    // blanking included: 148500000 / (2200 * 1125) = 60 Hz.
                    out.push_back({mi.id, QString::fromLatin1(mi.name, int(mi.nameLength)), mi.width, mi.height,
                                   double(mi.dotClock) / (double(mi.hTotal) * double(mi.vTotal))});
                }
        }
        XRRFreeOutputInfo(info);
    }
    XRRFreeScreenResources(res);
    return out;
}

bool XProbe::xrandr(const QStringList& arguments)
{
    QProcess p;
    p.start(QStringLiteral("xrandr"), QStringList{QStringLiteral("--display"), display_} + arguments);
    // Covers a tool that could not be started, one that ran longer than 20 seconds, a crash, and
    // an ordinary exit with an error code.
    const bool ok = p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok)
        std::cerr << "xrandr " << arguments.join(QLatin1Char(' ')).toStdString() << " failed: "
                  << p.readAllStandardError().toStdString() << "screen " << DisplayWidth(dpy_, DefaultScreen(dpy_))
                  << "x" << DisplayHeight(dpy_, DefaultScreen(dpy_)) << " px, "
                  << DisplayWidthMM(dpy_, DefaultScreen(dpy_)) << "x" << DisplayHeightMM(dpy_, DefaultScreen(dpy_))
                  << " mm as this probe last heard\n";
    sync();
    return ok;
}

std::vector<XProbe::Monitor> XProbe::monitors()
{
    std::vector<Monitor> out;
    int count = 0;
    // False asks for the inactive monitors as well, so the list is not limited to those the server
    // counts as active.
    XRRMonitorInfo* list = XRRGetMonitors(dpy_, DefaultRootWindow(dpy_), False, &count);
    for (int i = 0; list && i < count; ++i) {
        Monitor m;
        char* name = XGetAtomName(dpy_, list[i].name);
        m.name = QString::fromLatin1(name);
        XFree(name);
        m.primary = list[i].primary;
        m.automatic = list[i].automatic;
        m.rect = Rect(list[i].x, list[i].y, list[i].width, list[i].height);
        for (int k = 0; k < list[i].noutput; ++k) m.outputs.push_back(list[i].outputs[k]);
        out.push_back(m);
    }
    if (list) XRRFreeMonitors(list);
    return out;
}

bool XProbe::addMonitor(const QString& name, const Rect& rect, unsigned long output)
{
    // An output of 0 makes a monitor that owns no output. The allocation fixes the length of the
    // outputs array, so the slot below is written only when there is one.
    XRRMonitorInfo* m = XRRAllocateMonitor(dpy_, output ? 1 : 0);
    m->name = XInternAtom(dpy_, name.toLatin1().constData(), False);
    m->x = int(rect.minX());
    m->y = int(rect.minY());
    m->width = int(rect.width());
    m->height = int(rect.height());
    // The physical size in millimetres is made up at four pixels per millimetre, about 102 dpi:
    // 1344x1080 pixels become 336x270 mm.
    m->mwidth = int(rect.width() / 4);
    m->mheight = int(rect.height() / 4);
    if (output) m->outputs[0] = output;
    XRRSetMonitor(dpy_, DefaultRootWindow(dpy_), m);
    XRRFreeMonitors(m);
    XSync(dpy_, False);
    return true;
}

bool XProbe::resetLayout()
{
    // Records a run of the program left on the root window go too.
    for (const QString& name : rootRecords())
        XDeleteProperty(dpy_, DefaultRootWindow(dpy_), XInternAtom(dpy_, name.toLatin1().constData(), False));
    // Monitors a split test left (a failed one) go first.
    for (const Monitor& m : monitors())
        if (m.name.startsWith(QLatin1String("QUORVEL-")))
            XRRDeleteMonitor(dpy_, DefaultRootWindow(dpy_), XInternAtom(dpy_, m.name.toLatin1().constData(), False));
    XDeleteProperty(dpy_, DefaultRootWindow(dpy_), atom("_QUORVEL_SPLIT_PRIMARY"));
    XSync(dpy_, False);
    // Three outputs of 1920 pixels side by side need a root of 5760x1080. One call sets
    // everything, so no half-changed layout is left between several runs of the tool.
    const bool ok = xrandr({"--fb", "5760x1080", "--output", "DUMMY0", "--mode", "1920x1080", "--pos", "0x0",
                            "--rotate", "normal", "--primary", "--output", "DUMMY1", "--mode", "1920x1080", "--pos",
                            "1920x0", "--rotate", "normal", "--output", "DUMMY2", "--mode", "1920x1080", "--pos",
                            "3840x0", "--rotate", "normal"});
    // Modes added by a test leave again.
    if (XRRScreenResources* res = XRRGetScreenResourcesCurrent(dpy_, DefaultRootWindow(dpy_))) {
        // This comes after the layout call, which has put the outputs back on 1920x1080, so no
        // CRTC still shows a test mode. The server refuses to destroy a mode in use.
        for (int k = 0; k < res->nmode; ++k) {
            const XRRModeInfo& mi = res->modes[k];
            if (!QString::fromLatin1(mi.name, int(mi.nameLength)).startsWith(QLatin1String("test-"))) continue;
            for (int i = 0; i < res->noutput; ++i) {
                XRROutputInfo* info = XRRGetOutputInfo(dpy_, res, res->outputs[i]);
                // The mode is first detached from every output that lists it, and only then
                // destroyed. Deleting it from an output that does not have it would be an error.
                if (info && std::find(info->modes, info->modes + info->nmode, mi.id) != info->modes + info->nmode)
                    XRRDeleteOutputMode(dpy_, res->outputs[i], mi.id);
                if (info) XRRFreeOutputInfo(info);
            }
            XRRDestroyMode(dpy_, mi.id);
        }
        XRRFreeScreenResources(res);
        sync();
    }
    for (const Output& o : connectedOutputs()) {
        // Empty values and nullopt make these setters delete the property, so nothing a test put
        // there carries over.
        setEdid(o.name, QByteArray());
        setConnectorType(o.name, QString());
        setCtm(o.name, std::nullopt);
        if (!o.crtc) continue;
        const int size = XRRGetCrtcGammaSize(dpy_, o.crtc);
        Ramp identity;
        for (int i = 0; i < size; ++i) {
            // A straight ramp from 0 to 65535. With 256 entries the step is 257, so entry 128 is
            // 32896. The max keeps a ramp of one entry from dividing by zero.
            const auto v = static_cast<unsigned short>(std::lround(65535.0 * i / std::max(1, size - 1)));
            identity.red.push_back(v);
            identity.green.push_back(v);
            identity.blue.push_back(v);
        }
        setGamma(o.crtc, identity);
    }
    sync();
    // The window manager follows the new layout before the test goes on: a window mapped
    // while it still holds the old one would be placed by it. Answering a request is not
    // enough: after a layout the program itself configured, jwm can take a while to re-read
    // the screen, and until then it keeps a new window inside the old work area.
    return ok && connectedOutputs().size() == 3 && syncWithWindowManager() && windowManagerSees(Size{5760, 1080});
}

bool XProbe::windowManagerSees(const Size& screen)
{
    const auto published = [&] {
        // The property holds width and height as two items. A shorter or absent one counts as not
        // published.
        const std::vector<unsigned long> g = property(DefaultRootWindow(dpy_), "_NET_DESKTOP_GEOMETRY");
        return g.size() >= 2 ? std::optional<Size>(Size{double(g[0]), double(g[1])}) : std::nullopt;
    };
    if (!published()) return true; // a window manager that publishes no geometry
    QElapsedTimer t;
    t.start();
    bool nudged = false;
    // A property that vanishes during the wait compares unequal to the size, so the loop goes on
    // until the time limit.
    while (published() != screen) {
        // jwm can miss a change back to a size it held before; a second change of the
        // screen size makes it read the screen again.
        if (!nudged && t.elapsed() > 500) {
            nudged = true;
            const QString fb = QStringLiteral("%1x%2").arg(screen.width).arg(screen.height);
            // One row taller and back again: for 5760x1080 this asks for 5760x1081 first. The
            // outputs still fit, so their modes and positions need no change.
            const QString other = QStringLiteral("%1x%2").arg(screen.width).arg(screen.height + 1);
            xrandr({"--fb", other});
            xrandr({"--fb", fb});
            syncWithWindowManager();
        }
        if (t.elapsed() > 5000) {
            std::cerr << "the window manager still holds the screen of the earlier layout\n";
            return false;
        }
        QThread::msleep(10);
    }
    return true;
}

void XProbe::setEdid(const QString& name, const QByteArray& edid)
{
    const Output o = output(name);
    if (!o.id) return;
    const Atom property = atom(RR_PROPERTY_RANDR_EDID);
    // An empty array removes the property altogether, which differs from leaving one of zero
    // length.
    if (edid.isEmpty()) {
        XRRDeleteOutputProperty(dpy_, o.id, property);
    } else {
        XRRChangeOutputProperty(dpy_, o.id, property, XA_INTEGER, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(edid.constData()), int(edid.size()));
    }
    sync();
}

void XProbe::setCtm(const QString& name, const std::optional<std::vector<unsigned long>>& items)
{
    const Output o = output(name);
    if (!o.id) return;
    const Atom property = atom("CTM");
    if (!items) {
        XRRDeleteOutputProperty(dpy_, o.id, property);
    } else {
        // Xlib takes items of format 32 as C longs, which are 64 bits wide on 64-bit Linux,
        // whatever the wire carries. The same holds for every such property written below.
        std::vector<long> data(items->begin(), items->end());
        // Declares the property with no list of valid values and not as pending, so the change
        // that follows is accepted for any numbers and takes effect at once.
        XRRConfigureOutputProperty(dpy_, o.id, property, False, False, 0, nullptr);
        XRRChangeOutputProperty(dpy_, o.id, property, XA_INTEGER, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(data.data()), int(data.size()));
    }
    sync();
}

std::optional<std::vector<unsigned long>> XProbe::ctm(const QString& name)
{
    const Output o = output(name);
    if (!o.id) return std::nullopt;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<std::vector<unsigned long>> out;
    // The call also succeeds when the property does not exist and then reports type None, hence
    // the extra tests. The length of 64 is counted in 32-bit units.
    if (XRRGetOutputProperty(dpy_, o.id, atom("CTM"), 0, 64, False, False, AnyPropertyType, &type, &format,
                             &count, &after, &data) == Success
        && type != None && format == 32 && data) {
        const long* longs = reinterpret_cast<const long*>(data);
        out.emplace();
        // Xlib sign-extends each item into a long; the mask brings 0xffffffff80000000 back to
        // 0x80000000, the value setCtm was given.
        for (unsigned long i = 0; i < count; ++i) out->push_back((unsigned long)(longs[i]) & 0xffffffffUL);
    }
    if (data) XFree(data);
    return out;
}

void XProbe::setConnectorType(const QString& name, const QString& type)
{
    const Output o = output(name);
    if (!o.id) return;
    const Atom property = atom(RR_PROPERTY_CONNECTOR_TYPE);
    if (type.isEmpty()) {
        XRRDeleteOutputProperty(dpy_, o.id, property);
    } else {
        // The property's value is itself an atom, so the type's text is interned and the atom
        // stored as a long.
        const long value = long(atom(type.toLatin1().constData()));
        XRRChangeOutputProperty(dpy_, o.id, property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(&value), 1);
    }
    sync();
}

void XProbe::watchCrtcChanges()
{
    XRRSelectInput(dpy_, DefaultRootWindow(dpy_), RRCrtcChangeNotifyMask);
    sync();
    // Forgets the changes noted so far, so that crtcChanges does not count them again.
    crtcEvents_.clear();
}

int XProbe::crtcChanges(unsigned long crtc)
{
    // The round trip brings in the events caused by requests the server has already handled, so
    // the loop below does not miss them. The count adds up from the last watchCrtcChanges, and
    // repeated calls do not reset it.
    sync();
    while (XPending(dpy_)) {
        XEvent ev;
        XNextEvent(dpy_, &ev);
        keepCrtcChange(ev);
    }
    return int(std::count(crtcEvents_.begin(), crtcEvents_.end(), crtc));
}

void XProbe::keepCrtcChange(const XEvent& ev)
{
    // One RandR event type carries several kinds of notice, so the subtype is tested as well. Each
    // change adds one entry, and the same CRTC may appear many times.
    if (ev.type != rrEventBase_ + RRNotify) return;
    const auto* n = reinterpret_cast<const XRRNotifyEvent*>(&ev);
    if (n->subtype == RRNotify_CrtcChange)
        crtcEvents_.push_back(reinterpret_cast<const XRRCrtcChangeNotifyEvent*>(&ev)->crtc);
}

bool XProbe::waitForEvent(const std::function<bool(const XEvent*)>& done)
{
    // The null call catches a condition that already holds, for which no further event might come.
    // Predicates must therefore accept a null pointer.
    if (done(nullptr)) return true;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
        // The poll below watches the bare socket and knows nothing of Xlib's buffer. A request
        // still held there would never be answered, so it is sent first.
        XFlush(dpy_);
        while (XPending(dpy_)) {
            XEvent ev;
            XNextEvent(dpy_, &ev);
            keepCrtcChange(ev);
            if (done(&ev)) return true;
        }
        // The limit of 50 ms makes sure the Qt events below are served even while this connection
        // stays silent.
        pollfd connection{ConnectionNumber(dpy_), POLLIN, 0};
        ::poll(&connection, 1, 50);
        QCoreApplication::processEvents(); // the test's own connections keep being served
    }
    return false;
}

bool XProbe::holdWindowManager(bool held)
{
    if (!held) {
        // Resuming without a held manager returns false and signals nobody. The pid is forgotten
        // in any case, so the destructor does not signal it a second time.
        const bool resumed = heldManager_ && ::kill(pid_t(heldManager_), SIGCONT) == 0;
        heldManager_ = 0;
        return resumed;
    }
    // The root names a check window owned by the window manager, and that window carries its pid.
    // If either property is missing, nothing is stopped.
    const std::vector<unsigned long> check = property(DefaultRootWindow(dpy_), "_NET_SUPPORTING_WM_CHECK");
    const std::vector<unsigned long> pid = check.empty() ? check : property(check.front(), "_NET_WM_PID");
    if (pid.empty() || pid.front() == 0) return false;
    // Only the fixture's own window manager, never whatever process reuses a stale number.
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid.front()));
    // The kernel ends the name with a newline, which trimmed() removes before the comparison.
    if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "jwm") return false;
    // While stopped, the window manager leaves its X events queued, and it works through them
    // after SIGCONT. A test can thus make its reaction come late.
    if (::kill(pid_t(pid.front()), SIGSTOP) != 0) return false;
    heldManager_ = qint64(pid.front());
    return true;
}

bool XProbe::syncWithWindowManager()
{
    // Works as a barrier: the window manager takes its events in order, so its answer to this
    // request shows it has got through what was sent to it before. If it does not announce support
    // for the request there is nothing to wait for, and the result is true.
    const std::vector<unsigned long> supported = property(DefaultRootWindow(dpy_), "_NET_SUPPORTED");
    const Atom request = atom("_NET_REQUEST_FRAME_EXTENTS");
    if (std::find(supported.begin(), supported.end(), request) == supported.end()) return true;
    // A fresh window has no extents property yet, so a change of that property on it is the
    // answer. It is never mapped and so never appears on screen.
    const Window w = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 1, 1, 0, 0, 0);
    // Selected before the request goes out; an answer sent before that would raise no event here.
    XSelectInput(dpy_, w, PropertyChangeMask);
    XEvent ask{};
    ask.xclient.type = ClientMessage;
    ask.xclient.window = w;
    ask.xclient.message_type = request;
    ask.xclient.format = 32;
    // EWMH requests go to the root window with these two masks, which is how the window manager
    // gets to see them.
    XSendEvent(dpy_, DefaultRootWindow(dpy_), False, SubstructureRedirectMask | SubstructureNotifyMask, &ask);
    const Atom extents = atom("_NET_FRAME_EXTENTS");
    const bool answered = waitForEvent([&](const XEvent* e) {
        return e && e->type == PropertyNotify && e->xproperty.window == w && e->xproperty.atom == extents;
    });
    XDestroyWindow(dpy_, w);
    sync();
    return answered;
}

// ---- gamma

XProbe::Ramp XProbe::gamma(unsigned long crtc)
{
    Ramp r;
    XRRCrtcGamma* g = XRRGetCrtcGamma(dpy_, crtc);
    // A CRTC that gives no gamma yields an empty ramp, not an identity one.
    if (!g) return r;
    r.red.assign(g->red, g->red + g->size);
    r.green.assign(g->green, g->green + g->size);
    r.blue.assign(g->blue, g->blue + g->size);
    XRRFreeGamma(g);
    return r;
}

void XProbe::setGamma(unsigned long crtc, const Ramp& ramp)
{
    // The red channel sets the size, so green and blue must have the same length, and that length
    // must be the CRTC's own gamma size.
    XRRCrtcGamma* g = XRRAllocGamma(int(ramp.red.size()));
    std::copy(ramp.red.begin(), ramp.red.end(), g->red);
    std::copy(ramp.green.begin(), ramp.green.end(), g->green);
    std::copy(ramp.blue.begin(), ramp.blue.end(), g->blue);
    XRRSetCrtcGamma(dpy_, crtc, g);
    XRRFreeGamma(g);
    sync();
}

// ---- windows

unsigned long XProbe::createClient(const Rect& rect, qint64 owner)
{
    Window w = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), int(rect.x()), int(rect.y()), unsigned(rect.width()),
                                   unsigned(rect.height()), 0, 0, 0xffffff);
    // Recorded at once, so the destructor removes the window even when the wait below fails and 0
    // is returned.
    windows_.push_back(w);
    // An owner above 0 makes the window look as if another process had opened it; otherwise it
    // belongs to the test process.
    const long pid = long(owner > 0 ? owner : QCoreApplication::applicationPid());
    XChangeProperty(dpy_, w, atom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    const long normal = long(atom("_NET_WM_WINDOW_TYPE_NORMAL"));
    XChangeProperty(dpy_, w, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&normal), 1);
    // The struct wants writable strings, but XSetClassHint only reads them, so the casts do no
    // harm.
    XClassHint hint{const_cast<char*>("quorvel-test"), const_cast<char*>("QuorvelTest")};
    XSetClassHint(dpy_, w, &hint);
    XStoreName(dpy_, w, "quorvel test client");
    // A position the user asked for: the window manager keeps it instead of placing the
    // window itself (jwm would put it on the output under the pointer).
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = int(rect.x());
    hints.y = int(rect.y());
    hints.width = int(rect.width());
    hints.height = int(rect.height());
    XSetWMNormalHints(dpy_, w, &hints);
    // Woken by the window manager's own changes: the root's client lists and the window's
    // properties, map state and placement.
    XSelectInput(dpy_, DefaultRootWindow(dpy_), PropertyChangeMask);
    // Selected before mapping, so no step of the window manager falls between the map and the
    // start of the wait.
    XSelectInput(dpy_, w, PropertyChangeMask | StructureNotifyMask);
    XMapWindow(dpy_, w);
    const bool taken = waitForEvent([&](const XEvent*) { return managed(w); });
    // The window manager goes on after listing and framing the window (focus, placement,
    // its lists written again); the test looks once it has finished.
    return taken && syncWithWindowManager() ? w : 0;
}

unsigned long XProbe::createTopStrut(unsigned top, unsigned startX, unsigned endX)
{
    // endX is the last column covered, hence the + 1: columns 1920 to 3839 give a width of 1920.
    Window w = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), int(startX), 0, endX - startX + 1, top, 0, 0, 0);
    windows_.push_back(w);
    const long dock = long(atom("_NET_WM_WINDOW_TYPE_DOCK"));
    XChangeProperty(dpy_, w, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dock), 1);
    // The order is left, right, top, bottom, followed by a start and end pair for each side. The
    // top strut is item 2 and its range items 8 and 9, which limits the reserved strip to one
    // output.
    const long strut[12] = {0, 0, long(top), 0, 0, 0, 0, 0, long(startX), long(endX), 0, 0};
    XChangeProperty(dpy_, w, atom("_NET_WM_STRUT_PARTIAL"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(strut), 12);
    XMapWindow(dpy_, w);
    sync();
    waitFor([&] {
        XWindowAttributes a;
        return XGetWindowAttributes(dpy_, w, &a) && a.map_state == IsViewable;
    });
    return w;
}

void XProbe::destroy(unsigned long window)
{
    XDestroyWindow(dpy_, window);
    // Taken off the list so that the destructor does not destroy the same window again.
    windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
    sync();
}

std::optional<Rect> XProbe::frame(unsigned long window)
{
    XWindowAttributes a;
    lastError = 0;
    // A window that has gone gives nullopt; the X error itself goes to the handler.
    if (!XGetWindowAttributes(dpy_, window, &a)) return std::nullopt;
    int x = 0, y = 0;
    Window child = 0;
    // Once the window manager has put the window into a frame, a.x and a.y are relative to that
    // frame, so the client's corner is translated to root coordinates.
    XTranslateCoordinates(dpy_, window, DefaultRootWindow(dpy_), 0, 0, &x, &y, &child);
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    // Stays at zero when the extents are absent, and the result is then the bare client area.
    long e[4] = {0, 0, 0, 0};
    if (XGetWindowProperty(dpy_, window, atom("_NET_FRAME_EXTENTS"), 0, 4, False, XA_CARDINAL, &type, &format, &n,
                           &after, &data) == 0
        && data && n == 4)
        std::copy_n(reinterpret_cast<const long*>(data), 4, e);
    if (data) XFree(data);
    // The extents come as left, right, top, bottom. A 500x400 client at (204, 172) with extents 4,
    // 4, 24, 4 has the frame (200, 148, 508, 428).
    return Rect(x - e[0], y - e[2], a.width + e[0] + e[1], a.height + e[2] + e[3]);
}

bool XProbe::managed(unsigned long window)
{
    // Three signs must agree: the window is in the root's client list, it has its frame extents,
    // and it is viewable. The window manager sets them at different moments, so a single one could
    // show a window it has not finished with.
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    bool listed = false;
    if (XGetWindowProperty(dpy_, DefaultRootWindow(dpy_), atom("_NET_CLIENT_LIST"), 0, 1024, False, XA_WINDOW, &type,
                           &format, &n, &after, &data) == 0
        && data) {
        const auto* ids = reinterpret_cast<const unsigned long*>(data);
        listed = std::find(ids, ids + n, window) != ids + n;
    }
    if (data) XFree(data);
    // Cleared because a failing second call may leave the pointer alone, and the first buffer
    // would then be freed twice.
    data = nullptr;
    bool extents = false;
    if (XGetWindowProperty(dpy_, window, atom("_NET_FRAME_EXTENTS"), 0, 4, False, XA_CARDINAL, &type, &format, &n,
                           &after, &data) == 0
        && data)
        extents = n == 4;
    if (data) XFree(data);
    XWindowAttributes a;
    return listed && extents && XGetWindowAttributes(dpy_, window, &a) && a.map_state == IsViewable;
}

int XProbe::stackPosition(unsigned long window)
{
    const Window root = DefaultRootWindow(dpy_);
    // The stacking order concerns the root's direct children. A framed client is not one of them,
    // so its outermost ancestor is looked up.
    const Window top = this->topLevel(window);
    if (!top) return -1;
    Window r = 0, parent = 0;
    Window* children = nullptr;
    unsigned n = 0;
    // Stays -1 when the window has gone or left the tree between the two queries. Otherwise 0 is
    // the lowest window.
    int position = -1;
    if (XQueryTree(dpy_, root, &r, &parent, &children, &n)) {
        for (unsigned i = 0; i < n; ++i)
            if (children[i] == top) position = int(i); // bottom to top
    }
    if (children) XFree(children);
    return position;
}

void XProbe::raise(unsigned long window)
{
    const int position = stackPosition(window); // also finds the frame
    if (position < 0) return;
    Window r = 0, parent = 0;
    Window* children = nullptr;
    unsigned n = 0;
    // The tree is read a second time and may have shrunk since, so the position is checked against
    // the new count before it is used.
    if (XQueryTree(dpy_, DefaultRootWindow(dpy_), &r, &parent, &children, &n) && unsigned(position) < n)
        XRaiseWindow(dpy_, children[position]);
    if (children) XFree(children);
    XSync(dpy_, False);
}

int XProbe::keepOnTop(const Rect& rect, double seconds)
{
    const Window root = DefaultRootWindow(dpy_);
    XSetWindowAttributes a{};
    // The window manager leaves such a window alone, so the contest is directly between this
    // window and the program's.
    a.override_redirect = True;
    const Window w = XCreateWindow(dpy_, root, int(rect.x()), int(rect.y()), unsigned(rect.width()),
                                   unsigned(rect.height()), 0, CopyFromParent, InputOutput, CopyFromParent,
                                   CWOverrideRedirect, &a);
    // Selecting input replaces this client's whole mask on the root. The old mask is kept and
    // extended here and put back at the end, or createClient's property events would stop.
    XWindowAttributes before{};
    XGetWindowAttributes(dpy_, root, &before);
    XSelectInput(dpy_, root, before.your_event_mask | SubstructureNotifyMask);
    XMapRaised(dpy_, w);
    XSync(dpy_, False);
    const auto onTop = [&] {
        Window r = 0, parent = 0;
        Window* children = nullptr;
        unsigned n = 0;
        // The last child in the list is the topmost one.
        const bool top = XQueryTree(dpy_, root, &r, &parent, &children, &n) && n > 0 && children[n - 1] == w;
        if (children) XFree(children);
        return top;
    };
    int raises = 0;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < qint64(seconds * 1000)) {
        bool restacked = false;
        // The queue is emptied before reacting, so a burst of changes leads to one raise at most.
        while (XPending(dpy_)) {
            XEvent ev;
            XNextEvent(dpy_, &ev);
            keepCrtcChange(ev);
            restacked = restacked || ((ev.type == ConfigureNotify || ev.type == MapNotify) && ev.xany.window != w);
        }
        // Asks the server for the present order, so changes that leave this window on top cost no
        // raise, and the count holds only the turns in which it had really been covered.
        if (restacked && !onTop()) {
            XRaiseWindow(dpy_, w);
            XSync(dpy_, False);
            ++raises;
        }
        QCoreApplication::processEvents(); // the program on the test's side answers
        QThread::msleep(1);
    }
    XSelectInput(dpy_, root, before.your_event_mask);
    XDestroyWindow(dpy_, w);
    XSync(dpy_, False);
    return raises;
}

std::vector<XProbe::Unmanaged> XProbe::unmanaged()
{
    std::vector<Unmanaged> out;
    Window r = 0, parent = 0;
    Window* children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy_, DefaultRootWindow(dpy_), &r, &parent, &children, &n)) return out;
    for (unsigned i = 0; i < n; ++i) {
        XWindowAttributes a{};
        // Takes the viewable windows that bypass the window manager. One that disappears during
        // the walk fails the attribute call and is skipped.
        if (!XGetWindowAttributes(dpy_, children[i], &a) || !a.override_redirect || a.map_state != IsViewable) continue;
        Unmanaged u;
        u.id = children[i];
        u.rect = Rect(a.x, a.y, a.width, a.height);
        // The same index as stackPosition gives, so the two can be compared directly.
        u.stackPosition = int(i);
        u.stackSize = int(n);
        int count = 0, ordering = 0;
        // An empty input shape lets clicks pass to what lies below; no rectangles therefore means
        // the window takes none.
        XRectangle* input = XShapeGetRectangles(dpy_, children[i], ShapeInput, &count, &ordering);
        u.takesInput = count > 0;
        if (input) XFree(input);
        // A single pixel from the left edge at half height stands for the whole window, which
        // suits plain one-coloured ones. For a height of 1080 it is row 540.
        if (XImage* image = XGetImage(dpy_, children[i], 0, a.height / 2, 1, 1, AllPlanes, ZPixmap)) {
            u.colour = XGetPixel(image, 0, 0) & 0xffffff;
            XDestroyImage(image);
        }
        out.push_back(u);
    }
    if (children) XFree(children);
    return out;
}

std::vector<unsigned long> XProbe::property(unsigned long window, const char* name)
{
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    // Stays empty for a missing property, a window that has gone and items that are not 32 bits
    // wide, so callers test the size before they index.
    std::vector<unsigned long> values;
    if (XGetWindowProperty(dpy_, window, atom(name), 0, 4096, False, AnyPropertyType, &type, &format, &n, &after,
                           &data) == 0
        && data && format == 32) {
        // Xlib hands 32-bit items over as longs, sign-extended.
        const auto* v = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < n; ++i) values.push_back(v[i] & 0xFFFFFFFFUL);
    }
    if (data) XFree(data);
    return values;
}

QStringList XProbe::rootRecords()
{
    QStringList names;
    int n = 0;
    Atom* atoms = XListProperties(dpy_, DefaultRootWindow(dpy_), &n);
    for (int i = 0; i < n; ++i) {
        char* name = XGetAtomName(dpy_, atoms[i]);
        // The name is compared as raw bytes, and only matching ones are turned into a QString.
        if (name && QByteArray(name).startsWith("_QUORVEL_")) names << QString::fromLatin1(name);
        if (name) XFree(name);
    }
    if (atoms) XFree(atoms);
    // The server promises no order, so sorting makes the result comparable between calls.
    names.sort();
    return names;
}

std::vector<unsigned long> XProbe::clientsOf(qint64 pid)
{
    std::vector<unsigned long> out;
    for (unsigned long w : property(DefaultRootWindow(dpy_), "_NET_CLIENT_LIST")) {
        const std::vector<unsigned long> owner = property(w, "_NET_WM_PID");
        // A client that sets no pid belongs to nobody here and is left out.
        if (!owner.empty() && qint64(owner[0]) == pid) out.push_back(w);
    }
    return out;
}

void XProbe::setFullScreen(unsigned long window, bool on)
{
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = atom("_NET_WM_STATE");
    ev.xclient.format = 32;
    // The message holds the action (1 adds, 0 removes), the state, an unused second state, and 1
    // for a request from an ordinary application. It only asks, so callers must wait for the state
    // to change.
    ev.xclient.data.l[0] = on ? 1 : 0;
    ev.xclient.data.l[1] = long(atom("_NET_WM_STATE_FULLSCREEN"));
    ev.xclient.data.l[3] = 1;
    XSendEvent(dpy_, DefaultRootWindow(dpy_), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    sync();
}

void XProbe::focus(unsigned long window)
{
    // The server accepts the focus only for a viewable window, so the window has to be mapped by
    // then.
    XSetInputFocus(dpy_, window, RevertToPointerRoot, CurrentTime);
    sync();
}

void XProbe::iconify(unsigned long window)
{
    // Sends a request to the window manager; the sync does not wait for it to be carried out.
    XIconifyWindow(dpy_, window, DefaultScreen(dpy_));
    sync();
}

// ---- input

Point XProbe::pointer()
{
    Window r = 0, c = 0;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned m = 0;
    XQueryPointer(dpy_, DefaultRootWindow(dpy_), &r, &c, &x, &y, &wx, &wy, &m);
    return Point{double(x), double(y)};
}

unsigned XProbe::buttonMask()
{
    Window r = 0, c = 0;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned m = 0;
    XQueryPointer(dpy_, DefaultRootWindow(dpy_), &r, &c, &x, &y, &wx, &wy, &m);
    // The mask carries the modifier keys as well as the buttons, so a caller tests single bits.
    return m;
}

void XProbe::typeChord(const QStringList& keys)
{
    std::vector<KeyCode> codes;
    for (const QString& k : keys) codes.push_back(XKeysymToKeycode(dpy_, XStringToKeysym(k.toLatin1().constData())));
    // Keys go down in the given order and come up in reverse, so modifiers belong first. For
    // Control, Alt, Super, s the last key is pressed and released while the other three are held.
    for (KeyCode c : codes) XTestFakeKeyEvent(dpy_, c, True, 0);
    for (auto it = codes.rbegin(); it != codes.rend(); ++it) XTestFakeKeyEvent(dpy_, *it, False, 0);
    sync();
}

void XProbe::tapKey(const QString& key) { typeChord({key}); }

void XProbe::key(const QString& key, bool down)
{
    // Leaves the key down until a second call with false; the server keeps that state for all
    // clients.
    XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, XStringToKeysym(key.toLatin1().constData())), down ? True : False, 0);
    sync();
}

void XProbe::button(int number, bool down)
{
    XTestFakeButtonEvent(dpy_, unsigned(number), down ? True : False, 0);
    sync();
}

void XProbe::click(int x, int y)
{
    // The pointer has to be there first, because the server sends a button press to whatever lies
    // under it.
    move(x, y);
    button(1, true);
    button(1, false);
}

void XProbe::move(int x, int y)
{
    // The -1 stands for the screen the pointer is on, and the coordinates are absolute.
    XTestFakeMotionEvent(dpy_, -1, x, y, 0);
    sync();
}

unsigned long XProbe::topLevel(unsigned long window)
{
    Window w = window;
    for (;;) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        // A window that has gone gives 0, which stackPosition turns into -1.
        if (!XQueryTree(dpy_, w, &root, &parent, &children, &n)) return 0;
        if (children) XFree(children);
        // Stops at the child of the root, the frame for a managed window. The root has no parent
        // and comes back as itself.
        if (parent == root || parent == 0) return w;
        w = parent;
    }
}

int XProbe::grabKey(const QString& key, unsigned modifiers)
{
    lastError = 0;
    const KeyCode c = XKeysymToKeycode(dpy_, XStringToKeysym(key.toLatin1().constData()));
    // Another client's grab of the same key and modifiers makes the server answer BadAccess. That
    // answer comes later, so the sync has to precede reading lastError; 0 means the grab was
    // granted.
    XGrabKey(dpy_, c, modifiers, DefaultRootWindow(dpy_), False, GrabModeAsync, GrabModeAsync);
    sync();
    return lastError;
}

void XProbe::ungrabKey(const QString& key, unsigned modifiers)
{
    const KeyCode c = XKeysymToKeycode(dpy_, XStringToKeysym(key.toLatin1().constData()));
    // Releases the combination only with the same modifiers that grabKey was given.
    XUngrabKey(dpy_, c, modifiers, DefaultRootWindow(dpy_));
    sync();
}
