// The pointer, the global mouse monitor, the capture permission and virtual displays.

#include "X11DesktopState.h"

#include <cmath>

quint32 X11Desktop::pressedMouseButtons() const
{
    const std::optional<X11Connection::Pointer> p = d_->x ? d_->x->queryPointer() : std::nullopt;
    return p ? p->buttons : 0;
}

Point X11Desktop::cursorPosition() const
{
    const std::optional<X11Connection::Pointer> p = d_->x ? d_->x->queryPointer() : std::nullopt;
    if (!p) return {};
    const X11Layout* l = d_->current();
    const Point origin = l ? State::origin(*l) : Point{};
    // Root pixels become global ones by taking the origin away: with an origin of (1920, 0), a
    // pointer at root (2000, 50) is reported at (80, 50).
    return {p->x - origin.x, p->y - origin.y};
}

DisplayError X11Desktop::warpCursor(Point p)
{
    // A NaN would slip through the range check below, where its comparisons are all false, and
    // converting it to int is undefined.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return DisplayError::IllegalArgument;
    const X11Layout* l = d_->current();
    if (!l) return DisplayError::InvalidConnection;
    const Point origin = State::origin(*l);
    // Floor keeps a fraction in its own pixel on negative sums too: -0.5 gives -1, where a cast
    // gives 0.
    const double x = std::floor(p.x + origin.x), y = std::floor(p.y + origin.y);
    // Root coordinates are 16-bit on the wire.
    if (x < -32768 || x > 32767 || y < -32768 || y > 32767) return DisplayError::IllegalArgument;
    return d_->x->warpPointer(int(x), int(y)) ? DisplayError::Success : DisplayError::CannotComplete;
}

bool X11Desktop::preflightAccess() const { return true; }

bool X11Desktop::requestAccess() { return true; }

std::unique_ptr<VirtualDisplay> X11Desktop::create(const VirtualDisplayDescriptor&)
{
    // X11 cannot add displays of a program's own; the features show their failure text.
    return nullptr;
}

MouseMonitorID X11Desktop::addMouseDownMonitor(std::function<void(int button)> pressed)
{
    if (!pressed || !d_->x) return 0;
    // Only the first monitor switches raw button events on; if that fails, nothing is stored and
    // the caller gets 0.
    if (d_->mouseMonitors.empty() && !d_->x->selectRawButtons(true)) return 0;
    const MouseMonitorID id = d_->nextMouseMonitor++;
    d_->mouseMonitors[id] = std::move(pressed);
    return id;
}

void X11Desktop::removeMouseDownMonitor(MouseMonitorID id)
{
    if (!d_->mouseMonitors.erase(id)) return;
    // An unknown id has returned above, so the events go off only when the last monitor is
    // removed.
    if (d_->mouseMonitors.empty() && d_->x) d_->x->selectRawButtons(false);
}
