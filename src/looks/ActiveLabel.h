#pragma once

// The current-look button of the main panel: which look the selected monitor shows (its
// kind and name) and whether it still shows it as stored; a click opens or closes the
// looks list.

#include "panel/ObservingView.h"

class Control;
class QPushButton;
namespace LookStyle { class ElidedLabel; }
class QLabel;

class ActiveLabel : public ObservingView {
    Q_OBJECT
public:
    explicit ActiveLabel(Control& c, QWidget* parent = nullptr);

    QPushButton* button() const { return button_; }
    QString kindText() const;
    QString stateText() const;

    // The click: closes a pending delete, forgets the look saved last and toggles the list.
    void toggle();

protected:
    void reread() override;

private:
    Control& c_;
    QPushButton* button_ = nullptr;
    QLabel* kind_ = nullptr;
    LookStyle::ElidedLabel* state_ = nullptr;
};
