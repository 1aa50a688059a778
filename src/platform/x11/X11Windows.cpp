// The window list and running applications, from the window manager's client list.

#include "X11DesktopState.h"

#include <QCoreApplication>
#include <QFile>

namespace {

// The window levels of the seam for the kinds of window EWMH names.
qint64 layerOf(const X11Client& c)
{
    // The type decides before the above flag, so a dock stays at 20 either way.
    switch (c.type) {
    case X11Client::Type::Desktop: return -2147483623; // below everything
    case X11Client::Type::Dock: return 20;
    default: return c.above ? 3 : 0;
    }
}

// The kernel's short name for the process, which ends in a newline, hence the trimming; empty when
// the file cannot be opened, as after the process has ended.
QString processName(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly)) return QString();
    return QString::fromLocal8Bit(comm.readAll()).trimmed();
}

}

// The pointer is into the cache and holds only until `forgetClients` runs.
const std::vector<X11Client>* X11Desktop::State::clients()
{
    if (!clientCacheFilled) {
        // Set before asking, so that a missing list is remembered too and not requested again
        // until the cache is forgotten.
        clientCacheFilled = true;
        clientCache.reset();
        if (const auto list = x->clientList()) {
            clientCache.emplace();
            for (X11Connection::Xid w : *list)
                if (std::optional<X11Client> c = x->client(w)) clientCache->push_back(std::move(*c)); // else gone meanwhile
        }
        forgetNextTurn();
    }
    return clientCache ? &*clientCache : nullptr;
}

// Windows outside the client list are asked for directly. The result is a copy, so it outlives the
// cache.
std::optional<X11Client> X11Desktop::State::client(Xid window)
{
    if (const std::vector<X11Client>* all = clients())
        for (const X11Client& c : *all)
            if (c.window == window) return c;
    return x->client(window);
}

void X11Desktop::State::forgetClients()
{
    clientCacheFilled = false;
    clientCache.reset();
    // The screens go too, as both caches share the one posted job.
    screenCache.reset();
}

void X11Desktop::State::forgetNextTurn()
{
    // However many caches are filled in a turn, one job is posted; it clears the flag so that the
    // next fill posts again.
    if (forgetPosted) return;
    forgetPosted = true;
    notifier->post([this] {
        forgetPosted = false;
        forgetClients();
    });
}

std::optional<std::vector<WindowInfo>> X11Desktop::windowList(quint32 options, quint64) const
{
    if (!d_->x) return std::nullopt;
    const X11Layout* l = d_->current();
    // Without a layout the bounds stay in root pixels.
    const Point origin = l ? State::origin(*l) : Point{};
    const std::optional<quint32> desktop = d_->x->currentDesktop();
    const std::vector<X11Client>* clients = d_->clients();
    if (!clients) return std::nullopt;

    std::vector<WindowInfo> out;
    for (const X11Client& client : *clients) {
        const X11Client* c = &client;
        const X11Connection::Xid w = c->window;
        if (options & OnScreenOnly) {
            // 0xFFFFFFFF is the EWMH value for a window on all desktops. When the window's desktop
            // or the current one is unknown, the window counts as being here.
            const bool elsewhere = c->desktop && desktop && *c->desktop != 0xFFFFFFFFu && *c->desktop != *desktop;
            if (!c->viewable || c->hidden || elsewhere) continue;
        }
        if ((options & ExcludeDesktopElements) && c->type == X11Client::Type::Desktop) continue;
        WindowInfo info;
        info.number = w;
        info.layer = layerOf(*c);
        info.ownerPID = c->pid;
        info.bounds = c->frame.offsetBy(-origin.x, -origin.y);
        // The class name is preferred; /proc is read only without one, and the name stays empty
        // when the process id is missing as well.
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
    const std::vector<X11Client>* clients = d_->clients();
    if (!clients) return std::nullopt;
    // A client without a process id matches nothing here.
    for (const X11Client& c : *clients)
        if (c.pid == pid && c.type == X11Client::Type::Normal) return ActivationPolicy::Regular;
    return std::nullopt;
}

qint64 X11Desktop::currentProcessId() const { return QCoreApplication::applicationPid(); }
