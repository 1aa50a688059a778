#include "QtScheduler.h"

#include <QBasicTimer>
#include <QPointer>
#include <QTimer>
#include <QTimerEvent>
#include <cmath>
#include <memory>

QtScheduler::QtScheduler() { clock_.start(); }

void QtScheduler::async(std::function<void()> fn)
{
    QTimer::singleShot(0, &context_, std::move(fn));
}

// One piece of delayed work on a timer of the event loop. Spent or cancelled, the object
// waits for the next delay instead of going: a drag restarts the status line's delay at
// every step, and a new timer object each time costs more than the step's own work.
class QtScheduler::Delay : public QObject {
public:
    Delay(QObject* context, std::vector<Delay*>& idle) : QObject(context), idle_(idle) {}

    // Starts the delay for new work; returns the handle's way to cancel it. Cancelling
    // stops the timer at once (no later wakeup, no deferred delete) and only while this
    // work is the delay's: a handle kept past its work never touches later work.
    std::function<void()> start(int ms, std::function<void()> fn, std::shared_ptr<WorkItem::Shared> shared)
    {
        fn_ = std::move(fn);
        shared_ = std::move(shared);
        timer_.start(ms, Qt::PreciseTimer, this);
        return [weak = QPointer<Delay>(this), serial = ++serial_]() {
            if (weak && weak->serial_ == serial) weak->finish();
        };
    }
    bool isActive() const { return timer_.isActive(); }

protected:
    void timerEvent(QTimerEvent* e) override
    {
        if (e->timerId() != timer_.timerId()) return QObject::timerEvent(e);
        std::function<void()> fn = std::move(fn_);
        const std::shared_ptr<WorkItem::Shared> shared = shared_;
        finish();
        // The work may start another delay, this one among the idle.
        if (!shared->cancelled) fn();
    }

private:
    // Stops the timer, drops the work and waits among the idle.
    void finish()
    {
        timer_.stop();
        ++serial_;
        fn_ = nullptr;
        if (shared_) shared_->release = nullptr;
        shared_.reset();
        idle_.push_back(this);
    }

    std::vector<Delay*>& idle_;
    QBasicTimer timer_;
    std::function<void()> fn_;
    std::shared_ptr<WorkItem::Shared> shared_;
    quint64 serial_ = 0;
};

WorkItem QtScheduler::after(double seconds, std::function<void()> fn)
{
    auto shared = std::make_shared<WorkItem::Shared>();
    const int ms = static_cast<int>(std::lround(std::max(0.0, seconds) * 1000));
    Delay* delay = nullptr;
    if (idle_.empty()) {
        delay = new Delay(&context_, idle_);
    } else {
        delay = idle_.back();
        idle_.pop_back();
    }
    shared->release = delay->start(ms, std::move(fn), shared);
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
    for (const QObject* child : context_.children())
        if (const auto* d = dynamic_cast<const Delay*>(child); d && d->isActive()) ++n;
    return n;
}
