#include "ObservingView.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <utility>
#include <vector>

namespace {

// The views waiting for their re-read, in the order their first announcement came, and
// whether the one event that re-reads them all is on its way. One event per turn of the
// event loop for every view together, instead of one per view.
struct Waiting {
    std::vector<QPointer<ObservingView>> views;
    bool posted = false;
};

Waiting& waiting()
{
    static Waiting w;
    return w;
}

} // namespace

void ObservingView::observe(Observable* model)
{
    connect(model, &Observable::objectWillChange, this, &ObservingView::scheduleReread);
}

void ObservingView::observeShown(Observable* model)
{
    connect(model, &Observable::objectWillChange, this, &ObservingView::schedule);
}

void ObservingView::scheduleReread()
{
    anyChange_ = true;
    schedule();
}

bool ObservingView::takeChanges()
{
    // The announcement comes before the write, so the written properties are known only
    // now, at the re-read.
    bool changed = std::exchange(anyChange_, false);
    for (Watch& w : watches_) changed = w() || changed; // every watch takes note
    return changed;
}

void ObservingView::schedule()
{
    if (pending_) return;
    pending_ = true;
    Waiting& w = waiting();
    w.views.emplace_back(this);
    if (w.posted) return;
    w.posted = true;
    QTimer::singleShot(0, QCoreApplication::instance(), []() { rereadWaiting(); });
}

void ObservingView::rereadWaiting()
{
    Waiting& w = waiting();
    w.posted = false;
    // Views that a re-read makes wait again go into the next turn's list.
    const std::vector<QPointer<ObservingView>> due = std::move(w.views);
    w.views.clear();
    for (const QPointer<ObservingView>& view : due) {
        if (!view || !view->pending_) continue;
        view->pending_ = false;
        if (view->takeChanges()) view->reread();
    }
}
