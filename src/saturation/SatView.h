#pragma once

// The saturation row of an ordinary display: a 0 … 2 slider that drives the display's
// `Saturation` object, the object's status line and a button that switches the filter
// off. The row shows the object's factor only while the object corrects this display
// (`screen` is `id`), otherwise 1. Every change records an undo entry first: keyed "sat"
// for slider drags, so one drag is one entry, and key-less for reset and off.

#include "panel/ObservingView.h"
#include "platform/DisplayTypes.h"

#include <QPointer>
#include <QString>

class Control;
class DefaultSlider;
class QLabel;
class QPushButton;
class ResetIcon;
class Saturation;

class SatView : public ObservingView {
    Q_OBJECT
public:
    SatView(Saturation& sat, DisplayID id, Control& c, QWidget* parent = nullptr);

    DisplayID id() const { return id_; }
    // The object this row drives; none once the controller dropped it.
    Saturation* saturation() const { return sat_; }

    DefaultSlider* slider() const { return slider_; }
    QLabel* valueLabel() const { return valueLabel_; }
    ResetIcon* resetIcon() const { return resetIcon_; }
    QLabel* infoLabel() const { return info_; }
    QPushButton* offButton() const { return off_; }

    // `sat.value` while the object corrects this display, else 1.
    double shown() const;
    // The object corrects this display at a factor other than 1.
    bool changed() const;

    // The slider's write: one undo entry per drag, then the object follows the value.
    void write(double v);
    // The reset icon's and the off button's action: a key-less undo entry, then stop.
    void turnOff();

    // Two decimals always: "2.00", "0.50".
    static QString valueText(double v);

protected:
    void reread() override;

private:
    bool corrects() const;

    QPointer<Saturation> sat_;
    DisplayID id_;
    Control& c_;
    DefaultSlider* slider_ = nullptr;
    QLabel* valueLabel_ = nullptr;
    ResetIcon* resetIcon_ = nullptr;
    QLabel* info_ = nullptr;
    QPushButton* off_ = nullptr;
};
