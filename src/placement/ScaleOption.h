#pragma once

// The HiDPI controls of the selected display: the running virtual-HiDPI link with the
// button that ends it, or that the display already runs in HiDPI, or a button that
// switches to the matching HiDPI mode, or a folded section offering the virtual HiDPI
// display with the Accessibility note and the permission button. Below them, the note
// about windows that did not go back after a display change. It keeps no state beyond
// whether the section is unfolded.

#include "panel/ObservingView.h"

class Control;
class QAbstractButton;
class QLabel;
class QPushButton;

class ScaleOption : public ObservingView {
    Q_OBJECT
public:
    // Which of the first item's forms shows.
    enum class State { Link, Nothing, InHiDPI, Matching, Offer };

    explicit ScaleOption(Control& c, QWidget* parent = nullptr);

    State state() const { return state_; }

    // The parts, for the panel's tests and its accessibility.
    QLabel* linkText() const { return linkText_; }
    QPushButton* linkButton() const { return linkButton_; }
    QLabel* inHiDPILabel() const { return inHiDPIText_; }
    QPushButton* matchingButton() const { return matchingButton_; }
    QAbstractButton* disclosure() const { return disclosure_; }
    QWidget* offerContent() const { return offerContent_; }
    QLabel* trustNote() const { return trustNote_; }
    QPushButton* applyButton() const { return applyButton_; }
    QPushButton* trustButton() const { return trustButton_; }
    QLabel* windowNote() const { return windowNote_; }

protected:
    void reread() override;

private:
    void buildLink();
    void buildInHiDPI();
    void buildOffer();

    Control& c_;
    State state_ = State::Nothing;

    QWidget* link_ = nullptr;
    QLabel* linkText_ = nullptr;
    QPushButton* linkButton_ = nullptr;
    QWidget* inHiDPI_ = nullptr;
    QLabel* inHiDPIText_ = nullptr;
    QPushButton* matchingButton_ = nullptr;
    QWidget* offer_ = nullptr;
    QAbstractButton* disclosure_ = nullptr;
    QWidget* offerContent_ = nullptr;
    QLabel* trustNote_ = nullptr;
    QPushButton* applyButton_ = nullptr;
    QPushButton* trustButton_ = nullptr;
    QLabel* windowNote_ = nullptr;
};
