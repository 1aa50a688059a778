#include "ManualClock.h"

#include <memory>

ManualClock::Key ManualClock::schedule(double due, Entry e)
{
    const Key key{due, seq_++};
    queue_.emplace(key, std::move(e));
    return key;
}

void ManualClock::async(std::function<void()> fn)
{
    schedule(now_, Entry{std::move(fn), std::make_shared<bool>(false), {}});
}

WorkItem ManualClock::after(double seconds, std::function<void()> fn)
{
    ++scheduled_;
    auto shared = std::make_shared<WorkItem::Shared>();
    auto flag = std::make_shared<bool>(false);
    const auto key = schedule(now_ + std::max(0.0, seconds), Entry{std::move(fn), flag, shared});
    // Cancelling takes the work out of the queue, as the real scheduler stops its timer.
    shared->release = [this, key, flag]() {
        *flag = true;
        queue_.erase(key);
    };
    return WorkItem(shared);
}

RepeatingTimer ManualClock::repeating(double seconds, std::function<void()> fn)
{
    auto invalid = std::make_shared<bool>(false);
    const double interval = std::max(seconds, 1e-6);
    auto tick = std::make_shared<std::function<void()>>();
    // Each tick re-schedules the next one before running, so the timer keeps its rhythm;
    // the self-reference is weak so an invalidated timer releases its closure.
    std::weak_ptr<std::function<void()>> weakTick = tick;
    *tick = [this, fn = std::move(fn), invalid, interval, weakTick]() {
        if (*invalid) return;
        if (auto next = weakTick.lock()) {
            schedule(now_ + interval, Entry{[next]() { (*next)(); }, invalid, {}});
        }
        fn();
    };
    schedule(now_ + interval, Entry{[tick]() { (*tick)(); }, invalid, {}});
    return RepeatingTimer(invalid);
}

ManualClock::~ManualClock()
{
    // Handles may outlive the clock; cancelling them then has no queue to touch.
    for (auto& [key, e] : queue_)
        if (auto item = e.item.lock()) item->release = nullptr;
}

int ManualClock::advance(double seconds)
{
    const double target = now_ + std::max(0.0, seconds);
    int ran = 0;
    while (!queue_.empty()) {
        auto it = queue_.begin();
        if (it->first.first > target) break;
        Entry e = std::move(it->second);
        now_ = std::max(now_, it->first.first);
        queue_.erase(it);
        ++wakeups_;
        if (auto item = e.item.lock()) item->release = nullptr; // off the queue now
        if (*e.cancelled) continue;
        e.fn();
        ++ran;
    }
    now_ = target;
    return ran;
}

int ManualClock::pending() const
{
    int n = 0;
    for (const auto& [key, e] : queue_)
        if (!*e.cancelled) ++n;
    return n;
}

double ManualClock::nextDue() const
{
    for (const auto& [key, e] : queue_)
        if (!*e.cancelled) return key.first;
    return -1;
}
