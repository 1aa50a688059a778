#pragma once

// An observable model object: one change signal, sent before any of its published
// properties changes. Views connect to it and re-read what they show.

#include <QObject>

class Observable : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void objectWillChange();
};
