#pragma once

// A published property of an `Observable`: every assignment sends the owner's
// `objectWillChange()` first (also when the value does not change), then stores the value,
// then runs the property's observer with the value it replaced. `modify` changes the value
// in place as one write: one signal, one observer run; `reassign` leaves out the signal for
// a value already held. Reads are plain. `generation` counts the writes, so a view can
// tell that a property was not written since it looked.

#include "Observable.h"

#include <QtGlobal>
#include <functional>
#include <utility>

template <typename T>
class Published {
public:
    using Observer = std::function<void(const T& old)>;

    Published(Observable* owner, T initial) : owner_(owner), value_(std::move(initial)) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    // Installs the observer; it does not run for the value already held.
    void observe(Observer observer) { observer_ = std::move(observer); }

    Published& operator=(T v)
    {
        emit owner_->objectWillChange();
        ++generation_;
        if (observer_) {
            T old = std::exchange(value_, std::move(v));
            observer_(old);
        } else {
            value_ = std::move(v);
        }
        return *this;
    }

    // A write that repeats itself often (every step of a drag): the value already held is
    // not announced again, as nothing shown changes, and keeps its generation, but the
    // observer runs as for any write. Any other value is assigned.
    void reassign(T v)
    {
        if (!(v == value_)) {
            *this = std::move(v);
            return;
        }
        if (observer_) {
            const T old = value_;
            observer_(old);
        }
    }

    template <typename F>
    void modify(F&& change)
    {
        emit owner_->objectWillChange();
        ++generation_;
        if (observer_) {
            T old = value_;
            std::forward<F>(change)(value_);
            observer_(old);
        } else {
            std::forward<F>(change)(value_);
        }
    }

    const T& get() const { return value_; }
    quint64 generation() const { return generation_; }
    const T& operator*() const { return value_; }
    const T* operator->() const { return &value_; }
    operator const T&() const { return value_; }

private:
    Observable* owner_;
    T value_;
    Observer observer_;
    quint64 generation_ = 0;
};
