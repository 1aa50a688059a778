#pragma once

// The main queue: work for the next turn of the event loop, delayed work that can be
// cancelled, and repeating timers. Everything runs on the main thread.

#include <functional>
#include <memory>

// A handle to one piece of delayed work. Copies share the same work; cancelling any copy
// keeps it from running and hands the scheduler's timer back at once, so cancelled work
// costs no later wakeup. A default-constructed handle refers to nothing.
class WorkItem {
public:
    struct Shared {
        bool cancelled = false;
        std::function<void()> release; // drops the scheduler's timer; run once, on cancel
    };

    WorkItem() = default;
    explicit WorkItem(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    void cancel() const
    {
        if (!shared_ || shared_->cancelled) return;
        shared_->cancelled = true;
        if (auto release = std::move(shared_->release)) {
            shared_->release = nullptr;
            release();
        }
    }
    bool isCancelled() const { return !shared_ || shared_->cancelled; }
    bool isSet() const { return shared_ != nullptr; }

private:
    std::shared_ptr<Shared> shared_;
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
