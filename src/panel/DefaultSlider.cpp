/*
 * Turns pointer, key and accessibility input into clamped writes through `value_`, then re-reads
 * the value to place the rail's thumb. Pointer events go through `valueAt` and `propose`, which
 * rounds and skips unchanged values; keys and accessibility actions go through `adjust`, which
 * does neither. `dragging_` and `keying_` are set around the writes, so a write handler can ask
 * `pointerHeld` what caused the change.
 */
#include "DefaultSlider.h"

#include "panel/Rail.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>

namespace {

constexpr double threshold = 0.00001;

// Tells assistive technology that the slider is adjustable: one step per increase or
// decrease, through the slider's own clamped writes.
class SliderAccessible : public QAccessibleWidget {
public:
    explicit SliderAccessible(DefaultSlider* slider) : QAccessibleWidget(slider, QAccessible::Slider) {}

    QStringList actionNames() const override
    {
        return {QAccessibleActionInterface::increaseAction(), QAccessibleActionInterface::decreaseAction()};
    }

    void doAction(const QString& action) override
    {
        auto* slider = static_cast<DefaultSlider*>(widget());
        if (action == QAccessibleActionInterface::increaseAction()) slider->increment();
        else if (action == QAccessibleActionInterface::decreaseAction()) slider->decrement();
    }
};

QAccessibleInterface* sliderAccessible(const QString&, QObject* object)
{
    // Null for other objects lets Qt go on to its other factories.
    if (auto* slider = qobject_cast<DefaultSlider*>(object)) return new SliderAccessible(slider);
    return nullptr;
}

} // namespace

DefaultSlider::DefaultSlider(Value value, Limit bounds, double standard, double step, const QString& name,
                             QWidget* parent)
    : QWidget(parent), value_(std::move(value)), bounds_(bounds), standard_(standard), step_(step), name_(name)
{
    // The static initialiser runs once, so the factory is installed with the first slider and
    // shared by later ones.
    static const bool factoryInstalled = (QAccessible::installFactory(sliderAccessible), true);
    (void)factoryInstalled;

    setFixedHeight(sliderHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(name_);

    rail_ = new Rail(name_, fraction(value_.get()), fraction(standard_), this);
    rail_->setGeometry(rect());
}

double DefaultSlider::fraction(double v) const
{
    // Not clamped: in a range of 20 to 40, 25 gives 0.25 and 45 gives 1.25.
    return (v - bounds_.lower) / (bounds_.upper - bounds_.lower);
}

void DefaultSlider::refresh()
{
    rail_->setFraction(fraction(value_.get()));
}

void DefaultSlider::propose(double v)
{
    // Steps count from zero, not from the lower bound, and clamping comes after rounding so that a
    // bound off the grid stays reachable. With step 5 and an upper bound of 98, 97.9 rounds to 100
    // and ends at 98.
    const double stepped = std::round(v / step_) * step_;
    const double x = std::min(bounds_.upper, std::max(bounds_.lower, stepped));
    if (!(std::abs(x - value_.get()) > threshold)) return;
    value_.set(x);
    refresh();
}

void DefaultSlider::adjust(double delta)
{
    // No rounding here: with step 5, a value of 7 goes to 12, not 10.
    value_.set(std::min(bounds_.upper, std::max(bounds_.lower, value_.get() + delta)));
    refresh();
}

void DefaultSlider::increment()
{
    adjust(step_);
}

void DefaultSlider::decrement()
{
    adjust(-step_);
}

double DefaultSlider::valueAt(qreal x) const
{
    // At width 214 the centre travels 200, so x = 57 gives 0.25 of the range. A pointer beyond
    // either end gives that bound.
    const qreal along = (x - Rail::thumbDiameter / 2) / Rail::travel(width());
    const double v = bounds_.lower + std::clamp<double>(along, 0, 1) * (bounds_.upper - bounds_.lower);
    return v;
}

std::optional<bool> DefaultSlider::pointerHeld() const
{
    if (dragging_) return true;
    if (keying_) return false;
    return std::nullopt;
}

void DefaultSlider::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    // Set before the first `propose`, so the write caused by the press already counts as a drag.
    dragging_ = true;
    // Taking the thumb keeps it under the pointer where it was grabbed; a press on the
    // track moves the thumb's centre there.
    const qreal f = std::clamp(fraction(value_.get()), 0.0, 1.0);
    const qreal centre = Rail::thumbDiameter / 2 + Rail::travel(width()) * f;
    const qreal x = e->position().x();
    // With the centre at 100, a press at 104 stores 4 and proposes the value at 100; a press at
    // 120 stores 0 and proposes the value at 120.
    grab_ = std::abs(x - centre) <= Rail::thumbDiameter / 2 ? x - centre : 0;
    propose(valueAt(x - grab_));
    e->accept();
}

void DefaultSlider::mouseMoveEvent(QMouseEvent* e)
{
    if (!dragging_) {
        QWidget::mouseMoveEvent(e);
        return;
    }
    propose(valueAt(e->position().x() - grab_));
    e->accept();
}

void DefaultSlider::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !dragging_) {
        QWidget::mouseReleaseEvent(e);
        return;
    }
    propose(valueAt(e->position().x() - grab_));
    // Cleared only after the last write, which still belongs to the drag.
    dragging_ = false;
    e->accept();
}

void DefaultSlider::keyPressEvent(QKeyEvent* e)
{
    // The rollback also resets the flag on the early return for other keys.
    const QScopedValueRollback<bool> keying(keying_, true);
    switch (e->key()) {
    case Qt::Key_Right:
    case Qt::Key_Up: increment(); break;
    case Qt::Key_Left:
    case Qt::Key_Down: decrement(); break;
    default: QWidget::keyPressEvent(e); return;
    }
    e->accept();
}

void DefaultSlider::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    rail_->setGeometry(rect());
}
