/*
 * Simulates displays that a program adds and removes at run time. create() hands out an object
 * with no display behind it; the first applySettings() that succeeds adds a SimDisplay to the
 * desktop's list and keeps its ID, and later calls look it up by that ID to change its mode.
 * Destroying the object takes the display out through removeDisplay(), at once or after a delay.
 * Delayed steps run on the desktop's scheduler and check a QPointer to its events_ before they
 * touch the desktop. Settings on the desktop make requests fail, finish late or come up in another
 * mode.
 */
#include "SimVirtualDisplay.h"

#include "SimArrangement.h"
#include "SimDesktop.h"

#include <algorithm>

using namespace SimArrangement;

namespace {
// The namespace of the UUIDs the simulated system derives for the displays it makes.
const QUuid virtualNamespace = QUuid::fromString(u"6E1F3C2A-9B57-4D0E-8A41-3F6C2B9D7E15");

// A version 5 UUID is a hash of namespace and key, so the same vendor, product and serial give the
// same UUID each time, even under a new display ID. Numbers 1, 2 and 3 give the key "1-2-3"; the
// name plays no part.
QUuid virtualUuid(const VirtualDisplayDescriptor& d)
{
    const QString key = QStringLiteral("%1-%2-%3").arg(d.vendorID).arg(d.productID).arg(d.serialNum);
    return QUuid::createUuidV5(virtualNamespace, key);
}
} // namespace

SimVirtualDisplay::SimVirtualDisplay(SimDesktop& desktop, const VirtualDisplayDescriptor& descriptor)
    : desktop_(&desktop), alive_(&desktop.events_), descriptor_(descriptor)
{
}

SimVirtualDisplay::~SimVirtualDisplay()
{
    // id_ is still 0 when no settings were ever applied, so there is no display to remove.
    if (!alive_ || id_ == 0) return;
    if (desktop_->virtualLingers <= 0) {
        desktop_->removeDisplay(id_);
        return;
    }
    // A slow system drops the display a while after its release.
    SimDesktop* desktop = desktop_;
    // The callback runs after this object is destroyed, so it captures copies and not `this`.
    QPointer<Events> alive = alive_;
    const DisplayID id = id_;
    desktop->scheduler_.after(desktop->virtualLingers, [desktop, alive, id]() {
        if (alive) desktop->removeDisplay(id);
    });
}

bool SimVirtualDisplay::applySettings(const VirtualDisplaySettings& settings)
{
    if (!alive_) return false;
    SimDesktop& sim = *desktop_;
    // The empty check must come before front(). A refusal here leaves a display that already
    // exists as it was.
    if (sim.faults.virtualApplyFails || settings.modes.empty()) return false;
    const VirtualDisplayMode& first = settings.modes.front();
    if (first.width == 0 || first.height == 0) return false;

    // Only the pixel size is scaled: 1920x1080 with factor 2 keeps that width and height but has
    // 3840x2160 pixels.
    const std::size_t factor = settings.hiDPI && sim.virtualModeHiDPI ? 2 : 1;
    DisplayMode mode;
    mode.ioModeID = 1;
    mode.width = first.width;
    mode.height = first.height;
    mode.pixelWidth = first.width * factor;
    mode.pixelHeight = first.height * factor;
    mode.refreshRate = first.refreshRate;

    // If the display has left the list since, the code below adds another under the next ID.
    if (SimDisplay* existing = sim.find(id_)) {
        // New settings for a display that exists already change its mode only.
        existing->modes = {mode};
        existing->mode = mode;
        existing->backingScale = backingScale(mode);
        sim.postScreenChange();
        return true;
    }

    SimDisplay d;
    d.id = sim.nextVirtualID_++;
    d.name = descriptor_.name;
    d.uuid = virtualUuid(descriptor_);
    d.virtualDisplay = true;
    d.modes = {mode};
    d.mode = mode;
    d.backingScale = backingScale(mode);
    d.gammaCapacity = 256;
    // The system places a new display to the right of everything else, top edges level.
    double right = 0;
    // With displays spanning 0 to 1920 and 1920 to 3200, the new origin is (3200, 0). With none
    // drawing it is (0, 0).
    for (const SimDisplay& other : sim.displays)
        if (isDrawing(other)) right = std::max(right, effectiveBounds(sim.displays, other).maxX());
    d.origin = Point{right, 0};
    d.hasScreen = sim.virtualScreenDelay == 0;
    if (sim.virtualFallbackMode) {
        // Comes up in another mode; the requested one is listed now or later, or never.
        d.mode = *sim.virtualFallbackMode;
        d.modes = {d.mode};
        d.backingScale = backingScale(d.mode);
        // A delay of 0 lists the requested mode now, a positive one leaves it to the callback
        // below, and a negative one never lists it. The fallback stays the current mode in each
        // case.
        if (sim.virtualModeDelay == 0) d.modes.push_back(mode);
    }
    // Read before the new display joins the list, so it cannot be picked as its own master.
    if (sim.virtualMirrors) d.mirrorOf = sim.mainDisplayID();
    id_ = d.id;
    sim.displays.push_back(d);
    sim.resetGamma(id_);

    if (sim.virtualScreenDelay > 0) {
        // Keep the ID, not a pointer: before the delay ends the display may be removed or the
        // vector may move its elements.
        const DisplayID id = id_;
        QPointer<Events> alive = alive_;
        SimDesktop* desktop = desktop_;
        sim.scheduler_.after(sim.virtualScreenDelay, [desktop, alive, id]() {
            if (!alive) return;
            if (SimDisplay* shown = desktop->find(id)) {
                shown->hasScreen = true;
                desktop->postScreenChange();
            }
        });
    }
    if (sim.virtualFallbackMode && sim.virtualModeDelay > 0) {
        const DisplayID id = id_;
        QPointer<Events> alive = alive_;
        SimDesktop* desktop = desktop_;
        sim.scheduler_.after(sim.virtualModeDelay, [desktop, alive, id, mode]() {
            if (!alive) return;
            if (SimDisplay* late = desktop->find(id)) late->modes.push_back(mode);
        });
    }
    sim.postScreenChange();
    return true;
}

