#pragma once

// A scheduler driven by hand, for deterministic tests of timed behaviour: nothing runs
// until `advance` moves the clock, and due work then runs in time order (work due at the
// same moment in the order it was scheduled), each with the clock set to its due time.

#include "platform/Scheduler.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>

class ManualClock : public Scheduler {
public:
    ManualClock() = default;
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;
    ~ManualClock() override;

    void async(std::function<void()> fn) override;
    WorkItem after(double seconds, std::function<void()> fn) override;
    RepeatingTimer repeating(double seconds, std::function<void()> fn) override;
    double now() const override { return now_; }

    // Moves the clock forward by `seconds`, running everything that falls due on the way,
    // including work scheduled meanwhile. Returns how many pieces of work ran.
    int advance(double seconds);
    // Runs what is due now (work queued with `async` or with a delay of 0).
    int runPending() { return advance(0); }
    // How many pieces of work wait (cancelled ones excluded).
    int pending() const;
    // When the next waiting work falls due, or a negative number when none waits.
    double nextDue() const;
    // How many times the clock woke for queued work, cancelled work included: what a real
    // event loop would spend on timers.
    int wakeups() const { return wakeups_; }
    // How many pieces of delayed work were handed in with `after`: what a real event loop
    // would spend on starting timers.
    int scheduled() const { return scheduled_; }

private:
    struct Entry {
        std::function<void()> fn;
        std::shared_ptr<bool> cancelled;
        std::weak_ptr<WorkItem::Shared> item; // delayed work: its handle, whose release ends here
    };
    using Key = std::pair<double, std::uint64_t>;
    Key schedule(double due, Entry e);

    double now_ = 0;
    std::uint64_t seq_ = 0;
    int wakeups_ = 0;
    int scheduled_ = 0;
    std::map<Key, Entry> queue_;
};
