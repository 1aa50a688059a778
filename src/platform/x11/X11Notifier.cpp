#include "X11Notifier.h"

#include <QAbstractEventDispatcher>
#include <QDBusConnection>
#include <QFileInfo>
#include <QMetaObject>

namespace {

// Asking Qt for the system bus where there is none only produces warnings; look first.
bool systemBusLikely()
{
    const QByteArray address = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    if (!address.isEmpty()) return true;
    return QFileInfo::exists(QStringLiteral("/run/dbus/system_bus_socket"))
        || QFileInfo::exists(QStringLiteral("/var/run/dbus/system_bus_socket"));
}

}

X11Notifier::X11Notifier(int fd, std::function<void()> drain, std::function<bool()> queued,
                         std::function<void()> woke)
    : socket_(fd, QSocketNotifier::Read), drain_(std::move(drain)), queued_(std::move(queued)), woke_(std::move(woke))
{
    connect(&socket_, &QSocketNotifier::activated, this, [this] { drain_(); });
    // Replies to our own requests can pull events off the socket into Xlib's queue, where
    // the socket notifier no longer sees them; drain before the loop sleeps.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (queued_()) drain_();
        });

    if (systemBusLikely()) {
        QDBusConnection bus = QDBusConnection::systemBus();
        if (bus.isConnected())
            watchesSleep_ = bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                                        QStringLiteral("org.freedesktop.login1.Manager"),
                                        QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
    }
}

void X11Notifier::post(std::function<void()> fn)
{
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

void X11Notifier::stop() { socket_.setEnabled(false); }

void X11Notifier::prepareForSleep(bool starting)
{
    if (!starting) woke_();
}