// ---- the desktop's side ----

std::unique_ptr<VirtualDisplay> SimDesktop::create(const VirtualDisplayDescriptor& descriptor)
{
    // Recorded before the fault check, so refused requests are in the list too.
    virtualCreated.push_back(descriptor);
    if (faults.virtualUnavailable) return nullptr;
    return std::make_unique<SimVirtualDisplay>(*this, descriptor);
}

void SimDesktop::removeDisplay(DisplayID id)
{
    const DisplayID formerMain = mainDisplayID();
    const auto it = std::find_if(displays.begin(), displays.end(), [id](const SimDisplay& d) { return d.id == id; });
    if (it == displays.end()) return;
    // Copied now because erase() invalidates the iterator. An unknown ID has already returned,
    // without a screen change.
    const Rect gone = it->bounds();
    displays.erase(it);
    settleMirroring(displays); // mirroring onto the removed display ends
    // Taken after the removal but before the origin is settled, so the two lists differ only by
    // what keepOneAtOrigin() does.
    const std::vector<SimDisplay> before = displays;
    keepOneAtOrigin(displays, formerMain);
    carryWindows(before, displays);
    if (!windowsFollowDisplays) {
        postScreenChange();
        return;
    }
    // The windows of the display that went move onto the main display, at the same offset
    // as far as they fit.
    const Rect main = bounds(mainDisplayID());
    // Without a main rectangle there is nowhere to move the windows, so they keep their frames.
    if (main.isNull()) {
        postScreenChange();
        return;
    }
    for (SimWindow& w : windows) {
        // The centre decides, so a window straddling two displays counts for one of them.
        if (!gone.contains(w.frame.center())) continue;
        // With the lost display starting at 1920 and the main one spanning 0 to 1920, an 800 wide
        // window at 3400 has offset 1480 and is held to 1120. The inner max keeps the upper limit
        // from falling below the lower one, which std::clamp requires; a window wider than the
        // display starts at its left edge.
        const double x = std::clamp(main.minX() + (w.frame.minX() - gone.minX()), main.minX(),
                                    std::max(main.minX(), main.maxX() - w.frame.width()));
        const double y = std::clamp(main.minY() + (w.frame.minY() - gone.minY()), main.minY(),
                                    std::max(main.minY(), main.maxY() - w.frame.height()));
        w.frame = Rect(x, y, w.frame.width(), w.frame.height());
    }
    postScreenChange();
}
