#pragma once

// The main queue: work for the next turn of the event loop, delayed work that can be
// cancelled, and repeating timers. Everything runs on the main thread.

#include <functional>
#include <memory>

// A handle to one piece of delayed work. Copies share the same work; cancelling any copy
// keeps it from running. A default-constructed handle refers to nothing.
class WorkItem {
public:
    WorkItem() = default;
    explicit WorkItem(std::shared_ptr<bool> cancelled) : cancelled_(std::move(cancelled)) {}
    void cancel() const
    {
        if (cancelled_) *cancelled_ = true;
    }
    bool isCancelled() const { return !cancelled_ || *cancelled_; }
    bool isSet() const { return cancelled_ != nullptr; }

private:
    std::shared_ptr<bool> cancelled_;
};

// A repeating timer; `invalidate` stops it for good.
class RepeatingTimer {
public:
    RepeatingTimer() = default;
    explicit RepeatingTimer(std::shared_ptr<bool> invalid) : invalid_(std::move(invalid)) {}
    void invalidate() const
    {
        if (invalid_) *invalid_ = true;
    }
    bool isValid() const { return invalid_ && !*invalid_; }

private:
    std::shared_ptr<bool> invalid_;
};

class Scheduler {
public:
    virtual ~Scheduler() = default;

    // Runs `fn` on the next turn of the main queue.
    virtual void async(std::function<void()> fn) = 0;
    // Runs `fn` once, `seconds` from now, unless the returned item is cancelled first.
    virtual WorkItem after(double seconds, std::function<void()> fn) = 0;
    // Runs `fn` every `seconds` until the returned timer is invalidated.
    virtual RepeatingTimer repeating(double seconds, std::function<void()> fn) = 0;
    // Seconds on this scheduler's clock.
    virtual double now() const = 0;
};
