#pragma once

// The split card of the main panel and its popover: shows whether a split runs and at
// which ratio; the popover turns the split off, picks a preset ratio, and sets the two
// split preferences. It owns no split logic: everything goes to `Zones` and `Control`.

#include "panel/ObservingView.h"

#include <QPointer>
#include <array>
#include <functional>

class Control;
class Zones;
class QAbstractButton;
class QCheckBox;
class QLabel;
class QuickCard;

class ZoneMenu : public ObservingView {
    Q_OBJECT
public:
    ZoneMenu(Control& c, Zones& z, QWidget* parent = nullptr);
    ~ZoneMenu() override;

    bool isOpen() const { return open_; }
    void setOpen(bool open);

    QAbstractButton* button() const { return button_; }
    QuickCard* card() const { return card_; }
    QWidget* popover() const { return popover_; }
    QLabel* header() const { return header_; }
    // The row naming the display the split concerns; hidden when it is not connected.
    QWidget* targetRow() const { return targetRow_; }
    QLabel* targetName() const { return targetName_; }
    // Row 0 is Off, rows 1 to 5 the presets in menu order.
    QAbstractButton* option(int number) const;
    // Whether row `number` carries the check mark.
    bool isSelected(int number) const;
    QCheckBox* dividerToggle() const { return dividerToggle_; }
    QCheckBox* roomyToggle() const { return roomyToggle_; }

    // The preset row's label: "왼쪽 70%  /  오른쪽 30%".
    static QString presetLabel(int percent);

protected:
    void reread() override;

private:
    void place();

    Control& c_;
    Zones& z_;
    bool open_ = false;
    QAbstractButton* button_ = nullptr;
    QuickCard* card_ = nullptr;
    QPointer<QWidget> popover_;
    QLabel* header_ = nullptr;
    QWidget* targetRow_ = nullptr;
    QWidget* targetIcon_ = nullptr;
    QLabel* targetName_ = nullptr;
    std::array<QAbstractButton*, 6> options_{};
    QCheckBox* dividerToggle_ = nullptr;
    QCheckBox* roomyToggle_ = nullptr;
};
