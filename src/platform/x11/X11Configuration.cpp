// Configuration transactions: steps staged in memory, planned and applied at completion.

#include "X11DesktopState.h"

// The config is zeroed first, so a failed begin leaves the caller with 0 and not a stale number.
// Each transaction has its own entry, so several can be open until complete() or cancel() ends
// them.
DisplayError X11Desktop::begin(DisplayConfig& config)
{
    config = 0;
    if (!d_->x || !d_->x->isAlive()) return DisplayError::InvalidConnection;
    config = d_->nextConfig++;
    d_->transactions[config] = X11Transaction{};
    return DisplayError::Success;
}

// Checks the request against the current layout and stages it; nothing is sent to change the
// server yet. A mode that resolves to 0 is refused here, so it never becomes a step.
DisplayError X11Desktop::configureMode(DisplayConfig config, DisplayID id, const DisplayMode& mode)
{
    const auto t = d_->transactions.find(config);
    if (t == d_->transactions.end()) return DisplayError::IllegalArgument;
    const X11Layout* l = d_->current();
    if (!l) return DisplayError::InvalidConnection;
    const X11Layout::Output* o = State::display(*l, id);
    if (!o) return DisplayError::IllegalArgument;
    const X11Layout::Xid xid = State::resolveMode(*l, *o, mode);
    if (!xid) return DisplayError::IllegalArgument;
    t->second.steps.push_back({X11Transaction::Step::Kind::Mode, o->id, xid, 0, 0, 0});
    return DisplayError::Success;
}

// A master of 0 is accepted without a lookup; any other must be a known display, and not the
// display itself.
DisplayError X11Desktop::configureMirror(DisplayConfig config, DisplayID id, DisplayID master)
{
    const auto t = d_->transactions.find(config);
    if (t == d_->transactions.end()) return DisplayError::IllegalArgument;
    const X11Layout* l = d_->current();
    if (!l) return DisplayError::InvalidConnection;
    if (!State::display(*l, id) || id == master || (master && !State::display(*l, master)))
        return DisplayError::IllegalArgument;
    t->second.steps.push_back({X11Transaction::Step::Kind::Mirror, id, 0, master, 0, 0});
    return DisplayError::Success;
}

// Only the display is checked here; x and y are staged as given, and plan() gets the screen size
// limits at completion.
DisplayError X11Desktop::configureOrigin(DisplayConfig config, DisplayID id, qint32 x, qint32 y)
{
    const auto t = d_->transactions.find(config);
    if (t == d_->transactions.end()) return DisplayError::IllegalArgument;
    const X11Layout* l = d_->current();
    if (!l) return DisplayError::InvalidConnection;
    if (!State::display(*l, id)) return DisplayError::IllegalArgument;
    t->second.steps.push_back({X11Transaction::Step::Kind::Origin, id, 0, 0, x, y});
    return DisplayError::Success;
}

DisplayError X11Desktop::complete(DisplayConfig config, ConfigureOption)
{
    // The X server keeps a layout until someone changes it or the server ends, so every
    // option means the same here.
    const auto t = d_->transactions.find(config);
    if (t == d_->transactions.end()) return DisplayError::IllegalArgument;
    // Moved out and erased before it is applied, so the config is used up whatever the result.
    // Trying again after a failure takes a new begin().
    const X11Transaction transaction = std::move(t->second);
    d_->transactions.erase(t);
    return d_->apply(transaction);
}

// erase() returns how many entries it removed, so a config that is unknown, completed or already
// cancelled gives IllegalArgument.
DisplayError X11Desktop::cancel(DisplayConfig config)
{
    return d_->transactions.erase(config) ? DisplayError::Success : DisplayError::IllegalArgument;
}

// Turns the staged steps into one target layout and hands that to the server in a single
// applyLayout() call, so a plan that fails changes nothing.
DisplayError X11Desktop::State::apply(const X11Transaction& transaction)
{
    if (!x || !x->isAlive()) return DisplayError::InvalidConnection;
    // Plan against what the server shows now, not a layout read earlier.
    invalidate();
    const X11Layout* now = current();
    if (!now) return DisplayError::InvalidConnection;
    // Stands as the answer if plan() fails without giving a reason.
    DisplayError why = DisplayError::Failure;
    const std::optional<X11Layout> target =
        transaction.plan(*now, x->minWidth(), x->minHeight(), x->maxWidth(), x->maxHeight(), &why);
    if (!target) return why;
    // Steps that add up to the layout already shown, or no steps at all, succeed without a write
    // to the server.
    if (target->crtcs == now->crtcs && target->width == now->width && target->height == now->height
        && target->primary == now->primary)
        return DisplayError::Success;
    QString error;
    const bool ok = x->applyLayout(*target, &error);
    // Done before the result is checked, so the next read asks the server again after a failure as
    // well as a success.
    invalidate();
    if (!ok) {
        qCWarning(lcX11) << "display configuration failed:" << error;
        return DisplayError::Failure;
    }
    return DisplayError::Success;
}
