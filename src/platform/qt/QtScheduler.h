#pragma once

// The main queue of the running application, on Qt timers.

#include "platform/Scheduler.h"

#include <QElapsedTimer>
#include <QObject>

class QtScheduler : public Scheduler {
public:
    QtScheduler();
    void async(std::function<void()> fn) override;
    WorkItem after(double seconds, std::function<void()> fn) override;
    RepeatingTimer repeating(double seconds, std::function<void()> fn) override;
    double now() const override;

    // Timers still waiting to fire: delayed work not yet run nor cancelled, and running
    // repeating timers.
    int pendingTimers() const;

private:
    QObject context_; // owns the timers; destroying the scheduler stops them
    QElapsedTimer clock_;
};
