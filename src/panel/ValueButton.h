#pragma once

// The value of an adjustment row as a button that resets it: its text on the page colour,
// as its style sheet draws it. It fills its whole rectangle, so a new value text repaints
// the button alone and not the row and the widgets the row sits in. At whole-number pixel
// ratios each look it takes (text, state and colours) is drawn once and copied at later
// paints: a drag goes back and forth over the same values, and the text costs a step more
// to draw than all else.

#include "panel/DrawingCache.h"

#include <QPushButton>
#include <QString>

#include <optional>
#include <tuple>

class ValueButton : public QPushButton {
public:
    explicit ValueButton(QWidget* parent = nullptr);

    // How many looks a button keeps at most; only the button that drew one last keeps any.
    static constexpr int keptLooks = 64;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    // What a look depends on besides the widget's palette, font, size and style, which
    // let every kept look go when they change.
    using Look = std::tuple<QString, int, int>; // text, state, features

    // What the button's state alone says of a look, cheap to ask at every paint: flags of
    // what can change without an event reaching the button (a programmatic press, check or
    // default, the window's keyboard-focus mark) and of what does change with one.
    int stateSignature() const;

    DrawingCache<Look> looks_{keptLooks};
    // The state and features of the style option the last paint built, and the signature
    // they went with; forgotten at every event but a paint, which is when they may change.
    struct Known {
        int signature;
        int state;
        int features;
    };
    std::optional<Known> known_;
    QSize drawnSize_;
    qreal drawnRatio_ = 0;
};
