#pragma once

// The display-mode row of the main panel: the resolution button, the refresh-rate button
// and the HiDPI button, each opening a popover below it. A pick in a list is handed to
// `Control::change`, which switches with the arrangement kept and asks to keep or revert.
// Which popover is open is the row's own state; nothing of it is stored.

#include "panel/ObservingView.h"
#include "platform/DisplayTypes.h"

#include <QString>
#include <optional>
#include <vector>

class Control;
class ModeChoice;
class ModeList;
class ModePopover;
class ModeSwitch;
class QLabel;

class ModeRow : public ObservingView {
    Q_OBJECT
public:
    enum class Popover { Size, Rate, Scale };

    ModeRow(Control& c, QWidget* parent = nullptr);

    // The resolution list: the modes in their order, only HiDPI ones while the HiDPI-only
    // switch is on, the first mode of each size label only.
    std::vector<DisplayMode> sizes() const;
    // The refresh-rate list: the modes of the current mode's size label; none without a
    // current mode.
    std::vector<DisplayMode> rates() const;

    // The popover flags; setting one opens or closes its popover.
    bool isOpen(Popover which) const;
    void setOpen(Popover which, bool open);

    ModeChoice* sizeButton() const { return sizeButton_; }
    ModeChoice* rateButton() const { return rateButton_; }
    ModeChoice* scaleButton() const { return scaleButton_; }
    // The content of an open list popover, else null.
    ModeList* list(Popover which) const;
    // The HiDPI popover's parts; created when it first opens.
    ModePopover* scalePopover() const { return scalePopover_; }
    ModeSwitch* hidpiSwitch() const { return hidpiSwitch_; }
    QLabel* renderingLabel() const { return rendering_; }

protected:
    void reread() override;

private:
    QWidget* modeButton(bool resolution);
    ModePopover*& popover(Popover which);
    bool& flag(Popover which);
    void sync(Popover which);
    void fillList(Popover which);
    QString listSignature(Popover which) const;
    void buildScaleContent();
    void pick(Popover which, const DisplayMode& entry, const std::optional<QString>& currentText);

    Control& c_;
    bool sizeOpen_ = false;
    bool rateOpen_ = false;
    bool scaleOpen_ = false;

    ModeChoice* sizeButton_ = nullptr;
    ModeChoice* rateButton_ = nullptr;
    ModeChoice* scaleButton_ = nullptr;
    ModePopover* sizePopover_ = nullptr;
    ModePopover* ratePopover_ = nullptr;
    ModePopover* scalePopover_ = nullptr;
    QString sizeShown_; // what the open lists were built from
    QString rateShown_;
    ModeSwitch* hidpiSwitch_ = nullptr;
    QLabel* rendering_ = nullptr;
};
