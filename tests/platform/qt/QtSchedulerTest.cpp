/*
 * Checks on a running Qt event loop that cancelling a work item gives up its timer at once. One
 * test counts the timers still pending, the other counts deferred deletions through an event
 * filter on the application.
 */
#include "platform/qt/QtScheduler.h"

#include <QCoreApplication>
#include <QEvent>
#include <gtest/gtest.h>

#include <vector>

TEST(QtScheduler, CancelledWorkLeavesNoTimerWaiting)
{
    QtScheduler scheduler;
    int ran = 0;
    std::vector<WorkItem> items;
    for (int i = 0; i < 60; ++i) items.push_back(scheduler.after(1.6, [&]() { ++ran; }));
    const WorkItem kept = scheduler.after(0, [&]() { ran += 100; });
    EXPECT_EQ(scheduler.pendingTimers(), 61);
    for (const WorkItem& item : items) item.cancel();
    EXPECT_EQ(scheduler.pendingTimers(), 1);

    // The work that was not cancelled still runs, and its timer goes with it.
    while (ran == 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(ran, 100);
    EXPECT_EQ(scheduler.pendingTimers(), 0);
    kept.cancel(); // cancelling spent work is harmless
}

namespace {
struct DeferredDeletes : QObject {
    int seen = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::DeferredDelete) ++seen;
        // Returning false lets the event go on to its receiver, so counting does not disturb the
        // deletion.
        return false;
    }
};
}

TEST(QtScheduler, CancelledWorkLeavesNothingForTheEventLoop)
{
    QtScheduler scheduler;
    DeferredDeletes deletes;
    QCoreApplication::instance()->installEventFilter(&deletes);
    for (int i = 0; i < 5; ++i) scheduler.after(2.0, [] {}).cancel();
    // No event loop runs here, so deferred deletions are delivered by request; one per cancelled
    // item would bring seen to 5.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(deletes.seen, 0);
    EXPECT_EQ(scheduler.pendingTimers(), 0);
    QCoreApplication::instance()->removeEventFilter(&deletes);
}
