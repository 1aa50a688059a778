#include "QtScheduler.h"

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
    auto cancelled = std::make_shared<bool>(false);
    const int ms = static_cast<int>(std::lround(std::max(0.0, seconds) * 1000));
    QTimer::singleShot(ms, Qt::PreciseTimer, &context_, [cancelled, fn = std::move(fn)]() {
        if (!*cancelled) fn();
    });
    return WorkItem(cancelled);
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
