#pragma once

// The pop-up list of a panel card: a window that closes by itself on a click outside it. A
// click on the card itself closes it without being replayed to the card, so that click does
// not open the list again at once.

#include <QPointer>
#include <QWidget>
#include <functional>

class CardPopover : public QWidget {
public:
    // `closed` runs each time the popover hides.
    CardPopover(QWidget* anchor, int width, std::function<void()> closed);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    QPointer<QWidget> anchor_;
    std::function<void()> closed_;
};
