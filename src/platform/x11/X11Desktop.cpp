// Opening the desktop, its services, the layout cache and the event pump.

#include "X11DesktopState.h"

#include <algorithm>

X11Desktop::X11Desktop() : d_(std::make_unique<State>()) { d_->events = &events_; }

// Everything that must still reach the server happens first, while the connection stands; the
// connection itself is dropped last.
X11Desktop::~X11Desktop()
{
    // Monitors outlive the connection: a split still standing goes now.
    if (d_->splitMonitors) remove();
    // Whatever path led here, the outputs get their original matrices back.
    if (d_->x && d_->x->isAlive()) resetOutputMatrices();
    // Grabs end with the connection; the notifier goes first so nothing posted runs later.
    d_->notifier.reset();
    d_->x.reset();
}

// The layout read here only decides whether the desktop can open and is then discarded. On failure
// the connection closes with its local owner, and no X11Desktop has been created.
std::unique_ptr<X11Desktop> X11Desktop::open(const QString& displayName, QString* error)
{
    std::unique_ptr<X11Connection> x = X11Connection::open(displayName, error);
    if (!x) return nullptr;
    const std::optional<X11Layout> layout = x->readLayout();
    if (!layout) {
        if (error) *error = QStringLiteral("cannot read the RandR layout of \"%1\"").arg(x->displayName());
        return nullptr;
    }
    const bool connected = std::any_of(layout->outputs.begin(), layout->outputs.end(),
                                       [](const X11Layout::Output& o) { return o.connected; });
    if (!connected) {
        if (error) *error = QStringLiteral("\"%1\" has no connected output").arg(x->displayName());
        return nullptr;
    }
    x->selectScreenChanges();
    x->selectPowerEvents();

    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<X11Desktop> desktop(new X11Desktop);
    State* d = desktop->d_.get();
    // The first query reads the layout again: a change between the reading above and the
    // event selection would otherwise go unnoticed.
    d->x = std::move(x);
    // The callbacks hold the bare State pointer, which works because State owns the notifier. The
    // second one reports events the connection has already queued, for which the file descriptor
    // need not become readable again.
    d->notifier = std::make_unique<X11Notifier>(
        d->x->fileDescriptor(), [d] { d->drain(); }, [d] { return d->x->hasQueuedEvents(); },
        [d] { d->notifier->post([d] { emit d->events->systemDidWake(); }); });
    d->x->setOnEventsQueued([d] { d->drainLater(); });
    // Comes last because it needs the connection in place in State.
    d->recoverCtm();
    return desktop;
}

// Opens a connection of its own and closes it again on return, so nothing is selected or changed
// for a desktop opened later. The reason is filled in only when the answer is false.
bool X11Desktop::usable(const QString& displayName, QString* why)
{
    std::unique_ptr<X11Connection> x = X11Connection::open(displayName, why);
    if (!x) return false;
    const std::optional<X11Layout> layout = x->readLayout();
    if (!layout) {
        if (why) *why = QStringLiteral("its display layout cannot be read");
        return false;
    }
    const bool connected = std::any_of(layout->outputs.begin(), layout->outputs.end(),
                                       [](const X11Layout::Output& o) { return o.connected; });
    if (!connected && why) *why = QStringLiteral("no output is connected");
    return connected;
}

// Apart from the scheduler, which belongs to the caller, each pointer leads into this object, so
// the returned struct must not be used after the desktop is destroyed.
Platform::Services X11Desktop::services(Scheduler& scheduler)
{
    Platform::Services s;
    s.displays = this;
    s.configuration = this;
    s.gamma = this;
    s.screens = this;
    s.events = &events_;
    s.scheduler = &scheduler;
    s.accessibility = this;
    s.windows = this;
    s.virtualDisplays = this;
    s.input = this;
    s.monitorSplit = this;
    s.capture = this;
    s.hotKeys = this;
    s.mouseMonitor = this;
    s.colorEffects = this;
    s.keyMonitors = this;
    return s;
}

QString X11Desktop::displayName() const { return d_->x ? d_->x->displayName() : QString(); }

// ---- the layout cache

const X11Layout* X11Desktop::State::current()
{
    // A change event that arrived since the layout was read makes it stale; the event
    // itself stays queued for the notification.
    const unsigned long change = x->queuedScreenChange();
    // Without the remembered number, a change waiting in the queue would force a new reading on
    // each call. With 5 seen and 7 queued, the first call drops the cache and stores 7; later
    // calls keep the layout until a higher number shows up.
    if (change > seenChange) {
        seenChange = change;
        invalidate();
    }
    // A failed reading leaves the cache empty, so the next call tries again.
    if (!layout) layout = x->readLayout();
    return layout ? &*layout : nullptr;
}

// Gamma sizes and screens go together with the layout because they are only valid for it. Pointers
// obtained from current() dangle after this.
void X11Desktop::State::invalidate()
{
    layout.reset();
    gammaSizes.clear();
    screenCache.reset();
}

