/*
 * Acts as the window server of a simulated machine, answering display, screen and input calls from
 * the public `displays` list and a few plain fields. Changes to displays follow one path: alter
 * the entry, let `SimArrangement` restore the rules for mirroring and origin where needed, then
 * announce the change through `postScreenChange`. The announcement arrives on a later turn of the
 * scheduler, while queries see the new state at once.
 */
#include "SimDesktop.h"

#include "SimArrangement.h"

#include <QPointer>

using namespace SimArrangement;

// The capture only stores the reference to this desktop, which is not fully built yet when it is
// passed.
SimDesktop::SimDesktop(Scheduler& scheduler) : capture(*this, scheduler), scheduler_(scheduler) {}

SimDesktop::~SimDesktop() = default;

Platform::Services SimDesktop::services()
{
    Platform::Services s;
    s.displays = this;
    s.configuration = this;
    s.gamma = this;
    s.screens = this;
    s.events = &events_;
    s.scheduler = &scheduler_;
    s.accessibility = this;
    s.windows = this;
    s.virtualDisplays = this;
    s.input = this;
    s.capture = &capture;
    s.hotKeys = &hotKeys;
    // The picker is offered only if it has a script, so `answerWith` has to be called before the
    // services are collected.
    if (contentPicker.script()) s.contentPicker = &contentPicker;
    return s;
}

// ---- scripting helpers ----

SimDisplay* SimDesktop::find(DisplayID id) { return SimArrangement::find(displays, id); }

const SimDisplay* SimDesktop::find(DisplayID id) const { return SimArrangement::find(displays, id); }

void SimDesktop::unplug(DisplayID id)
{
    SimDisplay* d = find(id);
    if (!d || !d->online) return;
    // Asked before the display goes offline, because afterwards the answer could be another
    // display.
    const DisplayID formerMain = mainDisplayID();
    d->online = false;
    d->mirrorOf = 0;
    settleMirroring(displays); // mirroring onto the display ends with it
    // Runs after mirroring is settled, since that can move displays. With the main display at (0,
    // 0) and another at (1920, 0), unplugging the main one shifts the rest by -1920, and the other
    // becomes main.
    keepOneAtOrigin(displays, formerMain);
    postScreenChange();
}

void SimDesktop::plug(DisplayID id)
{
    SimDisplay* d = find(id);
    // Plugging in a display that is already online changes nothing and announces nothing.
    if (!d || d->online) return;
    const DisplayID formerMain = mainDisplayID();
    d->online = true;
    // A display that comes back starts with the tables its hardware resets to.
    resetGamma(id);
    keepOneAtOrigin(displays, formerMain);
    postScreenChange();
}

void SimDesktop::resetGamma(DisplayID id)
{
    SimDisplay* d = find(id);
    if (!d) return;
    const quint32 n = d->gammaCapacity;
    for (std::vector<float>& table : d->gamma) {
        table.resize(n);
        // A straight ramp from 0 to 1: three entries give 0, 0.5 and 1. A single entry would
        // divide by zero, so it is set to 1.
        for (quint32 j = 0; j < n; ++j) table[j] = n > 1 ? float(double(j) / double(n - 1)) : 1.0f;
    }
}

void SimDesktop::postScreenChange()
{
    // Several changes before the next turn share one signal.
    if (changePosted_) return;
    changePosted_ = true;
    // The events object dies with the desktop, so the guard tells whether it still exists.
    QPointer<Events> guard(&events_);
    scheduler_.async([this, guard]() {
        if (!guard) return;
        // Cleared before the signal goes out, so that a change made by a receiver gets a signal of
        // its own.
        changePosted_ = false;
        emit events_.screenParametersChanged();
    });
}

// ---- displays ----

std::vector<DisplayID> SimDesktop::onlineDisplayList() const
{
    std::vector<DisplayID> ids;
    for (const SimDisplay& d : displays)
        if (d.online) ids.push_back(d.id);
    return ids;
}

DisplayID SimDesktop::mainDisplayID() const { return mainOf(displays); }

Rect SimDesktop::bounds(DisplayID id) const
{
    const SimDisplay* d = find(id);
    return d ? effectiveBounds(displays, *d) : Rect::null();
}

bool SimDesktop::isOnline(DisplayID id) const
{
    const SimDisplay* d = find(id);
    return d && d->online;
}

bool SimDesktop::isActive(DisplayID id) const
{
    const SimDisplay* d = find(id);
    return d && isDrawing(*d);
}

bool SimDesktop::isBuiltin(DisplayID id) const
{
    const SimDisplay* d = find(id);
    return d && d->builtin;
}

bool SimDesktop::isInMirrorSet(DisplayID id) const
{
    const SimDisplay* d = find(id);
    if (!d || !d->online) return false;
    // A display belongs to a set either because it mirrors another or, as checked below, because
    // an online display mirrors it.
    if (mirrorsDisplay(id) != 0) return true;
    for (const SimDisplay& other : displays)
        if (other.online && other.mirrorOf == id) return true;
    return false;
}

