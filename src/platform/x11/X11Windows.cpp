// The window list and running applications, from the window manager's client list.

#include "X11DesktopState.h"

#include <QCoreApplication>
#include <QFile>

namespace {

// The window levels of the seam for the kinds of window EWMH names.
qint64 layerOf(const X11Client& c)
{
    switch (c.type) {
    case X11Client::Type::Desktop: return -2147483623; // below everything
    case X11Client::Type::Dock: return 20;
    default: return c.above ? 3 : 0;
    }
}

QString processName(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly)) return QString();
    return QString::fromLocal8Bit(comm.readAll()).trimmed();
}

}

std::optional<std::vector<WindowInfo>> X11Desktop::windowList(quint32 options, quint64) const
{
    if (!d_->x) return std::nullopt;
    const std::optional<std::vector<X11Connection::Xid>> clients = d_->x->clientList();
    if (!clients) return std::nullopt;
    const X11Layout* l = d_->current();
    const Point origin = l ? State::origin(*l) : Point{};
    const std::optional<quint32> desktop = d_->x->currentDesktop();

    std::vector<WindowInfo> out;
    for (X11Connection::Xid w : *clients) {
        const std::optional<X11Client> c = d_->x->client(w);
        if (!c) continue; // gone meanwhile
        if (options & OnScreenOnly) {
            const bool elsewhere = c->desktop && desktop && *c->desktop != 0xFFFFFFFFu && *c->desktop != *desktop;
            if (!c->viewable || c->hidden || elsewhere) continue;
        }
        if ((options & ExcludeDesktopElements) && c->type == X11Client::Type::Desktop) continue;
        WindowInfo info;
        info.number = w;
        info.layer = layerOf(*c);
        info.ownerPID = c->pid;
        info.bounds = c->frame.offsetBy(-origin.x, -origin.y);
        info.ownerName = !c->className.isEmpty() ? c->className : (c->pid ? processName(*c->pid) : QString());
        out.push_back(std::move(info));
    }
    return out;
}

std::optional<ActivationPolicy> X11Desktop::activationPolicy(qint64 pid) const
{
    // An application with a normal managed window is a regular one; X11 knows no other
    // kinds, so anything else counts as not running.
    if (!d_->x || pid <= 0) return std::nullopt;
    const auto clients = d_->x->clientList();
    if (!clients) return std::nullopt;
    for (X11Connection::Xid w : *clients) {
        const std::optional<X11Client> c = d_->x->client(w);
        if (c && c->pid == pid && c->type == X11Client::Type::Normal) return ActivationPolicy::Regular;
    }
    return std::nullopt;
}

qint64 X11Desktop::currentProcessId() const { return QCoreApplication::applicationPid(); }