// ---- events

void X11Desktop::State::postScreenChange()
{
    // Several changes before the posted call runs lead to a single notification.
    if (screenChangePosted) return;
    screenChangePosted = true;
    notifier->post([this] {
        // Cleared before the signal, so a change caused by a listener can post a notification of
        // its own.
        screenChangePosted = false;
        emit events->screenParametersChanged();
    });
}

void X11Desktop::State::drainLater()
{
    // The notifier is already gone while the destructor closes the connection, so a request
    // arriving then is ignored.
    if (drainPosted || !notifier) return;
    drainPosted = true;
    notifier->post([this] {
        // Cleared first, so events queued during the drain can ask for another one.
        drainPosted = false;
        drain();
    });
}

// Handles one batch. Callbacks and signals are posted rather than called, so no handler can change
// the hot key or monitor maps while they are being walked. Layout and stacking changes are only
// noted in the loop and dealt with once after it.
void X11Desktop::State::drain()
{
    if (!x || !x->isAlive()) {
        // The loss of the server is announced once; later calls return without doing anything.
        if (wasAlive) {
            // The server went away: every display with it.
            wasAlive = false;
            invalidate();
            notifier->stop();
            postScreenChange();
        }
        return;
    }
    const std::vector<X11Connection::Event> batch = x->takeEvents();
    bool screenChanged = false;
    bool restacked = false;
    for (const X11Connection::Event& e : batch) {
        switch (e.kind) {
        case X11Connection::Event::Kind::ScreenChanged:
            screenChanged = true;
            break;
        case X11Connection::Event::Kind::KeyDown:
            for (auto& [id, key] : hotKeys) {
                // Modifiers must match exactly: a key registered with Ctrl does not fire for
                // Ctrl+Shift.
                if (key.keycode != e.keycode || key.modifiers != e.modifiers) continue;
                if (key.down) continue; // a held key repeating
                key.down = true;
                const HotKeyID hotKey = id;
                // The ID is posted instead of the callback and looked up when the call runs,
                // because the hot key may have been unregistered in between.
                notifier->post([this, hotKey] {
                    const auto it = hotKeys.find(hotKey);
                    if (it == hotKeys.end()) return;
                    const std::function<void()> pressed = it->second.pressed; // may unregister itself
                    if (pressed) pressed();
                });
            }
            break;
        case X11Connection::Event::Kind::KeyUp:
            // The modifiers may be let go first, so the key alone ends the press.
            for (auto& [id, key] : hotKeys)
                if (key.keycode == e.keycode) key.down = false;
            break;
        case X11Connection::Event::Kind::RawKeyDown: {
            const int key = x->qtKeyOf(e.keycode);
            // A keycode with no Qt key is not reported.
            if (key == 0) break;
            for (const auto& [id, fn] : globalKeys) {
                const KeyMonitorID monitor = id;
                notifier->post([this, monitor, key] {
                    const auto it = globalKeys.find(monitor);
                    if (it == globalKeys.end()) return;
                    // Copied because the callback may remove its own monitor, which would destroy
                    // the function while it runs.
                    const std::function<void(int)> pressed = it->second;
                    pressed(key);
                });
            }
            break;
        }
        case X11Connection::Event::Kind::MouseDown: {
            // X numbers the buttons 1 left, 2 middle, 3 right, 4-7 the wheel, 8 up others.
            int button = -1;
            if (e.button == 1) button = 0;
            else if (e.button == 3) button = 1;
            else if (e.button == 2 || e.button >= 8) button = 2;
            // Wheel steps arrive as button presses and keep the -1, so button 5 is dropped here,
            // while button 9 is reported as 2.
            if (button < 0) break;
            for (const auto& [id, fn] : mouseMonitors) {
                const MouseMonitorID monitor = id;
                notifier->post([this, monitor, button] {
                    const auto it = mouseMonitors.find(monitor);
                    if (it == mouseMonitors.end()) return;
                    // A copy here as well, so a monitor can remove itself from inside its
                    // callback.
                    const std::function<void(int)> pressed = it->second;
                    pressed(button);
                });
            }
            break;
        }
        case X11Connection::Event::Kind::Restacked:
            // The strips' own raises come back as events too.
            restacked = restacked || (e.window != dividerStrips[0] && e.window != dividerStrips[1]);
            break;
        case X11Connection::Event::Kind::PowerOn:
            notifier->post([this] { emit events->screensDidWake(); });
            break;
        case X11Connection::Event::Kind::PowerSaving:
            notifier->post([this] { emit events->displaysWillSleep(); });
            break;
        }
    }
    // The caches are emptied before the notification is posted, so listeners that ask for the
    // layout get a new reading.
    if (screenChanged) {
        invalidate();
        postScreenChange();
    }
    // Once per batch, however many windows were restacked, which also spares the limited number of
    // raises.
    if (restacked) keepDividerOnTop();
    // If the connection died while the batch was handled, the loss is reported now. The nested
    // call takes the branch at the top and returns, so it goes no deeper.
    if (!x->isAlive()) drain();
}

