// Accessibility over EWMH: an application is a process ID, its windows are the managed
// client windows carrying that _NET_WM_PID, and their attributes come from the window
// manager's hints. X11 asks no permission, so trust is always granted.

#include "X11DesktopState.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>

namespace {

bool processExists(qint64 pid) { return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM); }

QString subroleOf(X11Client::Type type)
{
    switch (type) {
    case X11Client::Type::Normal: return QStringLiteral("AXStandardWindow");
    case X11Client::Type::Dialog: return QStringLiteral("AXDialog");
    default: return QStringLiteral("AXUnknown");
    }
}

bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool finite(Size s) { return std::isfinite(s.width) && std::isfinite(s.height); }

}

bool X11Desktop::isProcessTrusted() const { return true; }

bool X11Desktop::isProcessTrustedWithOptions(bool) { return true; }

AXElement X11Desktop::createApplication(qint64 pid) { return AXElement{pid, 0}; }

AXError X11Desktop::copyAttributeValue(const AXElement& element, const QString& attribute, AXValue& value)
{
    value = std::monostate{};
    if (!d_->x || !d_->x->isAlive()) return AXError::CannotComplete;
    if (element.window == 0) {
        if (attribute != QLatin1String("AXWindows")) return AXError::AttributeUnsupported;
        const std::vector<X11Client>* clients = d_->clients();
        if (!clients) return AXError::CannotComplete;
        std::vector<AXElement> windows;
        for (const X11Client& c : *clients)
            if (c.pid == element.pid) windows.push_back(AXElement{element.pid, c.window});
        if (windows.empty() && !processExists(element.pid)) return AXError::InvalidUIElement;
        value = std::move(windows);
        return AXError::Success;
    }

    const std::optional<X11Client> c = d_->client(element.window);
    if (!c || (c->pid && *c->pid != element.pid)) return AXError::InvalidUIElement;
    const X11Layout* l = d_->current();
    const Point origin = l ? State::origin(*l) : Point{};
    if (attribute == QLatin1String("AXPosition")) value = Point{c->frame.x() - origin.x, c->frame.y() - origin.y};
    else if (attribute == QLatin1String("AXSize")) value = Size{c->frame.width(), c->frame.height()};
    else if (attribute == QLatin1String("AXSubrole")) value = subroleOf(c->type);
    else if (attribute == QLatin1String("AXMinimized")) value = c->hidden;
    else if (attribute == QLatin1String("AXFullScreen")) value = c->fullScreen;
    else return AXError::AttributeUnsupported;
    return AXError::Success;
}

AXError X11Desktop::setAttributeValue(const AXElement& element, const QString& attribute, const AXValue& value)
{
    if (!d_->x || !d_->x->isAlive()) return AXError::CannotComplete;
    const bool position = attribute == QLatin1String("AXPosition");
    const bool size = attribute == QLatin1String("AXSize");
    // Only the frame can be written; the other attributes are the window manager's.
    if (element.window == 0 || (!position && !size)) return AXError::AttributeUnsupported;
    const std::optional<X11Client> c = d_->x->client(element.window);
    if (!c || (c->pid && *c->pid != element.pid)) return AXError::InvalidUIElement;

    const X11Layout* l = d_->current();
    const Point origin = l ? State::origin(*l) : Point{};
    std::optional<Point> topLeft;
    std::optional<Size> extent;
    if (position) {
        const Point* p = std::get_if<Point>(&value);
        if (!p || !finite(*p)) return AXError::IllegalArgument;
        topLeft = Point{p->x + origin.x, p->y + origin.y};
    } else {
        const Size* s = std::get_if<Size>(&value);
        if (!s || !finite(*s) || s->width <= 0 || s->height <= 0) return AXError::IllegalArgument;
        extent = *s;
    }
    d_->forgetClients(); // the frame is about to change
    if (!d_->x->moveResize(element.window, topLeft, extent)) return AXError::CannotComplete;
    // The window manager moves the window on its own time; wait (bounded, so a window it
    // refuses to move cannot hold the program up for long) until a read sees the result,
    // as callers expect of a set attribute.
    d_->x->waitForClient(
        element.window,
        [&](const X11Client& now) {
            if (topLeft && (std::lround(now.frame.x()) != std::lround(topLeft->x)
                            || std::lround(now.frame.y()) != std::lround(topLeft->y)))
                return false;
            if (extent && (std::lround(now.frame.width()) != std::lround(extent->width)
                           || std::lround(now.frame.height()) != std::lround(extent->height)))
                return false;
            return true;
        },
        std::min(d_->messagingTimeout, 0.5));
    return AXError::Success;
}

AXError X11Desktop::setMessagingTimeout(const AXElement&, float seconds)
{
    if (!std::isfinite(seconds) || seconds < 0) return AXError::IllegalArgument;
    // 0 restores the default; the window manager gets at most this long per request.
    d_->messagingTimeout = seconds == 0 ? 1.0 : double(seconds);
    return AXError::Success;
}
