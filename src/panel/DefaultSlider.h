#pragma once

// A stepped slider over a closed range, drawn as a `Rail`. It keeps no value of its own:
// it reads the value through `value.get` and writes through `value.set`, and a drag writes
// only when the stepped value really changes, so the caller's write handler runs once per
// step and never for a move within one step.

#include "core/Limit.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class Rail;

class DefaultSlider : public QWidget {
    Q_OBJECT
public:
    // Read and write access to the value the slider shows.
    struct Value {
        std::function<double()> get;
        std::function<void(double)> set;
    };

    // `step` must be greater than 0 and `bounds.upper` greater than `bounds.lower`.
    DefaultSlider(Value value, Limit bounds, double standard, double step, const QString& name,
                  QWidget* parent = nullptr);

    Limit bounds() const { return bounds_; }
    double standard() const { return standard_; }
    double step() const { return step_; }
    const QString& name() const { return name_; }
    Rail* rail() const { return rail_; }

    // A value proposed by the pointer: rounded to the step (halves away from zero),
    // clamped to the bounds, and written only when it differs from the current value by
    // more than 0.00001.
    void propose(double v);
    // One step up or down, clamped to the bounds and always written (the adjustable action
    // of assistive technology and the arrow keys).
    void increment();
    void decrement();

    // Re-reads the value into the rail; the owner calls it when the value changed elsewhere.
    void refresh();

    // For the write in progress: true when it comes from a drag (between the left button's
    // press and its release, both included), false when it comes from a key, none when
    // the slider's own events did not cause it.
    std::optional<bool> pointerHeld() const;

    // The value under a pointer at `x`: the thumb's centre travels from 7 to width − 7.
    double valueAt(qreal x) const;

    static constexpr int sliderHeight = 21;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    double fraction(double v) const;
    void adjust(double delta);

    Value value_;
    Limit bounds_;
    double standard_;
    double step_;
    QString name_;
    Rail* rail_ = nullptr;

    bool dragging_ = false;
    bool keying_ = false;
    qreal grab_ = 0; // where on the thumb the drag took hold, from its centre
};
