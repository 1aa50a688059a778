// Display-configuration transactions of the simulated desktop: steps are checked when they
// are issued and recorded; nothing changes until completion applies them all at once.

#include "SimDesktop.h"

#include "SimArrangement.h"

using namespace SimArrangement;

// Takes a transaction from a handle to a new display arrangement. begin hands out a handle and
// appends a record; the configure calls find it through open, check their arguments against the
// live displays and append a step. complete replays the steps on a copy of the displays and swaps
// that copy in, while cancel closes the record with the displays untouched. A closed record stays
// in the list, but its handle is refused from then on. The pointer open returns leads into that
// vector, so it must not be held across a later begin, which may reallocate it.
SimTransaction* SimDesktop::open(DisplayConfig handle)
{
    if (handle == 0) return nullptr;
    for (SimTransaction& t : transactions)
        if (t.handle == handle) return t.state == SimTransaction::Open ? &t : nullptr;
    return nullptr;
}

DisplayError SimDesktop::begin(DisplayConfig& config)
{
    // Cleared first, so a caller that gets an error, or the scripted success without a handle,
    // holds 0, which open refuses.
    config = 0;
    if (faults.begin) return DisplayError::Failure;
    if (faults.beginNoHandle) return DisplayError::Success;
    SimTransaction t;
    t.handle = nextHandle_++;
    transactions.push_back(t);
    config = t.handle;
    return DisplayError::Success;
}

DisplayError SimDesktop::configureMode(DisplayConfig config, DisplayID id, const DisplayMode& mode)
{
    SimTransaction* t = open(config);
    if (!t) return DisplayError::IllegalArgument;
    const SimDisplay* d = find(id);
    if (!d || !d->online) return DisplayError::IllegalArgument;
    // A refused step is not recorded and leaves the transaction open, so the caller may still
    // issue others, complete or cancel.
    if (!offeredMode(*d, mode.ioModeID)) return DisplayError::IllegalArgument;
    if (faults.configureMode) return DisplayError::Failure;
    SimConfigStep step;
    step.kind = SimConfigStep::Mode;
    step.display = id;
    step.mode = mode;
    t->steps.push_back(step);
    return DisplayError::Success;
}

DisplayError SimDesktop::configureMirror(DisplayConfig config, DisplayID id, DisplayID master)
{
    SimTransaction* t = open(config);
    if (!t) return DisplayError::IllegalArgument;
    const SimDisplay* d = find(id);
    if (!d || !d->online) return DisplayError::IllegalArgument;
    // A master of 0 asks for mirroring to end, so there is no second display to check.
    if (master != 0) {
        const SimDisplay* m = find(master);
        if (master == id || !m || !m->online) return DisplayError::IllegalArgument;
    }
    if (faults.configureMirror) return DisplayError::Failure;
    SimConfigStep step;
    step.kind = SimConfigStep::Mirror;
    step.display = id;
    step.master = master;
    t->steps.push_back(step);
    return DisplayError::Success;
}

DisplayError SimDesktop::configureOrigin(DisplayConfig config, DisplayID id, qint32 x, qint32 y)
{
    SimTransaction* t = open(config);
    if (!t) return DisplayError::IllegalArgument;
    // Counted before the display is checked, so a step refused for an unknown display still uses
    // up an index: with originFailsAt at 1 the second call fails even when the first was refused.
    const int index = t->originCalls++;
    const SimDisplay* d = find(id);
    if (!d || !d->online) return DisplayError::IllegalArgument;
    if (faults.originFailsAt >= 0 && index == faults.originFailsAt) return DisplayError::Failure;
    SimConfigStep step;
    step.kind = SimConfigStep::Origin;
    step.display = id;
    step.x = x;
    step.y = y;
    t->steps.push_back(step);
    return DisplayError::Success;
}

DisplayError SimDesktop::complete(DisplayConfig config, ConfigureOption option)
{
    SimTransaction* t = open(config);
    if (!t) return DisplayError::IllegalArgument;
    t->option = option;
    // A completion that fails closes the transaction with nothing applied.
    auto fail = [t](DisplayError e) {
        t->state = SimTransaction::Failed;
        return e;
    };
    if (faults.complete) return fail(DisplayError::CannotComplete);

    const DisplayID formerMain = mainDisplayID();
    std::vector<SimDisplay> next = displays;
    // The displays may have changed since a step was issued; such a step spoils the whole
    // transaction rather than a part of it.
    for (const SimConfigStep& s : t->steps) {
        if (s.kind != SimConfigStep::Mode) continue;
        SimDisplay* d = SimArrangement::find(next, s.display);
        const DisplayMode* offered = d && d->online ? offeredMode(*d, s.mode.ioModeID) : nullptr;
        if (!offered) return fail(DisplayError::CannotComplete);
        // The mode comes from the display's own list by its ioModeID, so the other fields of the
        // caller's copy have no effect. Modes are applied before mirrors and origins whatever the
        // order of issue; of two mode steps for one display the later wins.
        d->mode = *offered;
        d->backingScale = backingScale(d->mode);
    }
    for (const SimConfigStep& s : t->steps) {
        if (s.kind != SimConfigStep::Mirror) continue;
        SimDisplay* d = SimArrangement::find(next, s.display);
        if (!d || !d->online) return fail(DisplayError::CannotComplete);
        if (s.master != 0) {
            const SimDisplay* m = SimArrangement::find(next, s.master);
            if (!m || !m->online) return fail(DisplayError::CannotComplete);
        }
        d->mirrorOf = s.master;
    }
    if (!settleMirroring(next)) return fail(DisplayError::CannotComplete);
    for (const SimConfigStep& s : t->steps) {
        if (s.kind != SimConfigStep::Origin) continue;
        SimDisplay* d = SimArrangement::find(next, s.display);
        if (!d || !d->online) return fail(DisplayError::CannotComplete);
        d->origin = Point{double(s.x), double(s.y)};
    }
    // A mirroring display shows at its master's origin, whatever its own origin step said.
    settleMirroring(next);
    keepOneAtOrigin(next, formerMain);

    // Compared while both arrangements still exist; carryWindows needs the old one too, and the
    // move after it gives up `next`.
    const bool changed = configurationDiffers(displays, next);
    carryWindows(displays, next);
    displays = std::move(next);
    t->state = SimTransaction::Completed;
    if (changed) postScreenChange();
    return DisplayError::Success;
}

void SimDesktop::carryWindows(const std::vector<SimDisplay>& before, const std::vector<SimDisplay>& after)
{
    if (!windowsFollowDisplays) return;
    // A window travels with the display its centre is on, as window servers do.
    for (SimWindow& w : windows)
        for (const SimDisplay& was : before) {
            const SimDisplay* now = SimArrangement::find(after, was.id);
            if (!now || !was.bounds().contains(w.frame.center())) continue;
            // The window shifts by as much as its display did: with x at 1700 on a display going
            // from 1512 to -3440, it moves by -4952 to -3252. The loop must stop here, because the
            // shifted centre could fall on another old display and be moved again.
            w.frame = w.frame.offsetBy(now->origin.x - was.origin.x, now->origin.y - was.origin.y);
            break;
        }
}

DisplayError SimDesktop::cancel(DisplayConfig config)
{
    SimTransaction* t = open(config);
    if (!t) return DisplayError::IllegalArgument;
    t->state = SimTransaction::Cancelled;
    return DisplayError::Success;
}
