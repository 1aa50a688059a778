#pragma once

// Wakes the X11 backend on the main thread: when the X connection has data, before the
// event loop sleeps with events already read into Xlib's queue, and when logind reports
// the end of a system sleep. Also the context for work the backend posts to a later turn
// of the event loop.

#include <QObject>
#include <QSocketNotifier>
#include <functional>

class X11Notifier : public QObject {
    Q_OBJECT
public:
    // `drain` takes the connection's events; `queued` says, without I/O, whether some wait
    // in Xlib's queue already; `woke` runs when the system resumes from sleep.
    X11Notifier(int fd, std::function<void()> drain, std::function<bool()> queued, std::function<void()> woke);
    // Runs `fn` on a later turn of the event loop, unless this notifier is gone by then.
    void post(std::function<void()> fn);
    // Stops watching the connection (it broke).
    void stop();
    // Whether the system bus was reachable and the sleep signal is watched.
    bool watchesSleep() const { return watchesSleep_; }

private slots:
    void prepareForSleep(bool starting);

private:
    QSocketNotifier socket_;
    std::function<void()> drain_;
    std::function<bool()> queued_;
    std::function<void()> woke_;
    bool watchesSleep_ = false;
};
