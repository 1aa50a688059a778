#pragma once

// The base of views that observe model objects: every change announcement of an observed
// object schedules one re-read of the model on the next turn of the event loop, however
// many announcements arrive before it.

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
    bool pending_ = false;
};
