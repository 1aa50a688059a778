#pragma once

// The button that carries a card of the main panel: it draws nothing itself, the card label
// fills it, its whole rectangle takes clicks, and the label dims while it is held down.

#include <QAbstractButton>

class CardButton : public QAbstractButton {
public:
    // `fallback` is the size hint before a label is carried.
    CardButton(QSize fallback, QWidget* parent);

    // Lays `label` over the whole button and dims it while the button is held down.
    void carry(QWidget* label);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override {}

private:
    QSize fallback_;
};
