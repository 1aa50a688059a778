#pragma once

// One row of a card's pop-up list: a two-digit number (none for row 0, which keeps the
// column so every label starts at the same place), the label, and on the current row a
// faint plate and a check mark.

#include <QAbstractButton>

class CheckRow : public QAbstractButton {
public:
    // `width` is the row's preferred width: the list's width less its margins.
    CheckRow(int number, const QString& label, int width, QWidget* parent);

    void setCurrent(bool current);
    bool isCurrent() const { return current_; }

    QSize sizeHint() const override { return {width_, 28}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int number_;
    int width_;
    bool current_ = false;
};
