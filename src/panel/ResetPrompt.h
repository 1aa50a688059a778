#pragma once

// The reset-all prompt laid over the whole main page while `Control.resetTarget` is set: a
// dim layer that swallows every click, and a card that asks before the selected display's
// whole adjustment goes back to neutral. It is built for the monitor captured when the
// prompt opened, so a selection or display set that changed meanwhile is caught on confirm.

#include "core/Monitor.h"
#include "panel/DimBackdrop.h"

#include <QWidget>

class Control;
class QPushButton;

class ResetPrompt : public DimBackdrop<QWidget> {
    Q_OBJECT
public:
    ResetPrompt(Control& c, Monitor target, QWidget* parent = nullptr);

    const Monitor& target() const { return target_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* resetButton() const { return reset_; }

    // "취소": closes the prompt.
    void cancel();
    // "초기화": closes the prompt, then resets the target when it is still the selected,
    // connected display, else says so in the status line.
    void confirm();

private:
    bool targetStillSelected() const;

    Control& c_;
    const Monitor target_;
    QPushButton* cancel_ = nullptr;
    QPushButton* reset_ = nullptr;
};
