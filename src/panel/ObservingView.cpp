#include "ObservingView.h"

#include <QTimer>

void ObservingView::observe(Observable* model)
{
    connect(model, &Observable::objectWillChange, this, &ObservingView::scheduleReread);
}

void ObservingView::scheduleReread()
{
    if (pending_) return;
    pending_ = true;
    QTimer::singleShot(0, this, [this]() {
        pending_ = false;
        reread();
    });
}
