#include "QtScheduler.h"

#include <QPointer>
#include <QTimer>
#include <cmath>
#include <memory>

QtScheduler::QtScheduler() { clock_.start(); }

void QtScheduler::async(std::function<void()> fn)
{
    QTimer::singleShot(0, &context_, std::move(fn));
}

WorkItem QtScheduler::after(double seconds, std::function<void()> fn)
{
    auto shared = std::make_shared<WorkItem::Shared>();
    const int ms = static_cast<int>(std::lround(std::max(0.0, seconds) * 1000));
    // A timer of its own, so that cancelling takes it off the event loop instead of
    // leaving it to wake up for nothing.
    auto* timer = new QTimer(&context_);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(ms);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, shared, fn = std::move(fn)]() {
        shared->release = nullptr;
        timer->deleteLater();
        if (!shared->cancelled) fn();
    });
    // Cancelling deletes the timer at once: it never runs inside its own timeout (which
    // takes the release away first), and a deferred delete would post an event, waking the
    // event loop at every slider step that restarts the status line's delay.
    shared->release = [weak = QPointer<QTimer>(timer)]() { delete weak.data(); };
    timer->start();
    return WorkItem(shared);
}

RepeatingTimer QtScheduler::repeating(double seconds, std::function<void()> fn)
{
    auto invalid = std::make_shared<bool>(false);
    auto* timer = new QTimer(&context_);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(static_cast<int>(std::lround(std::max(0.001, seconds) * 1000)));
    QObject::connect(timer, &QTimer::timeout, timer, [timer, invalid, fn = std::move(fn)]() {
        if (*invalid) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        fn();
        if (*invalid) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
    return RepeatingTimer(invalid);
}

double QtScheduler::now() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e9; }

int QtScheduler::pendingTimers() const
{
    int n = 0;
    for (const QTimer* t : context_.findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
        if (t->isActive()) ++n;
    return n;
}
