#include "ObservingView.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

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

void ObservingView::scheduleReread()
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
        view->reread();
    }
}
