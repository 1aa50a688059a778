#pragma once

// System notifications, delivered as Qt signals on the main thread.

#include <QObject>

class Events : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void screenParametersChanged();
    void systemDidWake();
    void screensDidWake();
    void willTerminate();
    void didBecomeActive();
    void displaysWillSleep();
};
