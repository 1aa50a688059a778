#pragma once

// The saturation block of a streamed display: a 0 … 2 slider for the display's
// saturation, the object's status line (or a standing hint while it has none) and its
// problem line; below them the end of a picked capture, or, while no corrected frame
// has been shown, the options that start the capture through the content-sharing picker or
// check the connection again. A change writes the object's `value` and goes through `Control.apply`, which
// hands the whole adjustment vector and the saturation to the object together. Every
// change records an undo entry first: keyed "sat" for slider drags, so one drag is one
// entry, and key-less for the reset.

#include "panel/ObservingView.h"

#include <QPointer>
#include <QString>

class Control;
class DefaultSlider;
class QLabel;
class QPushButton;
class QToolButton;
class ResetIcon;
class Saturation;

class SideControls : public ObservingView {
    Q_OBJECT
public:
    SideControls(Saturation& fx, Control& c, QWidget* parent = nullptr);

    // The object this block drives; none once the controller dropped it.
    Saturation* saturation() const { return fx_; }

    DefaultSlider* slider() const { return slider_; }
    QLabel* valueLabel() const { return valueLabel_; }
    ResetIcon* resetIcon() const { return resetIcon_; }
    QLabel* infoLabel() const { return info_; }
    QLabel* issueLabel() const { return issue_; }
    QPushButton* endSharingButton() const { return endSharing_; }
    QToolButton* optionsToggle() const { return optionsToggle_; }
    QWidget* options() const { return options_; }
    // Absent on a desktop without a content-sharing picker.
    QPushButton* chooseButton() const { return choose_; }
    QPushButton* recheckButton() const { return recheck_; }

    // The slider's write: undo entry, the new value, the correction on, applied.
    void write(double v);
    // The reset icon's action: key-less undo entry, value 1, applied; bypass stays.
    void reset();

    // "화면 공유 종료": ends the picked capture and puts the adjustment back to neutral.
    void endSharing();
    // "iPad 화면 직접 선택…": the correction on, the display no longer paused, the current
    // adjustment as the object's tone, then the picker.
    void chooseSource();
    // "화면 연결 다시 확인".
    void recheck();

    // The status line: the object's own text, or the standing hint while it has none.
    static QString statusText(const QString& info);

protected:
    void reread() override;

private:
    // The object still belongs to the selected display, so `Control.apply` reaches it.
    bool current() const;

    QPointer<Saturation> fx_;
    Control& c_;
    DefaultSlider* slider_ = nullptr;
    QLabel* valueLabel_ = nullptr;
    ResetIcon* resetIcon_ = nullptr;
    QLabel* info_ = nullptr;
    QLabel* issue_ = nullptr;
    QPushButton* endSharing_ = nullptr;
    QToolButton* optionsToggle_ = nullptr;
    QWidget* options_ = nullptr;
    QPushButton* choose_ = nullptr;
    QPushButton* recheck_ = nullptr;
};
