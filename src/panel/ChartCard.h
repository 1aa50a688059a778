#pragma once

// The test-chart card of the main panel: names the chart now shown and opens a short list
// of the five charts. Choosing one sets `Control::chart`; the reference image first asks
// for a file (`Control::pickReference`).

#include "panel/ObservingView.h"

#include <QPointer>
#include <QString>
#include <array>

class Control;
class QAbstractButton;
class QuickCard;

class ChartCard : public ObservingView {
    Q_OBJECT
public:
    explicit ChartCard(Control& c, QWidget* parent = nullptr);
    ~ChartCard() override;

    // The chart names, indexed by chart number.
    static const std::array<QString, 5> names;

    bool isOpen() const { return open_; }
    void setOpen(bool open);

    QAbstractButton* button() const { return button_; }
    QuickCard* card() const { return card_; }
    // The list of charts; shown while the card is open.
    QWidget* list() const { return list_; }
    // The list's row for chart `n` (0 to 4).
    QAbstractButton* row(int n) const;

protected:
    void reread() override;

private:
    void choose(int n);
    void placeList();

    Control& c_;
    bool open_ = false;
    QAbstractButton* button_ = nullptr;
    QuickCard* card_ = nullptr;
    QPointer<QWidget> list_;
    std::array<QAbstractButton*, 5> rows_{};
};
