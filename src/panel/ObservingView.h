#pragma once

// The base of views that observe model objects: every change announcement of an observed
// object schedules one re-read of the model on the next turn of the event loop, however
// many announcements arrive before it. The waiting views of all observed models are
// re-read together, from one event. A view's `reread` compares with what it shows and
// touches only what changed, so a change elsewhere costs it a comparison.

#include "core/Observable.h"

#include <QWidget>

class ObservingView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    void observe(Observable* model);

protected:
    // Re-reads the observed state and updates the child widgets.
    virtual void reread() = 0;

private:
    void scheduleReread();
    static void rereadWaiting();
    bool pending_ = false;
};