DisplayID SimDesktop::mirrorsDisplay(DisplayID id) const
{
    const SimDisplay* d = find(id);
    // A master that is no longer in the list counts as no mirroring.
    if (!d || d->mirrorOf == 0 || !find(d->mirrorOf)) return 0;
    return d->mirrorOf;
}

std::optional<QUuid> SimDesktop::uuid(DisplayID id) const
{
    const SimDisplay* d = find(id);
    // Unlike the mode, the identifier is also given for a display that is offline.
    if (!d) return std::nullopt;
    return d->uuid;
}

std::optional<DisplayMode> SimDesktop::currentMode(DisplayID id) const
{
    const SimDisplay* d = find(id);
    if (!d || !d->online) return std::nullopt;
    return d->mode;
}

std::optional<std::vector<DisplayMode>> SimDesktop::allModes(DisplayID id, bool duplicateLowResolution) const
{
    const SimDisplay* d = find(id);
    if (!d || !d->online) return std::nullopt;
    // A copy, so the low-resolution twins can be appended after the regular modes without touching
    // the display's own list.
    std::vector<DisplayMode> modes = d->modes;
    if (duplicateLowResolution)
        modes.insert(modes.end(), d->lowResolutionDuplicates.begin(), d->lowResolutionDuplicates.end());
    return modes;
}

DisplayError SimDesktop::setDisplayMode(DisplayID id, const DisplayMode& mode)
{
    // Recorded before any check, so refused attempts show up as well.
    directModeSets.emplace_back(id, mode);
    SimDisplay* d = find(id);
    if (!d || !d->online) return DisplayError::IllegalArgument;
    if (faults.setDisplayMode) return DisplayError::Failure;
    // The system sets the mode it knows under that number, whatever else the caller's copy says.
    const DisplayMode* offered = offeredMode(*d, mode.ioModeID);
    if (!offered) return DisplayError::IllegalArgument;
    // Setting the mode already in use succeeds without a change signal.
    if (d->mode == *offered) return DisplayError::Success;
    d->mode = *offered;
    // The stored scale depends on the mode and must change with it: 3840 pixels across 1920 points
    // give 2.
    d->backingScale = backingScale(d->mode);
    postScreenChange();
    return DisplayError::Success;
}

// ---- screens ----

std::vector<Screen> SimDesktop::screens() const
{
    const DisplayID mainID = mainDisplayID();
    const SimDisplay* mainDisplay = find(mainID);
    // Height 0 occurs when nothing draws, and then no screen is listed either.
    const double mainHeight = mainDisplay ? effectiveBounds(displays, *mainDisplay).height() : 0;

    // Turns top-down display bounds into bottom-up screen frames. With a main display 1080 high, a
    // display 900 high directly below it spans 1080 to 1980, so its frame starts at 1080 - 1980 =
    // -900.
    auto screenOf = [&](const SimDisplay& d) {
        const Rect b = effectiveBounds(displays, d);
        Screen s;
        s.screenNumber = QVariant::fromValue(quint32(d.id));
        s.localizedName = d.name;
        // The window system's frames have their origin at the main screen's bottom-left
        // corner with y upward.
        s.frame = Rect(b.minX(), mainHeight - b.maxY(), b.width(), b.height());
        const double top = std::max(0.0, d.menuBarHeight);
        const double bottom = std::max(0.0, d.dockHeight);
        const double visibleHeight = std::max(0.0, b.height() - top - bottom);
        // With y upward the dock raises the lower edge, while the menu bar only takes height away.
        // A height of 1080 with a bar of 24 and a dock of 80 leaves 976, starting 80 above the
        // frame's bottom. Strips taller than the screen leave height 0, not a negative one.
        s.visibleFrame = Rect(s.frame.minX(), s.frame.minY() + std::min(bottom, b.height()), b.width(), visibleHeight);
        s.backingScaleFactor = backingScale(d.mode);
        s.safeAreaTop = d.safeAreaTop;
        return s;
    };
    auto listed = [&](const SimDisplay& d) {
        // A mirroring display has no screen of its own.
        return isDrawing(d) && d.hasScreen && mirrorsDisplay(d.id) == 0;
    };

    std::vector<Screen> result;
    // The main display goes first whatever its place in the list, because `mainScreen` takes the
    // front entry.
    if (mainDisplay && listed(*mainDisplay)) result.push_back(screenOf(*mainDisplay));
    for (const SimDisplay& d : displays)
        if (d.id != mainID && listed(d)) result.push_back(screenOf(d));
    return result;
}

std::optional<Screen> SimDesktop::mainScreen() const
{
    std::vector<Screen> all = screens();
    if (all.empty()) return std::nullopt;
    // If the main display has no screen, this is the first other screen listed.
    return all.front();
}

// ---- input ----

quint32 SimDesktop::pressedMouseButtons() const
{
    // Counts the queries as well as answering them, even though the method is const.
    ++buttonQueries;
    return mouseButtons;
}

Point SimDesktop::cursorPosition() const { return cursor; }

DisplayError SimDesktop::warpCursor(Point p)
{
    // The point is taken as given, without clamping it to a display.
    cursor = p;
    return DisplayError::Success;
}