// ---- geometry shared by the services

Point X11Desktop::State::origin(const X11Layout& layout)
{
    // With no active CRTC for the main output the origin is (0, 0), and global points equal root
    // pixels.
    const X11Layout::Crtc* c = layout.activeCrtcOf(layout.mainOutput());
    return c ? Point{double(c->x), double(c->y)} : Point{};
}

const X11Layout::Output* X11Desktop::State::display(const X11Layout& layout, DisplayID id)
{
    const X11Layout::Output* o = layout.output(id);
    return o && o->connected ? o : nullptr;
}

// With the main display at root (1920, 0), a 1920x1080 display at root (0, 0) has the bounds
// (-1920, 0, 1920, 1080).
std::optional<Rect> X11Desktop::State::globalBounds(const X11Layout& layout, DisplayID id)
{
    // A disconnected output has no bounds even if a CRTC is still assigned to it.
    if (!display(layout, id)) return std::nullopt;
    const X11Layout::Crtc* c = layout.activeCrtcOf(id);
    if (!c) return std::nullopt;
    const Point o = origin(layout);
    return Rect(c->x - o.x, c->y - o.y, c->width, c->height);
}

// Displays mirror each other only when position and size are both equal. 1920x1080 and 1280x720 at
// the same corner overlap but form no set.
bool X11Desktop::State::inMirrorSet(const X11Layout& layout, DisplayID id)
{
    const std::optional<Rect> mine = globalBounds(layout, id);
    if (!mine) return false;
    for (const X11Layout::Output& o : layout.outputs) {
        // An output equals its own bounds and would otherwise count as its own mirror.
        if (o.id == id) continue;
        const std::optional<Rect> other = globalBounds(layout, DisplayID(o.id));
        if (other && *other == *mine) return true;
    }
    return false;
}

DisplayID X11Desktop::State::masterOf(const X11Layout& layout, DisplayID id)
{
    if (!inMirrorSet(layout, id)) return 0;
    // Dereferencing is fine here because inMirrorSet returns true only when these bounds exist.
    const Rect mine = *globalBounds(layout, id);
    // The main display leads its set; otherwise the first of the set in the server's order.
    const Xid main = layout.mainOutput();
    // An inactive main display yields an empty optional, which compares unequal to any Rect.
    if (main != id && globalBounds(layout, DisplayID(main)) == mine) return DisplayID(main);
    for (const X11Layout::Output& o : layout.outputs) {
        if (globalBounds(layout, DisplayID(o.id)) != mine) continue;
        return o.id == id || o.id == main ? 0 : DisplayID(o.id);
    }
    return 0;
}

DisplayMode X11Desktop::State::modeOf(const X11Layout::Mode& mode, quint16 rotation)
{
    const auto [w, h] = X11Layout::scannedSize(mode, rotation);
    DisplayMode m;
    // Mode XIDs are 29-bit numbers, so they fit.
    m.ioModeID = qint32(mode.id);
    m.width = m.pixelWidth = w;
    m.height = m.pixelHeight = h;
    m.refreshRate = mode.refreshRate;
    return m;
}

// Searches the output's modes twice, first by number and then by description, and takes the first
// hit in the output's own order. 0 means that no mode fits.
X11Layout::Xid X11Desktop::State::resolveMode(const X11Layout& layout, const X11Layout::Output& output,
                                             const DisplayMode& mode)
{
    const X11Layout::Crtc* c = layout.activeCrtcOf(output.id);
    // An output that is off has no rotation to read, so its modes are compared unrotated.
    const quint16 rotation = c ? c->rotation : 1;
    for (Xid id : output.modes)
        if (qint32(id) == mode.ioModeID && layout.mode(id)) return id;
    // A mode described by another display or an earlier server run: the same size and
    // refresh rate.
    for (Xid id : output.modes) {
        const X11Layout::Mode* m = layout.mode(id);
        // The output may list an ID whose mode the layout does not describe; there is nothing to
        // compare then.
        if (!m) continue;
        // Compared in rotated form, as modeOf hands modes out: on a display turned by 90 degrees a
        // request for 1080x1920 finds the 1920x1080 timing. The tolerance absorbs rounding, yet
        // 59.94 and 60 Hz differ by 0.06 and stay apart.
        const DisplayMode d = modeOf(*m, rotation);
        if (d.width == mode.width && d.height == mode.height && d.pixelWidth == mode.pixelWidth
            && d.pixelHeight == mode.pixelHeight && std::fabs(d.refreshRate - mode.refreshRate) < 0.01)
            return id;
    }
    return 0;
}
