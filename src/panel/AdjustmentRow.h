#pragma once

// One row of the image-adjustment section: the caption of one value of the selected
// display's adjustment vector, a stepped slider over the value's limits, the value as a
// button that resets it, and a reset arrow. The row keeps no value of its own: it shows
// `Control.p` on every re-read, and every change records an undo entry first (keyed by the
// row index for slider drags, so one drag is one entry; key-less for resets) and then
// hands the whole changed vector to `Control.set`.

#include "panel/ObservingView.h"

#include <QColor>
#include <QString>
#include <optional>
#include <vector>

class Control;
class DefaultSlider;
class QLabel;
class QPushButton;
class ResetIcon;

class AdjustmentRow : public ObservingView {
    Q_OBJECT
public:
    // `index` is the position in the adjustment vector, 0 to 16.
    AdjustmentRow(Control& c, int index, QWidget* parent = nullptr);

    int index() const { return index_; }

    QLabel* label() const { return label_; }
    DefaultSlider* slider() const { return slider_; }
    QPushButton* valueButton() const { return valueButton_; }
    ResetIcon* resetIcon() const { return resetIcon_; }

    // The row's current value and whether it equals the neutral value exactly.
    double value() const;
    bool atStandard() const;

    // Writes `v` at the row's index: the slider's write.
    void write(double v);
    // Puts the row's value back to neutral: the value button's and the reset arrow's action.
    void reset();

    // "85%" for brightness and white level, else the signed whole number ("+12", "0",
    // "-7"); the whole number is truncated toward zero, the sign comes from the value.
    static QString valueText(int index, double v);
    // The tint row explains its ends; every other row repeats its caption.
    static QString rowTooltip(int index);

protected:
    void reread() override;

private:
    // The vector to change: `Control.p`, filled up with neutral values should it be short.
    std::vector<double> vector() const;

    Control& c_;
    int index_;
    QLabel* label_ = nullptr;
    DefaultSlider* slider_ = nullptr;
    QPushButton* valueButton_ = nullptr;
    ResetIcon* resetIcon_ = nullptr;
    std::optional<double> shownValue_; // the value the row shows, once it showed one
    QColor shownColour_;               // the value text's colour, once it was given one
};
